// bench_xlsx [rows] — writes rows of the analytic report's shape (26 columns: texts,
// numerics as the server's decimal text, dates) to an XLSX file, for the given number of
// rows (800 000 by default) and for a tenth of them. Each size runs in a child process of
// its own, so that its peak memory (ru_maxrss) belongs to it alone: with rows streamed to
// disk the two peaks agree.
#include "platform/report/RowSource.h"
#include "platform/report/XlsxWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace plat::report;

namespace {

// Names and Kinds are read side by side by column index, so a column added, removed or moved here
// needs the same change in Kinds: entry 7, DATA_EMISSAO, goes with the 'd' at position 7.
const char* const Names[] = {"MES",
                             "MES_EXTENSO",
                             "TIPO",
                             "ORDER_TIPO",
                             "DOCUMENTO",
                             "ESPECIE",
                             "SERIE",
                             "DATA_EMISSAO",
                             "CATEGORIA",
                             "CODIGO_MATERIAL",
                             "CODIGO_PRODUTO",
                             "DESCRICAO_PRODUTO",
                             "VALOR_CONTABIL",
                             "CST_ICMS",
                             "CFOP",
                             "BASE_CALCULO_ICMS",
                             "ALIQUOTA_ICMS",
                             "ALIQUOTA_REDUCAO_ICMS",
                             "VALOR_ICMS",
                             "CODIGO_EMPRESA",
                             "SEQUENCIAL_CATEGORIA_PEDIDO",
                             "DESCRICAO_CATEGORIA_PEDIDO",
                             "ID_NOTA_FISCAL",
                             "CREDITO",
                             "FATOR",
                             "ICMS_ESTORNAR"};
// One letter for each of the 26 names. readRow indexes this string up to the number of names, so a
// shorter string would be read past its end.
const char Kinds[] = "ssssnssdnnnsnsnnnnnnnsnnnn"; // s text, n numeric, d date

// Rows made as they are read, as a query's result hands them out.
class Generated : public RowSource {
public:
    explicit Generated(int rows) : m_rows(rows) {
        for (const char* n : Names)
            m_names << QString::fromLatin1(n);
    }
    QStringList fieldNames() const override { return m_names; }
    // Numeric columns are declared as Double although readRow hands their values out as text, the
    // way a query gives a numeric's decimal text.
    QMetaType fieldType(int c) const override {
        return QMetaType(Kinds[c] == 'n'   ? QMetaType::Double
                         : Kinds[c] == 'd' ? QMetaType::QDateTime
                                           : QMetaType::QString);
    }
    int rowCount() const override { return m_rows; }
    // Each value is worked out from r and c alone, so no row is stored here and the generator adds
    // nothing to the peak memory that grows with the row count.
    void readRow(int r, std::vector<QVariant>& values) override {
        values.resize(m_names.size());
        // Spreads the rows evenly over months 0 to 11: of 800 000 rows, row 400 000 gives 400 000
        // * 12 / 800 000 = 6, July. The product is an int and fits up to row 178 956 970.
        const int month = r * 12 / std::max(m_rows, 1);
        for (int c = 0; c < int(m_names.size()); ++c) {
            switch (Kinds[c]) {
            case 'n':
                // Row 123 456 in column 12 gives 23 456 + 12 and 56, so "23468.56"; row 5 gets the
                // fraction "05".
                values[size_t(c)] = QStringLiteral("%1.%2")
                                        .arg(r % 100000 + c)
                                        .arg(r % 100, 2, 10, QLatin1Char('0'));
                break;
            case 'd':
                // The day runs from 1 to 28, so the date exists in every month, February included.
                values[size_t(c)] =
                    QDateTime(QDate(2026, month + 1, 1 + r % 28), QTime(0, 0), Qt::UTC);
                break;
            default:
                // A text column repeats after 997 rows, so it holds at most 997 different texts
                // however large the file is.
                values[size_t(c)] = QStringLiteral("Texto %1 da linha %2").arg(c).arg(r % 997);
            }
        }
    }

private:
    int m_rows;
    QStringList m_names;
};

// On Linux ru_maxrss is in kilobytes and is the highest value since the process began, so it is
// read after the write.
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Prints one line of four fields parted by single spaces, which main splits by position. The
// file's size is read before the temporary folder goes with dir.
int child(int rows) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
    Generated source(rows);
    QElapsedTimer t;
    t.start();
    XlsxWriter::write(file, source,
                      {{"VALOR_CONTABIL", "#,0.00;-#,0.00"}, {"FATOR", "#,0.000%;-#,0.000%"}},
                      {{"Ano", 2026}});
    const double seconds = t.elapsed() / 1000.0;
    std::printf("%d %.2f %ld %lld\n", rows, seconds, peakKb(), QFileInfo(file).size());
    return 0;
}

} // namespace

// The same program plays both parts: with --child and a count it measures one size, otherwise it
// starts itself once for each size.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--child"))
        return child(args[2].toInt());
    const int rows = args.size() > 1 ? args[1].toInt() : 800000;
    std::printf("%10s %10s %12s %14s %12s\n", "rows", "seconds", "rows/s", "peak MB", "file MB");
    for (int n : {rows / 10, rows}) {
        QProcess p;
        p.start(app.applicationFilePath(), {QStringLiteral("--child"), QString::number(n)});
        // No time limit: a large size may take longer than the 30 seconds QProcess waits by
        // default.
        p.waitForFinished(-1);
        const QStringList r = QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
        if (p.exitCode() != 0 || r.size() != 4) {
            std::fprintf(stderr, "child failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        std::printf("%10d %10.2f %12.0f %14.1f %12.1f\n", n, r[1].toDouble(),
                    n / std::max(r[1].toDouble(), 1e-9), r[2].toDouble() / 1024,
                    r[3].toDouble() / 1048576);
    }
    return 0;
}
