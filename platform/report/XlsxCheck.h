#pragma once
// Reads back a spreadsheet package that libxlsxwriter has written and raises when it is not
// whole. The library writes rows into temporary files without looking at what the writes
// return, so a full disk gives a package that zips well but holds a cut sheet: every part
// is inflated and its checksum, size and XML checked, and each data sheet's rows counted.
// The package is read from its file in pieces, so a year of rows takes no more memory to
// check than a page of them.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace plat::report {

class XlsxCheck {
public:
    // The rows each sheet part holds: {"xl/worksheets/sheet1.xml", 1048576}, ...
    using SheetRows = std::vector<std::pair<QByteArray, qint64>>;

    // Raises plat::Exception (a Portuguese reason, without the file name) unless the package
    // in the open file `fd` (read with pread, its offset untouched) is whole and every part
    // of sheetRows holds exactly its rows.
    static void verify(int fd, const SheetRows& sheetRows);
};

} // namespace plat::report
