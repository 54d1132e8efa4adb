/*
 * Turns a page count and 1-based ranges into 0-based indices: of 5 pages, the range 2-3 gives 1
 * and 2.
 */
#include "platform/report/PageSelection.h"

#include "platform/app/Exceptions.h"

namespace plat::report {

std::vector<int> selectedPages(int pageCount, const QPageRanges& ranges) {
    std::vector<int> pages;
    for (int i = 0; i < pageCount; ++i)
        if (ranges.isEmpty() || ranges.contains(i + 1))
            pages.push_back(i);
    // Also reached without ranges when the run has no pages.
    if (pages.empty())
        throw Exception(QStringLiteral("Nenhuma página do relatório está no intervalo pedido."));
    return pages;
}

} // namespace plat::report
