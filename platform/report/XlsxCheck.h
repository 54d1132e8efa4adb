#pragma once
// Reads back a spreadsheet package that libxlsxwriter has written and raises when it is not
// whole. The library writes rows into temporary files without looking at what the writes
// return, so a full disk gives a package that zips well but holds a cut sheet: every part
// is inflated and its checksum, size and XML checked, and the sheet's rows counted.
#include <QByteArrayView>
#include <QString>

namespace plat::report {

class XlsxCheck {
public:
    // Raises plat::Exception (a Portuguese reason, without the file name) unless the package
    // is whole and the part sheetPath ("xl/worksheets/sheet1.xml") holds exactly sheetRows
    // rows.
    static void verify(QByteArrayView package, const QByteArray& sheetPath, qint64 sheetRows);
};

} // namespace plat::report
