#pragma once
// Writes a report's rows to a spreadsheet file (XLSX) with libxlsxwriter in its
// constant-memory mode: rows go to disk as they are written, so a year of lines takes no
// more memory than one. The sheet "Dados" holds the rows under a header of the field names
// (numbers as numbers in the display formats the layout prints them with, dates as dates,
// texts as texts), with the header frozen and a filter on it; rows past what a sheet holds
// go on "Dados (2)", "Dados (3)"... alike. A sheet "Parâmetros" after them lists what the
// rows are for. The finished package waits in a temporary file on disk, not in memory.
#include <QHash>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace plat::report {

class Report;
class RowSource;

class XlsxWriter {
public:
    // Rows and columns a sheet holds, the header row included.
    static constexpr int MaxSheetRows = 1048576;
    static constexpr int MaxSheetColumns = 16384;

    using Parameters = std::vector<std::pair<QString, QVariant>>;

    // A native column chart of one numeric field over the rows, by the text of another (the
    // spreadsheet's own chart, drawn from the cells, so it follows them when edited); on a
    // sheet of its own, "Gráfico". No chart when a field is empty or not among the rows', nor
    // when the rows go on past "Dados": it would show them in part.
    struct Chart {
        QString title;
        QString categoryField;
        QString valueField;
    };

    // Writes every row of an open source. displayFormats maps a field name (upper case) to
    // the system's display format of its numbers ("#,0.00;-#,0.00"); numbers of other
    // fields have the general format. A sheet takes at most sheetRowLimit rows, the header
    // included (less than MaxSheetRows only to see the rows go on in a test). Writes
    // through a temporary file beside fileName, renamed over it at the end; on any failure
    // (a value a sheet cannot take, a full disk) raises plat::Exception and leaves no new
    // file, an old one as it was. Returns the number of data rows.
    static int write(const QString& fileName, RowSource& rows,
                     const QHash<QString, QString>& displayFormats, const Parameters& parameters,
                     const Chart& chart = {}, int sheetRowLimit = MaxSheetRows);
    // The rows the report reads (its pipeline's source, which must be open), in the formats
    // its data fields print them, with the report's parameters and the time of writing.
    static int write(const QString& fileName, Report& report, int sheetRowLimit = MaxSheetRows);

    // Field name (upper case) and display format of each data field of a layout that has
    // one; the first such field of a name wins.
    static QHash<QString, QString> displayFormats(const Report& report);
    // The spreadsheet number format that shows a number as the system's display format
    // does: "#,0.00;-#,0.00" gives "#,##0.00;-#,##0.00", and a "%" stays a literal
    // ("#,##0.000\"%\""), since a spreadsheet's own % would multiply by 100.
    static QString excelNumberFormat(QStringView systemFormat);
};

} // namespace plat::report
