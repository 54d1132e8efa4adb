#include "platform/report/XlsxWriter.h"

#include "platform/app/Exceptions.h"
#include "platform/format/DisplayFormat.h"
#include "platform/format/ValueText.h"
#include "platform/report/Element.h"
#include "platform/report/OutputFile.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/report/SpillFile.h"
#include "platform/report/XlsxCheck.h"
#include "platform/report/XlsxWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <xlsxwriter.h>

namespace plat::report {

using xlsx::check;
using xlsx::CNumbers;
using xlsx::Workbook;

namespace {

const char* const DateTimeFormat = "dd/mm/yyyy hh:mm:ss";
const char* const DateFormat = "dd/mm/yyyy";

enum class Kind { Number, DateTime, Date, Boolean, Text, Unknown };

Kind kindOf(QMetaType type) {
    if (plat::format::isNumericType(type))
        return Kind::Number;
    switch (type.id()) {
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::UnknownType:
        return Kind::Unknown;
    default:
        return Kind::Text;
    }
}

// A sheet's dates start in 1900; earlier ones stay text rather than become wrong days.
bool fitsSheetDate(const QDate& d) {
    return d.isValid() && d.year() >= 1900 && d.year() <= 9999;
}

lxw_datetime sheetDateTime(const QDate& d, const QTime& t) {
    lxw_datetime v{};
    v.year = d.year();
    v.month = d.month();
    v.day = d.day();
    v.hour = t.hour();
    v.min = t.minute();
    v.sec = t.second();
    return v;
}

double columnWidth(Kind kind, const QString& name) {
    if (kind == Kind::DateTime)
        return 20;
    return std::max<double>(kind == Kind::Number ? 14 : 10, name.size() + 2);
}

struct Formats {
    lxw_format* header = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* date = nullptr;
};

class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, const Formats& formats, const QString& fileName)
        : m_sheet(sheet), m_formats(formats), m_fileName(fileName) {}

    void text(lxw_row_t row, lxw_col_t col, const QString& value, lxw_format* format = nullptr) {
        if (value.isEmpty())
            return;
        check(worksheet_write_string(m_sheet, row, col, value.toUtf8().constData(), format),
              m_fileName);
        m_written = true;
    }
    // Whether a cell has been written since the last call: a row without one is not in the
    // sheet.
    bool takeWritten() { return std::exchange(m_written, false); }

    void cell(lxw_row_t row, lxw_col_t col, const QVariant& value, Kind kind,
              lxw_format* numberFormat) {
        if (value.isNull())
            return;
        if (kind == Kind::Unknown)
            kind = kindOf(value.metaType());
        switch (kind) {
        case Kind::Number: {
            bool ok = false;
            // numerics arrive as the server's exact decimal text
            const double number = value.metaType().id() == QMetaType::QString
                                      ? QStringView(value.toString()).trimmed().toDouble(&ok)
                                      : value.toDouble(&ok);
            if (ok && std::isfinite(number)) {
                check(worksheet_write_number(m_sheet, row, col, number, numberFormat), m_fileName);
                m_written = true;
            } else
                text(row, col, plat::format::valueText(value)); // "NaN" as the server wrote it
            return;
        }
        case Kind::DateTime: {
            const QDateTime t = value.toDateTime();
            if (!fitsSheetDate(t.date())) {
                text(row, col, plat::format::valueText(value));
                return;
            }
            // the wall clock as it reads: date and time, never a zone
            lxw_datetime v = sheetDateTime(t.date(), t.time());
            check(worksheet_write_datetime(m_sheet, row, col, &v, m_formats.dateTime), m_fileName);
            m_written = true;
            return;
        }
        case Kind::Date: {
            const QDate d = value.toDate();
            if (!fitsSheetDate(d)) {
                text(row, col, plat::format::valueText(value));
                return;
            }
            lxw_datetime v = sheetDateTime(d, QTime(0, 0));
            check(worksheet_write_datetime(m_sheet, row, col, &v, m_formats.date), m_fileName);
            m_written = true;
            return;
        }
        case Kind::Boolean:
            check(worksheet_write_boolean(m_sheet, row, col, value.toBool(), nullptr), m_fileName);
            m_written = true;
            return;
        case Kind::Text:
        case Kind::Unknown:
            text(row, col, plat::format::valueText(value));
            return;
        }
    }

private:
    lxw_worksheet* m_sheet;
    const Formats& m_formats;
    const QString& m_fileName;
    bool m_written = false;
};

} // namespace

QString XlsxWriter::excelNumberFormat(QStringView systemFormat) {
    return plat::format::NumberFormat(systemFormat).spreadsheetFormat();
}

QHash<QString, QString> XlsxWriter::displayFormats(const Report& report) {
    QHash<QString, QString> formats;
    for (Element* e : report.allElements()) {
        const auto* field = dynamic_cast<const DBText*>(e);
        if (field && !field->displayFormat.isEmpty() && !field->fieldName.isEmpty())
            formats.insert(field->fieldName.toUpper(),
                           formats.value(field->fieldName.toUpper(), field->displayFormat));
    }
    return formats;
}

int XlsxWriter::write(const QString& fileName, RowSource& rows,
                      const QHash<QString, QString>& displayFormats, const Parameters& parameters,
                      const Chart& chart, int sheetRowLimit) {
    const QStringList names = rows.fieldNames();
    if (names.size() > MaxSheetColumns)
        throw Exception(QStringLiteral("O relatório tem %1 colunas, mais do que uma planilha "
                                       "comporta (%2).")
                            .arg(names.size())
                            .arg(MaxSheetColumns));
    // Data rows a sheet takes under its header.
    const int perSheet = std::clamp(sheetRowLimit, 2, MaxSheetRows) - 1;
    const bool sequential = rows.sequential();
    int rowCount = sequential ? 0 : rows.rowCount();

    // The target is taken first, so a path that cannot be written fails before the rows are
    // read. The package is made in a temporary file beside the target (as are the rows
    // waiting in the library's own temporary files: not /tmp, which may be memory), checked
    // from there and then copied out through the target's own file, a piece at a time.
    OutputFile file(fileName);
    file.openOrRaise();
    const QString dir =
        file.writesInPlace() ? SpillFile::defaultFolder() : QFileInfo(fileName).absolutePath();
    // An unnamed private file, so the package goes with the process however that ends.
    SpillFile package(dir);
    XlsxCheck::SheetRows sheetRows; // of each data sheet, in the order of the sheets

    {
        const CNumbers cNumbers;
        Workbook book(package.path(), dir);
        Formats formats;
        formats.header = workbook_add_format(book.get());
        format_set_bold(formats.header);
        formats.dateTime = workbook_add_format(book.get());
        format_set_num_format(formats.dateTime, DateTimeFormat);
        formats.date = workbook_add_format(book.get());
        format_set_num_format(formats.date, DateFormat);

        // What each column is, worked out once.
        const int columns = int(names.size());
        std::vector<Kind> kinds(names.size());
        std::vector<lxw_format*> numberFormats(names.size(), nullptr);
        std::vector<int> all(names.size());
        QHash<QString, lxw_format*> made;
        for (int c = 0; c < columns; ++c) {
            all[size_t(c)] = c;
            kinds[size_t(c)] = kindOf(rows.fieldType(c));
            const QString format = displayFormats.value(names[c].toUpper());
            if (!format.isEmpty()) {
                lxw_format*& f = made[format];
                if (!f) {
                    f = workbook_add_format(book.get());
                    format_set_num_format(f, excelNumberFormat(format).toUtf8().constData());
                }
                numberFormats[size_t(c)] = f;
            }
        }

        // The rows go on "Dados", and past what a sheet holds on "Dados (2)", "Dados (3)"...
        // each with the header frozen and a filter over its own rows. A sheet is begun by
        // its first row, so rows that fill one exactly leave no empty sheet after it.
        lxw_worksheet* data = nullptr;
        std::optional<SheetWriter> sheet;
        int sheetCount = 0;
        int onSheet = 0; // data rows on the current sheet
        const auto endSheet = [&] {
            worksheet_freeze_panes(data, 1, 0);
            if (columns > 0)
                check(worksheet_autofilter(data, 0, 0, lxw_row_t(onSheet), lxw_col_t(columns - 1)),
                      fileName);
        };
        const auto beginSheet = [&] {
            if (data)
                endSheet();
            ++sheetCount;
            const QByteArray name = sheetCount == 1 ? QByteArrayLiteral("Dados")
                                                    : QByteArrayLiteral("Dados (") +
                                                          QByteArray::number(sheetCount) + ')';
            data = workbook_add_worksheet(book.get(), name.constData());
            if (!data)
                throw Exception(
                    QStringLiteral("Não foi possível criar a planilha %1.").arg(fileName));
            for (int c = 0; c < columns; ++c)
                check(worksheet_set_column(data, lxw_col_t(c), lxw_col_t(c),
                                           columnWidth(kinds[size_t(c)], names[c]), nullptr),
                      fileName);
            sheet.emplace(data, formats, fileName);
            for (int c = 0; c < columns; ++c)
                sheet->text(0, lxw_col_t(c), names[c], formats.header);
            sheetRows.emplace_back(QByteArrayLiteral("xl/worksheets/sheet") +
                                       QByteArray::number(sheetCount) + ".xml",
                                   qint64(sheet->takeWritten()));
            onSheet = 0;
        };
        beginSheet();
        std::vector<QVariant> values;
        const auto writeRow = [&] {
            if (onSheet == perSheet)
                beginSheet();
            ++onSheet;
            for (int c = 0; c < columns; ++c)
                sheet->cell(lxw_row_t(onSheet), lxw_col_t(c), values[size_t(c)], kinds[size_t(c)],
                            numberFormats[size_t(c)]);
            sheetRows.back().second += sheet->takeWritten();
        };
        if (sequential) {
            for (; rows.readNext(values); ++rowCount)
                writeRow();
        } else {
            for (int r = 0; r < rowCount; ++r) {
                rows.readColumns(r, all, values);
                writeRow();
            }
        }
        endSheet();

        lxw_worksheet* params = workbook_add_worksheet(book.get(), "Parâmetros");
        if (!params)
            throw Exception(QStringLiteral("Não foi possível criar a planilha %1.").arg(fileName));

        // The chart reads its cells from "Dados": rows that go on past it would be charted
        // in part, so such a result has no chart (it is meant for a few rows anyway).
        const int categoryColumn = int(names.indexOf(chart.categoryField));
        const int valueColumn = int(names.indexOf(chart.valueField));
        if (categoryColumn >= 0 && valueColumn >= 0 && rowCount > 0 && sheetCount == 1) {
            lxw_worksheet* sheetOfChart = workbook_add_worksheet(book.get(), "Gráfico");
            lxw_chart* graph = workbook_add_chart(book.get(), LXW_CHART_COLUMN);
            if (!sheetOfChart || !graph)
                throw Exception(QStringLiteral("Não foi possível criar o gráfico da planilha %1.")
                                    .arg(fileName));
            const auto range = [&](int column) {
                char from[16], to[16];
                lxw_rowcol_to_cell_abs(from, 1, lxw_col_t(column), 1, 1);
                lxw_rowcol_to_cell_abs(to, lxw_row_t(rowCount), lxw_col_t(column), 1, 1);
                return QByteArray("=Dados!") + from + ':' + to;
            };
            const QByteArray categories = range(categoryColumn);
            const QByteArray values = range(valueColumn);
            const QByteArray title = chart.title.toUtf8();
            lxw_chart_series* series =
                chart_add_series(graph, categories.constData(), values.constData());
            if (!series)
                throw Exception(QStringLiteral("Não foi possível criar o gráfico da planilha %1.")
                                    .arg(fileName));
            chart_series_set_name(series, title.constData());
            chart_title_set_name(graph, title.constData());
            chart_legend_set_position(graph, LXW_CHART_LEGEND_NONE);
            lxw_chart_options placement{};
            placement.x_scale = 2;
            placement.y_scale = 1.5;
            check(worksheet_insert_chart_opt(sheetOfChart, 1, 1, graph, &placement), fileName);
        }

        SheetWriter list(params, formats, fileName);
        check(worksheet_set_column(params, 0, 0, 16, nullptr), fileName);
        check(worksheet_set_column(params, 1, 1, 60, nullptr), fileName);
        list.text(0, 0, QStringLiteral("Parâmetro"), formats.header);
        list.text(0, 1, QStringLiteral("Valor"), formats.header);
        lxw_row_t row = 1;
        for (const auto& [name, value] : parameters) {
            list.text(row, 0, name);
            list.cell(row, 1, value, Kind::Unknown, nullptr);
            ++row;
        }
        check(book.close(), fileName);
    }

    try {
        XlsxCheck::verify(package.handle(), sheetRows);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Não foi possível gravar a planilha %1: %2; a pasta %3 "
                                       "pode estar sem espaço para os arquivos temporários")
                            .arg(fileName, e.message(), dir));
    }
    QByteArray piece(1 << 20, Qt::Uninitialized);
    const uint64_t size = package.size();
    for (uint64_t at = 0; at < size; at += uint64_t(piece.size())) {
        const qsizetype n = qsizetype(std::min<uint64_t>(uint64_t(piece.size()), size - at));
        package.read(at, piece.data(), size_t(n));
        file.write(piece.constData(), n);
        file.raiseIfFailed();
    }
    file.commitOrRaise();
    return rowCount;
}

namespace {

// The rows a run of the report has read whole into its store: what the preview shows, also
// once the query behind it is closed.
class StoredRows : public RowSource {
public:
    StoredRows(DataPipeline& pipeline, RowSource& source)
        : m_pipeline(pipeline), m_source(source) {}
    QStringList fieldNames() const override { return m_pipeline.fieldNames(); }
    QMetaType fieldType(int column) const override { return m_source.fieldType(column); }
    int rowCount() const override { return m_pipeline.rowCount(); }
    void readRow(int row, std::vector<QVariant>& values) override {
        values.resize(size_t(m_pipeline.fieldNames().size()));
        for (size_t c = 0; c < values.size(); ++c)
            values[c] = m_pipeline.valueAt(row, int(c));
    }

private:
    DataPipeline& m_pipeline;
    RowSource& m_source;
};

} // namespace

int XlsxWriter::write(const QString& fileName, Report& report, int sheetRowLimit) {
    RowSource* source = report.pipeline().source();
    if (!source)
        throw Exception(
            QStringLiteral("O relatório %1 não tem fonte de dados.").arg(report.name()));
    Parameters parameters = report.parameters;
    parameters.emplace_back(QStringLiteral("Gerado em"), QDateTime::currentDateTime());
    // A run still reading its rows reads the rest first.
    if (report.pipeline().storesRows() && !report.pipeline().cancelled())
        report.pipeline().readAll();
    if (report.pipeline().holdsAllRows()) {
        StoredRows stored(report.pipeline(), *source);
        return write(fileName, stored, displayFormats(report), parameters, {}, sheetRowLimit);
    }
    // A closed query has no rows: written, it would be an empty sheet that looks complete.
    if (!source->available())
        throw Exception(QStringLiteral("Os dados do relatório %1 já foram fechados: gere o "
                                       "relatório de novo.")
                            .arg(report.name()));
    return write(fileName, *source, displayFormats(report), parameters, {}, sheetRowLimit);
}

} // namespace plat::report
