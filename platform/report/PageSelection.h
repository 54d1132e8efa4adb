#pragma once
// The pages a device writes: all of a run's pages, or those in the ranges asked for.
#include <QPageRanges>
#include <vector>

namespace plat::report {

// 0-based indices, in order, of the pages among pageCount that ranges (1-based) holds; every
// page when ranges is empty. Raises plat::Exception when none is left.
std::vector<int> selectedPages(int pageCount, const QPageRanges& ranges);

} // namespace plat::report
