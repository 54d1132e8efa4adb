// The four printed layouts on in-memory rows, read back from real PDFs with pdftotext.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/RecordingDevice.h"
#include "platform/report/ReportRun.h"
#include "platform/report/RowSource.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "tests/support/PalavrasPdf.h"
#include "tests/support/PgTestDatabase.h"
#include "ui/U_ProcessarContabilizacaoInconsistencia.h"

#include <QDir>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace plat::report;

namespace {

// Needs the pdftotext program on the path. The -layout option keeps words of one printed line on
// one line of text, and the final dash sends the result to standard output. If the program cannot
// start or fails, the text is empty; tests that expect a text to be absent therefore also expect
// others to be present.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes the run to PDF; keeps a copy in ESTORNO_SAMPLE_DIR when set (to look at).
QString imprimir(Report& r, const QTemporaryDir& dir) {
    // The file is named after the report, so printing the same report twice in one directory
    // replaces the first file.
    const QString file = dir.filePath(r.name() + QStringLiteral(".pdf"));
    r.printToPdf(file);
    const QString samples = qEnvironmentVariable("ESTORNO_SAMPLE_DIR");
    if (!samples.isEmpty()) {
        QDir().mkpath(samples);
        // QFile::copy does not overwrite an existing file, so a sample from an earlier run has to
        // go first or it would stay in place.
        QFile::remove(QDir(samples).filePath(r.name() + QStringLiteral(".pdf")));
        QFile::copy(file, QDir(samples).filePath(r.name() + QStringLiteral(".pdf")));
    }
    return file;
}

// Indexed by month number less one. Each name is padded with blanks to nine characters, the length
// of FEVEREIRO. The bytes are UTF-8, so they must be read with fromUtf8; MARÇO has one byte more
// than it has characters.
const char* const kMeses[] = {"JANEIRO  ", "FEVEREIRO", "MARÇO    ", "ABRIL    ",
                              "MAIO     ", "JUNHO    ", "JULHO    ", "AGOSTO   ",
                              "SETEMBRO ", "OUTUBRO  ", "NOVEMBRO ", "DEZEMBRO "};

// Each test gets a fresh fixture, with its own database, connection and temporary directory. The
// usual path is criarLayout, then preparar to give the layout its rows and header handler, then
// imprimir and pdfText to read back what was printed.
class Layouts : public ::testing::Test {
protected:
    // Declared before db so that it is built first and destroyed last: db is attached to its
    // handle and must not outlive it.
    PgTestDatabase pg;
    plat::db::Database db;
    QTemporaryDir dir;
    void SetUp() override {
        // No test hands db to a layout or window directly; they depend on this setup having been
        // done before they are created.
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.attach(pg.handle());
    }
    // The names in campos must stand in the same order as the values in each row, as they are
    // matched by position. The rows are moved into the source, which the report then owns. The
    // handler keeps a reference to relatorio and a plain pointer to the report, so both must still
    // exist when the report runs.
    void preparar(const Estorno::Relatorio& relatorio, Report& r, const QStringList& campos,
                  std::vector<QVariantList> linhas) {
        r.pipeline().setSource(std::make_unique<MemoryRowSource>(campos, std::move(linhas)));
        // Set explicitly so that the expected texts do not depend on the machine's locale: 1234.56
        // has to print as 1.234,56.
        r.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        Report* raw = &r;
        // The header is filled in when the run starts and not here, so captions read before the
        // run are still those of the bare layout.
        r.beforePrint = [&relatorio, raw] {
            Estorno::preencherCabecalho(relatorio, *raw, QStringLiteral(" 01 - INDÚSTRIA DEMO"),
                                        QStringLiteral("2026"), QStringLiteral("<Todos>"));
        };
    }
};

// Prints a year of equal months, with January's factor and reversal at zero, so one page shows an
// ordinary percentage, a zero percentage, a negative amount and the totals over all twelve rows.
TEST_F(Layouts, SinteticoConsumoProprio) {
    const Estorno::Relatorio& relatorio =
        Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::ConsumoProprio);
    auto r = relatorio.criarLayout();
    std::vector<QVariantList> linhas;
    // The month is padded to two digits, 01 to 12. Only January differs, which is why the reversal
    // total is 11 x -125 and not 12 x -125.
    for (int m = 0; m < 12; ++m)
        linhas.push_back({QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')),
                          QString::fromUtf8(kMeses[m]), QStringLiteral("1234.56"),
                          QStringLiteral("9876.5"), QStringLiteral("1000"), QStringLiteral("0"),
                          QStringLiteral("1000"),
                          m == 0 ? QStringLiteral("0") : QStringLiteral("12.5"),
                          m == 0 ? QStringLiteral("0") : QStringLiteral("-125")});
    preparar(relatorio, *r,
             {"MES", "MES_EXTENSO", "CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO",
              "CREDITO", "FATOR", "ICMS_ESTORNAR"},
             std::move(linhas));
    const QString text = pdfText(imprimir(*r, dir));
    EXPECT_TRUE(text.contains(QStringLiteral("Relatório Sintético de Estornos Consumo Próprio")));
    EXPECT_TRUE(text.contains(QStringLiteral("INDÚSTRIA DEMO")));
    EXPECT_TRUE(text.contains(QStringLiteral("FIS007")));
    EXPECT_TRUE(text.contains(QStringLiteral("1.234,56")));
    EXPECT_TRUE(text.contains(QStringLiteral("12,500%")));
    EXPECT_TRUE(text.contains(QStringLiteral("0,000%")));
    EXPECT_TRUE(text.contains(QStringLiteral("14.814,72"))); // 12 x 1.234,56
    EXPECT_TRUE(text.contains(QStringLiteral("-1.375,00"))); // 11 x -125
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL")));
    // Neither the rows nor the header values passed by preparar contain this text, so the layout
    // code has to supply it.
    EXPECT_TRUE(text.contains(QStringLiteral("brexo_app")));
    // Twelve rows and the summary must fit on one page; the whole text is shown on failure, as a
    // second page would change the count.
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1"))) << text.toStdString();
}

} // namespace

namespace {

// Analytic rows: month, kind, document lines, and the month figures on every row.
struct LinhaAnalitica {
    // Two digits, 01 to 12: it is printed as the month, used to look up the name in kMeses and
    // used again to build the issue date.
    const char* mes;
    const char* tipo;
    // Goes into ORDER_TIPO, the place of the kind within its month.
    int ordem;
    const char* documento;
    // Goes into ID_NOTA_FISCAL and tells documents apart when they carry the same number.
    int id;
    const char* produto;
    // Used twice, as the accounting value and as the ICMS base, so one amount may turn up in two
    // columns of the printed line.
    const char* valor;
};

// Expands each short line to the 19 values named in kCamposAnaliticos, in that order, then adds
// the columns that differ by report: five for the credit reversal, three for own consumption. The
// caller has to append the matching names in the same order. Values a test does not vary, such as
// the rate of 18 and the ICMS of 180, are the same on every row.
std::vector<QVariantList> linhasAnaliticas(const std::vector<LinhaAnalitica>& base, bool credito) {
    std::vector<QVariantList> out;
    for (const LinhaAnalitica& l : base) {
        const QString mes = QString::fromLatin1(l.mes);
        // A month outside 01 to 12, or one that is not a number, would index outside the table.
        const QString nome = QString::fromUtf8(kMeses[mes.toInt() - 1]);
        QVariantList row{mes,
                         nome,
                         QString::fromUtf8(l.tipo),
                         l.ordem,
                         QString::fromLatin1(l.documento),
                         QStringLiteral("NF"),
                         QStringLiteral("1"),
                         QDateTime(QDate(2026, mes.toInt(), 10), QTime(0, 0)),
                         QStringLiteral("7"),
                         QString::fromLatin1(l.produto),
                         QStringLiteral("Produto ") + QString::fromLatin1(l.produto),
                         QString::fromLatin1(l.valor),
                         QStringLiteral("000"),
                         QStringLiteral("5101"),
                         QString::fromLatin1(l.valor),
                         QStringLiteral("18"),
                         QStringLiteral("0"),
                         QStringLiteral("180"),
                         l.id};
        // The figures agree with each other: 12.5% of 5000 is 625, and 5000 less 625 leaves 4375.
        // In the credit rows the leading 180 belongs to the document line, while the other four
        // are the month's figures and repeat on every row.
        if (credito)
            row << QStringLiteral("180") << QStringLiteral("5000") << QStringLiteral("12.5")
                << QStringLiteral("625.00") << QStringLiteral("4375.00");
        else
            row << QStringLiteral("5000") << QStringLiteral("12.5") << QStringLiteral("625");
        out.push_back(row);
    }
    return out;
}

// The names shared by both analytic reports. Tests copy the list and append their own columns, so
// a new name here needs a new value at the same place in both functions that build analytic rows.
const QStringList kCamposAnaliticos{"MES",
                                    "MES_EXTENSO",
                                    "TIPO",
                                    "ORDER_TIPO",
                                    "DOCUMENTO",
                                    "ESPECIE",
                                    "SERIE",
                                    "DATA_EMISSAO",
                                    "CATEGORIA",
                                    "CODIGO_PRODUTO",
                                    "DESCRICAO_PRODUTO",
                                    "VALOR_CONTABIL",
                                    "CST_ICMS",
                                    "CFOP",
                                    "BASE_CALCULO_ICMS",
                                    "ALIQUOTA_ICMS",
                                    "ALIQUOTA_REDUCAO_ICMS",
                                    "VALOR_ICMS",
                                    "ID_NOTA_FISCAL"};

// The width of a word space in the printed text's font, in millimetres.
double espacoDePalavra(const RecordedItem& texto) {
    // Both advances are measured with the same font, so their unit cancels out and the result
    // takes the millimetres of the printed rectangle. A text 20 mm wide that measures 100 units,
    // with a blank of 5 units, gives 1 mm. The text must not be empty, as its advance is the
    // divisor.
    const QFontMetricsF medidas(texto.font);
    return texto.rect.width() * medidas.horizontalAdvance(QLatin1Char(' ')) /
           medidas.horizontalAdvance(texto.text);
}

// Matches inside longer texts count too: 180,00 is also found in 1.180,00. Test values have to be
// chosen so that a counted text does not turn up by chance in another number.
int ocorrencias(const QString& text, const QString& what) {
    return int(text.count(what));
}

// Two documents share the number 1001 but have different ids, and the second kind and second month
// follow with one document each. This exercises suppression within a document, its restart at the
// next one, and the subtotal at a change of kind.
TEST_F(Layouts, AnaliticoConsumoProprioSuppressesDocumentFieldsAndRestartsSubtotals) {
    const Estorno::Relatorio& relatorio =
        Estorno::relatorio(Estorno::Forma::Analitico, Estorno::Tipo::ConsumoProprio);
    auto r = relatorio.criarLayout();
    // A copy, so that adding this report's own columns leaves the shared list as it is for the
    // other tests.
    QStringList campos = kCamposAnaliticos;
    campos << "CREDITO"
           << "FATOR"
           << "ICMS_ESTORNAR";
    preparar(
        relatorio, *r, campos,
        linhasAnaliticas({{"01", "Faturamento - Consumo Próprio", 0, "1001", 1, "P1", "100.00"},
                          {"01", "Faturamento - Consumo Próprio", 0, "1001", 1, "P2", "200.00"},
                          {"01", "Faturamento - Consumo Próprio", 0, "1001", 1, "P3", "300.00"},
                          {"01", "Faturamento - Consumo Próprio", 0, "1001", 2, "P4", "1.00"},
                          {"01", "Total Faturamento", 1, "1002", 3, "P5", "1000.00"},
                          {"02", "Faturamento - Consumo Próprio", 0, "1003", 4, "P6", "50.00"}},
                         false));
    const QString text = pdfText(imprimir(*r, dir));
    // Document 1001 prints its number on the first of its three lines, and again for the
    // next document even with the same number.
    EXPECT_EQ(ocorrencias(text, QStringLiteral("1001")), 2) << text.toStdString();
    // 100 + 200 + 300 + 1, the four lines of the first kind in January across both documents
    // numbered 1001.
    EXPECT_TRUE(text.contains(QStringLiteral("601,00")));   // first kind's subtotal
    EXPECT_TRUE(text.contains(QStringLiteral("1.000,00"))); // second kind restarts
    EXPECT_TRUE(text.contains(QStringLiteral("Total Mês")));
    // This layout prints the factor with three decimals; the credit layout prints it with two.
    EXPECT_TRUE(text.contains(QStringLiteral("12,500%")));
    EXPECT_TRUE(text.contains(QStringLiteral("FEVEREIRO")));
    EXPECT_TRUE(text.contains(QStringLiteral("18,00%")));
    // The reduction rate, which is 0 on every row. The factor and the ICMS rate are never zero
    // here, so this text can only come from that column.
    EXPECT_TRUE(text.contains(QStringLiteral("0,000%")));
}

// The two billing kinds come first and the ICMS kind last, in another month. The columns therefore
// have to be hidden for the first two and come back for the third; a layout that only ever hid
// them would fail on PY3.
TEST_F(Layouts, AnaliticoCreditoHidesProductAndIcmsColumnsForBillingKinds) {
    const Estorno::Relatorio& relatorio =
        Estorno::relatorio(Estorno::Forma::Analitico, Estorno::Tipo::EstornoCredito);
    auto r = relatorio.criarLayout();
    QStringList campos = kCamposAnaliticos;
    campos << "VALOR_ICMS_ESTORNAR"
           << "SAIDA_BENEFICIADAS"
           << "FATOR"
           << "ICMS_ESTORNAR"
           << "CREDITO_APROPRIADO";
    preparar(relatorio, *r, campos,
             linhasAnaliticas(
                 {{"01", "FATURAMENTO - Saídas Beneficiadas", 2, "2001", 1, "PX1", "100.00"},
                  {"01", "FATURAMENTO - Saídas sem Retorno", 3, "2002", 2, "PX2", "200.00"},
                  {"02", "ICMS - INSUMOS Escriturado", 0, "2003", 3, "PY3", "300.00"}},
                 true));
    const QString text = pdfText(imprimir(*r, dir));
    // The product code is also part of the description, "Produto PX1", so this covers both the
    // code and the description column.
    EXPECT_FALSE(text.contains(QStringLiteral("PX1")));
    EXPECT_FALSE(text.contains(QStringLiteral("PX2")));
    // Shows that the text was really read and that the columns return, without which the two
    // checks above would also hold for an empty page.
    EXPECT_TRUE(text.contains(QStringLiteral("PY3")));
    EXPECT_EQ(ocorrencias(text, QStringLiteral("ICMS a Estornar")), 1) << text.toStdString();
    // Headings, fields and subtotals of the hidden columns: the ICMS of 180 prints only for
    // the one ICMS line (its value and the part to reverse, each with its subtotal).
    EXPECT_EQ(ocorrencias(text, QStringLiteral("180,00")), 4) << text.toStdString();
    // Every row carries the rate of 18, so a single hit means the two billing lines left the
    // column out.
    EXPECT_EQ(ocorrencias(text, QStringLiteral("18,00%")), 1);
    EXPECT_EQ(ocorrencias(text, QStringLiteral("Base ICMS")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("4.375,00"))); // month footer: appropriated credit
    // The factor has two decimals in this layout. The two texts cannot be confused, because 12,50
    // is followed by the percent sign in one and by another 0 in the other.
    EXPECT_TRUE(text.contains(QStringLiteral("12,50%")));
    EXPECT_FALSE(text.contains(QStringLiteral("12,500%")));
}

// Uses two equal months whose averages have three decimals but print with two, so that summing
// before rounding and summing after rounding give different totals.
TEST_F(Layouts, SinteticoCreditoSumsTheAveragesAndHasNoFactorTotal) {
    const Estorno::Relatorio& relatorio =
        Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::EstornoCredito);
    auto r = relatorio.criarLayout();
    std::vector<QVariantList> linhas;
    // The figures fit together: 100 out of 300 is 33.333%, 50 less 10 leaves a credit of 40, and
    // 50% of 40 is 20. The literal 0 before the month number only works for months below 10.
    for (int m = 0; m < 2; ++m)
        linhas.push_back({1, QStringLiteral("0%1").arg(m + 1), 2026, QString::fromUtf8(kMeses[m]),
                          QStringLiteral("100"), QStringLiteral("33.333"), QStringLiteral("200"),
                          QStringLiteral("66.667"), QStringLiteral("50"), QStringLiteral("10"),
                          QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("20"),
                          QStringLiteral("20")});
    preparar(relatorio, *r,
             {"CODIGO_EMPRESA", "MES", "ANO", "MES_EXTENSO", "SAIDA_BENEFICIADAS", "MEDIA_SAIDAS",
              "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO", "ESCRITURADO", "DEVOLUCAO", "CREDITO",
              "FATOR", "ESTORNO", "CREDITO_APROPRIADO"},
             std::move(linhas));
    const QString text = pdfText(imprimir(*r, dir));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético")));
    EXPECT_TRUE(text.contains(QStringLiteral("66,67"))); // 2 x 33,333 summed exactly, then rounded
    // 2 x 66,667 is 133,334 and prints as 133,33; adding the rounded 66,67 twice would print
    // 133,34.
    EXPECT_TRUE(text.contains(QStringLiteral("133,33")));
    EXPECT_TRUE(text.contains(QStringLiteral("50,00%")));
    // Each month's factor is 50, so a total of the factors would print 100,00%. The summary must
    // not show one.
    EXPECT_FALSE(text.contains(QStringLiteral("100,00%")));
    EXPECT_TRUE(text.contains(QStringLiteral("Apropriado")));
}

// The first page of every layout as printed: captions on one line keep at least the columns'
// gutter apart, and clearly more than a word space where they have several words; and only a
// left-aligned caption in a box at the band's edge starts there (it lines up with the rules and the
// month names below); any other keeps a margin. The analytic rows are of a kind that shows every
// column.
TEST_F(Layouts, CaptionsKeepApartAndOffTheLeftEdge) {
    // Two rows per synthetic report are enough, as only captions are checked. The wide amounts are
    // there so that the layouts are printed with realistic, long values beneath the headings.
    std::vector<QVariantList> sintetico;
    std::vector<QVariantList> sinteticoCredito;
    for (int m = 0; m < 2; ++m) {
        sintetico.push_back({QStringLiteral("0%1").arg(m + 1), QString::fromUtf8(kMeses[m]),
                             QStringLiteral("1234567.89"), QStringLiteral("98765432.10"),
                             QStringLiteral("1000"), QStringLiteral("0"), QStringLiteral("1000"),
                             QStringLiteral("12.5"), QStringLiteral("-125")});
        sinteticoCredito.push_back(
            {1, QStringLiteral("0%1").arg(m + 1), 2026, QString::fromUtf8(kMeses[m]),
             QStringLiteral("1234567.89"), QStringLiteral("33.333"), QStringLiteral("200"),
             QStringLiteral("66.667"), QStringLiteral("50"), QStringLiteral("10"),
             QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("20"),
             QStringLiteral("20")});
    }
    // Both lines belong to one document of an ICMS kind. A billing kind would hide columns of the
    // credit layout, and their captions would then go unchecked.
    const std::vector<LinhaAnalitica> analiticas{
        {"01", "ICMS - INSUMOS Escriturado", 0, "123456789", 1, "P1", "1234567.89"},
        {"01", "ICMS - INSUMOS Escriturado", 0, "123456789", 1, "P2", "200.00"}};
    QStringList camposConsumo = kCamposAnaliticos;
    camposConsumo << "CREDITO"
                  << "FATOR"
                  << "ICMS_ESTORNAR";
    QStringList camposCredito = kCamposAnaliticos;
    camposCredito << "VALOR_ICMS_ESTORNAR"
                  << "SAIDA_BENEFICIADAS"
                  << "FATOR"
                  << "ICMS_ESTORNAR"
                  << "CREDITO_APROPRIADO";
    using Estorno::Forma;
    using Estorno::Tipo;
    // One layout with the column names and rows that fit it. The rows are moved out when the case
    // runs, so a case can be used only once.
    struct Caso {
        const Estorno::Relatorio& relatorio;
        QStringList campos;
        std::vector<QVariantList> linhas;
    };
    Caso casos[] = {
        {Estorno::relatorio(Forma::Sintetico, Tipo::ConsumoProprio),
         {"MES", "MES_EXTENSO", "CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO",
          "CREDITO", "FATOR", "ICMS_ESTORNAR"},
         sintetico},
        {Estorno::relatorio(Forma::Sintetico, Tipo::EstornoCredito),
         {"CODIGO_EMPRESA", "MES", "ANO", "MES_EXTENSO", "SAIDA_BENEFICIADAS", "MEDIA_SAIDAS",
          "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR",
          "ESTORNO", "CREDITO_APROPRIADO"},
         sinteticoCredito},
        {Estorno::relatorio(Forma::Analitico, Tipo::ConsumoProprio), camposConsumo,
         linhasAnaliticas(analiticas, false)},
        {Estorno::relatorio(Forma::Analitico, Tipo::EstornoCredito), camposCredito,
         linhasAnaliticas(analiticas, true)},
    };
    for (Caso& c : casos) {
        auto r = c.relatorio.criarLayout();
        SCOPED_TRACE(r->name().toStdString());
        preparar(c.relatorio, *r, c.campos, std::move(c.linhas));
        // Starts the run and keeps it open, since the recording below reads pages from it; the
        // captions are collected only after this call.
        ReportRun& run = r->run();
        // Captions as they print (the header's are filled in by the run), and whether one
        // may start at the band's edge.
        std::map<QString, bool> legendas;
        for (Element* e : r->allElements()) {
            // Hidden labels are left out, as they print nothing and would only let an equal text
            // from elsewhere pass as a caption.
            if (e->type() != Element::Type::Label || !e->visible)
                continue;
            const auto* l = static_cast<const Label*>(e);
            // The alignment has to be tested as well as the box: right-aligned or centred text in
            // a box that begins at 0 normally starts further in, so if it reaches the edge its box
            // is too narrow.
            const bool naBorda = l->box.left <= 0 && !(l->alignment & Qt::AlignRight) &&
                                 !(l->alignment & Qt::AlignHCenter);
            // Printed items are matched to labels by text alone, so two labels with the same
            // caption share one entry. emplace leaves an existing entry as it is; the stricter
            // answer then wins, and the edge is allowed only if each of them may start there.
            auto [it, novo] = legendas.emplace(l->caption, naBorda);
            if (!novo)
                it->second = it->second && naBorda;
        }
        // Recorded positions count from the edge of the paper and element boxes from the margin,
        // so the margin is the band's left edge in page terms.
        const double borda = r->page.marginLeft;
        std::vector<RecordedItem> impressas;
        // Page 0 is the first page. Field values are recorded as text too and are dropped here
        // because their text is not among the captions.
        for (const RecordedItem& i : RecordingDevice::record(run, 0)) {
            if (i.kind == RecordedItem::Kind::Text && legendas.count(i.text))
                impressas.push_back(i);
        }
        // Lines of captions: baselines within 1 mm (a larger heading sits a little lower).
        std::sort(impressas.begin(), impressas.end(),
                  [](const RecordedItem& a, const RecordedItem& b) {
                      return a.baseline() < b.baseline();
                  });
        std::vector<std::vector<RecordedItem>> linhas;
        for (const RecordedItem& i : impressas) {
            // Compared with the first item of the current line and not with the previous item, so
            // small steps cannot add up: baselines at 10.0, 10.6 and 11.2 give two lines, as 11.2
            // is 1.2 from the first. The test for empty must come first, because back() needs an
            // element.
            if (linhas.empty() || i.baseline() - linhas.back().front().baseline() > 1.0)
                linhas.emplace_back();
            linhas.back().push_back(i);
        }
        // Without this, a run in which no caption was recognised would pass, since the loops below
        // would have nothing to check. A failure here leaves the whole test, so the remaining
        // layouts are not tried.
        ASSERT_GE(linhas.size(), 4u);
        for (auto& itens : linhas) {
            // The sort by baseline says nothing about the order across the page. Neighbours must
            // stand from left to right before gaps between them can be measured.
            std::sort(itens.begin(), itens.end(), [](const RecordedItem& a, const RecordedItem& b) {
                return a.left() < b.left();
            });
            for (size_t k = 0; k < itens.size(); ++k) {
                const RecordedItem& i = itens[k];
                const std::string onde = "\"" + i.text.toStdString() + "\"";
                // A caption that may start at the edge needs no margin; another must stay at least
                // 0.5 mm inside. The 0.001 below only absorbs rounding in the positions.
                const double margem = legendas.at(i.text) ? 0.0 : 0.5;
                EXPECT_GE(i.left(), borda + margem - 0.001) << onde << " at the band's left edge";
                // The first caption of a line has no left neighbour to measure against.
                if (k == 0)
                    continue;
                const RecordedItem& antes = itens[k - 1];
                // Negative when the two texts overlap, so the minimum gap below catches overlaps
                // as well as captions set too close.
                const double vao = i.left() - antes.right();
                // the columns' gutter, 0.8 mm
                EXPECT_GE(vao, 0.79) << onde << " runs into \"" << antes.text.toStdString() << "\"";
                // Where a caption has words of its own, about one word space to the next reads
                // as one caption ("Valor ICMS ICMS a Estornar"); a caption that ends in a colon
                // introduces the next.
                const bool palavras = i.text.trimmed().contains(QLatin1Char(' ')) ||
                                      antes.text.trimmed().contains(QLatin1Char(' '));
                if (palavras && !antes.text.endsWith(QLatin1Char(':'))) {
                    // The wider of the two word spaces counts, as the captions may differ in font
                    // size. With spaces of 0.8 and 1.0 mm the gap must be at least 1.5 mm.
                    const double espaco = std::max(espacoDePalavra(i), espacoDePalavra(antes));
                    EXPECT_GE(vao, 1.5 * espaco)
                        << onde << " reads as one caption with \"" << antes.text.toStdString()
                        << "\": " << vao << " mm apart, a word space is " << espaco << " mm";
                }
            }
        }
        // Closes the run only after the last recorded page has been used.
        r->endRun();
    }
}

} // namespace

namespace {

// The widest values the host's columns allow, on every page of the four reports and the
// inconsistency list: issue dates with a time of day, nine-digit documents, codes at their
// full width, amounts in the hundreds of millions and negative, descriptions of 120
// characters, a 100-character company, a 63-character user and page numbers of six digits.
// Read back from the PDF, no word of a page lies over another or in the page's margins; the
// numbers print whole, and a description too long for its column ends in an ellipsis.

// Deterministic values in the ranges of the host's columns, extremes first.
class Gerador {
public:
    // The seed fixes the whole sequence, so a failure can be repeated. Every draw moves the state
    // on, which means that adding or removing a call changes all values drawn after it.
    explicit Gerador(quint32 semente) : m_estado(semente) {}
    quint64 ate(quint64 limite) { // 0 .. limite
        // The multiplication is meant to overflow: unsigned arithmetic wraps modulo 2 to the 64th,
        // which is part of this kind of generator.
        m_estado = m_estado * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so the lowest 11 are
        // dropped before the remainder is taken. limite must stay below the largest quint64, or
        // limite + 1 would wrap to 0 and divide by zero.
        return (m_estado >> 11) % (limite + 1);
    }
    // An amount of numeric(15,2) within ± inteiros (a whole part), as the server sends it.
    QString valor(quint64 inteiros, int i) {
        // The index decides where the extremes fall: multiples of 7 give the largest negative
        // amount and the next index the largest positive one, while the other five are drawn. Any
        // seven consecutive indexes therefore contain both.
        if (i % 7 == 0)
            return QStringLiteral("-%1.99").arg(inteiros);
        if (i % 7 == 1)
            return QStringLiteral("%1.99").arg(inteiros);
        // The cents are padded to two digits, so a draw of 5 becomes .05 and not .5, which would
        // be fifty cents.
        const QString texto =
            QStringLiteral("%1.%2").arg(ate(inteiros)).arg(ate(99), 2, 10, QLatin1Char('0'));
        // One more draw decides the sign, so about half of these amounts are negative.
        return ate(1) ? texto : QStringLiteral("-") + texto;
    }
    // opcoes must not be empty: a size of 0 would turn the limit into -1, which is the largest
    // unsigned value.
    QString escolha(const QStringList& opcoes) { return opcoes[int(ate(opcoes.size() - 1))]; }

private:
    quint64 m_estado;
};

// 120 characters: words, or one word of the widest capital that can only break anywhere.
QString descricao120(Gerador& g, int i) {
    // Every fifth description has no blank at all, so it cannot be wrapped or cut between words.
    if (i % 5 == 0)
        return QString(120, QLatin1Char('W'));
    QString texto;
    // Words are added until the text reaches 120 characters and the excess is then cut off, so the
    // last word may be incomplete. How many draws this takes depends on the words chosen.
    while (texto.size() < 120)
        texto += g.escolha({"Biscoito", "recheado", "de", "chocolate", "MISTURA", "para", "bolo",
                            "caixa", "com", "doze", "unidades", "Ç", "ÁÉÍÓÚ"}) +
                 QLatin1Char(' ');
    return texto.left(120);
}

const QString kEmpresaLarga =
    QStringLiteral(" 999999 - ") + QString(100, QLatin1Char('W')); // numeric(6), varchar(100)
const QString kUsuarioLargo = QString(63, QLatin1Char('w'));       // a PostgreSQL name

// Times of day, midnight among them, and a midnight that São Paulo's clocks skipped.
QDateTime emissao(Gerador& g, int ano, int mes, int i) {
    // Built in UTC, where this midnight exists. In local time in São Paulo the same date and time
    // falls into the hour skipped when summer time began, and would not be a valid time.
    if (i % 11 == 3)
        return QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::UTC);
    // Every fourth index gets midnight, so dates with and without a time of day are mixed in the
    // same column.
    const QTime hora =
        i % 4 == 0 ? QTime(0, 0) : QTime(int(g.ate(23)), int(g.ate(59)), int(g.ate(59)));
    // The day runs from 1 to 28, which exists in every month.
    return QDateTime(QDate(ano, mes, 1 + int(g.ate(27))), hora, Qt::UTC);
}

// The page number as it prints with six digits: the layout's page variables give way to
// labels of the same place, size and alignment showing the longest text they can print.
void paginasDeSeisDigitos(Report& r) {
    // Must be called before the report runs, as it changes the layout itself. Only page numbers
    // and counts are replaced; the time of printing stays a variable.
    for (Element* e : r.allElements()) {
        if (e->type() != Element::Type::SystemVariable)
            continue;
        auto* v = static_cast<SystemVariable*>(e);
        // A variable the layout hides gets no label, which would otherwise print a text the real
        // report does not show.
        if (!v->visible)
            continue;
        QString texto;
        if (v->kind == SystemVariable::Kind::PageSetDesc)
            texto = QStringLiteral("Página 123456 de 123456");
        else if (v->kind == SystemVariable::Kind::PageNumber ||
                 v->kind == SystemVariable::Kind::PageCount)
            texto = QStringLiteral("123456");
        else
            continue;
        // The variable is hidden instead of removed, so code that looks it up by name still finds
        // it. The label takes the variable's own name with a suffix, so the two do not clash.
        v->visible = false;
        v->band()->addLabel(v->name() + QStringLiteral("_SeisDigitos"), v->box, texto, v->font,
                            v->alignment);
    }
}

// On the first two pages, every text lies within the box of a text element of its style: a
// value too wide for its column would reach past it.
void textosNasSuasCaixas(Report& r) {
    // Images, lines and shapes are left out, which is what makes the cast to TextElement valid.
    // Boxes of width 0 set no limit to compare with and are skipped too.
    std::vector<const TextElement*> elementos;
    for (Element* e : r.allElements())
        if (e->type() != Element::Type::Image && e->type() != Element::Type::Line &&
            e->type() != Element::Type::Shape && e->box.width > 0)
            elementos.push_back(static_cast<const TextElement*>(e));
    const double margem = r.page.marginLeft;
    ReportRun& run = r.run();
    // The lower of 2 and the page count, so a report of one page is not read past its end.
    for (int pagina = 0; pagina < std::min(2, run.pageCount()); ++pagina) {
        for (const RecordedItem& i : RecordingDevice::record(run, pagina)) {
            if (i.kind != RecordedItem::Kind::Text)
                continue;
            // The comparison is horizontal only: any box with the same bold and italic style that
            // encloses the text will do, whichever band it is in. Box positions get the left
            // margin added, and 0.01 mm allows for rounding.
            const bool dentro =
                std::any_of(elementos.begin(), elementos.end(), [&](const TextElement* e) {
                    return e->font.bold() == i.font.bold() && e->font.italic() == i.font.italic() &&
                           i.left() >= margem + e->box.left - 0.01 &&
                           i.right() <= margem + e->box.left + e->box.width + 0.01;
                });
            EXPECT_TRUE(dentro) << "page " << pagina + 1 << ": \"" << i.text.toStdString()
                                << "\" at " << i.left() << "-" << i.right() << " mm";
        }
    }
    // Ends this run so that the report can be printed afresh afterwards.
    r.endRun();
}

// Analytic rows: three months, documents of one to three lines, kinds in the report's order.
std::vector<QVariantList> linhasAnaliticasLargas(bool credito) {
    // Each report has a seed of its own, so the two sets differ from each other but stay the same
    // from run to run.
    Gerador g(credito ? 2 : 1);
    const QStringList tipos =
        credito
            ? QStringList{"ICMS - INSUMOS Escriturado", "ICMS - INSUMOS Devolução",
                          "FATURAMENTO - Saídas Beneficiadas", "FATURAMENTO - Saídas sem Retorno"}
            : QStringList{"Faturamento - Consumo Próprio", "Total Faturamento",
                          "ICMS - INSUMOS Escriturado", "ICMS - INSUMOS Devolução"};
    std::vector<QVariantList> linhas;
    // Two counters run side by side: id goes up per document and i per row. All lines of a
    // document therefore share id, while i moves the extreme values from row to row.
    int id = 0;
    int i = 0;
    for (int mes = 1; mes <= 3; ++mes) {
        const QString mesTexto = QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
        for (int tipo = 0; tipo < tipos.size(); ++tipo) {
            // Three months by four kinds by twelve documents give 144 documents, with ids from 0
            // to 143.
            for (int doc = 0; doc < 12; ++doc, ++id) {
                // The first document of each kind has the largest nine-digit number, so the widest
                // value is certain to appear and does not depend on the draws.
                const QString documento =
                    doc == 0 ? QStringLiteral("999999999") : QString::number(g.ate(999999999));
                const QString especie = g.escolha({"NFE", "NFCE", "WWWWW", "CTE"});
                const QString serie = g.escolha({"1", "999", "WWW"});
                const QDateTime data = emissao(g, 2026, mes, id);
                const QString categoria =
                    doc == 0 ? QStringLiteral("999999") : QString::number(g.ate(999999));
                // One to three lines per document, which gives both single lines and lines whose
                // document fields repeat.
                const int itens = 1 + int(g.ate(2));
                for (int item = 0; item < itens; ++item, ++i) {
                    // Every third row has the widest ten-digit code. The limit needs the ULL
                    // suffix because it does not fit in 32 bits.
                    const QString produto = i % 3 == 0 ? QStringLiteral("9999999999")
                                                       : QString::number(g.ate(9999999999ULL));
                    // The order follows kCamposAnaliticos. The amounts take i, i + 1 and i + 2, so
                    // the extremes move across the columns: at i = 6 the ICMS base is the largest
                    // negative amount and the ICMS value beside it the largest positive one.
                    QVariantList row{mesTexto,
                                     QString::fromUtf8(kMeses[mes - 1]),
                                     tipos[tipo],
                                     tipo,
                                     documento,
                                     especie,
                                     serie,
                                     data,
                                     categoria,
                                     produto,
                                     descricao120(g, i),
                                     g.valor(999999999, i),
                                     g.escolha({"000", "WWW", "90"}),
                                     g.escolha({"5101", "9999"}),
                                     g.valor(999999999, i + 1),
                                     i % 2 ? QStringLiteral("-999.99") : QStringLiteral("999.99"),
                                     i % 2 ? QStringLiteral("-999.9999")
                                           : QStringLiteral("999.9999"),
                                     g.valor(999999999, i + 2),
                                     id};
                    // The month's figures: stored numeric(15,2) amounts and a numeric(12,6)
                    // factor in percent.
                    const QString credito15 = QStringLiteral("-9999999999999.99");
                    const QString fator = QStringLiteral("-99999999.999999");
                    // The credit report has one more amount per line, continuing with i + 3, ahead
                    // of its four month figures. The month figures are the same on every row, as a
                    // real query would repeat them.
                    if (credito)
                        row << g.valor(999999999, i + 3) << credito15 << fator << credito15
                            << credito15;
                    else
                        row << credito15 << fator << credito15;
                    linhas.push_back(row);
                }
            }
        }
    }
    return linhas;
}

// Synthetic rows: twelve months of amounts in the tens of billions (the year's total, in the
// hundreds of billions, prints in the summary).
// The factor: the credit reversal's is stored as a numeric(12,6) percentage; the own
// consumption's is a share of the billing, never negative.
std::vector<QVariantList> linhasSinteticasLargas(bool credito, int colunasValor, int colunaFator) {
    // Seeds 3 and 4 keep these sequences apart from those of the analytic rows.
    Gerador g(credito ? 4 : 3);
    std::vector<QVariantList> linhas;
    for (int m = 0; m < 12; ++m) {
        const QString fator = !credito ? QStringLiteral("999999.999")
                              : m % 2  ? QStringLiteral("-999999.999999")
                                       : QStringLiteral("999999.999999");
        QVariantList row;
        // The credit report has the company's code before the month and the year after it; the
        // other starts with the month.
        if (credito)
            row << 999999 << QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')) << 2026;
        else
            row << QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0'));
        row << QString::fromUtf8(kMeses[m]);
        // colunaFator counts from 0 among the columns after the month's name. With 7 columns and
        // index 5 these are five amounts, the factor and the reversal. Adding m and c shifts the
        // extremes from month to month, and as twelve months cover every remainder of 7, each
        // amount column shows both: column 2 has the negative one at m = 5 and the positive one at
        // m = 6.
        for (int c = 0; c < colunasValor; ++c)
            row << (c == colunaFator ? fator : g.valor(99999999999ULL, m + c));
        linhas.push_back(row);
    }
    return linhas;
}

// Each layout is checked twice with the same rows: first on recorded pages, where a text can be
// compared with the boxes of the layout, then in the finished PDF, where words are compared with
// each other and with the margins.
TEST_F(Layouts, WidestValuesPrintWholeOrShortenedAndNoWordLiesOverAnother) {
    using Estorno::Forma;
    using Estorno::Tipo;
    QStringList camposConsumo = kCamposAnaliticos;
    camposConsumo << "CREDITO"
                  << "FATOR"
                  << "ICMS_ESTORNAR";
    QStringList camposCredito = kCamposAnaliticos;
    camposCredito << "VALOR_ICMS_ESTORNAR"
                  << "SAIDA_BENEFICIADAS"
                  << "FATOR"
                  << "ICMS_ESTORNAR"
                  << "CREDITO_APROPRIADO";
    struct Caso {
        const Estorno::Relatorio& relatorio;
        QStringList campos;
        std::vector<QVariantList> linhas;
        QStringList inteiros; // texts that must print whole
    };
    // Synthetic amounts: every column after the month's name; the factor among them is a
    // percentage of the same width.
    Caso casos[] = {
        {Estorno::relatorio(Forma::Sintetico, Tipo::ConsumoProprio),
         {"MES", "MES_EXTENSO", "CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO",
          "CREDITO", "FATOR", "ICMS_ESTORNAR"},
         linhasSinteticasLargas(false, 7, 5),
         {"-99.999.999.999,99", "99.999.999.999,99"}},
        {Estorno::relatorio(Forma::Sintetico, Tipo::EstornoCredito),
         {"CODIGO_EMPRESA", "MES", "ANO", "MES_EXTENSO", "SAIDA_BENEFICIADAS", "MEDIA_SAIDAS",
          "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR",
          "ESTORNO", "CREDITO_APROPRIADO"},
         linhasSinteticasLargas(true, 10, 7),
         {"-99.999.999.999,99", "99.999.999.999,99"}},
        {Estorno::relatorio(Forma::Analitico, Tipo::ConsumoProprio),
         camposConsumo,
         linhasAnaliticasLargas(false),
         {"999999999", "9999999999", "-999.999.999,99", "999.999.999,99", "-999,99%", "-1.000,000%",
          "-9.999.999.999.999,99", "04/11/2018"}},
        {Estorno::relatorio(Forma::Analitico, Tipo::EstornoCredito),
         camposCredito,
         linhasAnaliticasLargas(true),
         {"999999999", "9999999999", "-999.999.999,99", "999.999.999,99", "-999,99%", "-1.000,000%",
          "-9.999.999.999.999,99", "04/11/2018"}},
    };
    // The margin in PDF points: 6.35 mm x 72 / 25.4 = 18. The check further down allows half a
    // point less, 17.5.
    const double margem = 6.35 * 72 / 25.4;
    for (Caso& c : casos) {
        auto r = c.relatorio.criarLayout();
        SCOPED_TRACE(r->name().toStdString());
        r->pipeline().setSource(std::make_unique<MemoryRowSource>(c.campos, std::move(c.linhas)));
        r->locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        const Estorno::Relatorio& relatorio = c.relatorio;
        Report* raw = r.get();
        // Filled in here and not through preparar, because this header also carries the widest
        // user name. Captures the local reference and the raw pointer, both of which last until
        // the end of this pass through the loop.
        r->beforePrint = [&relatorio, raw] {
            Estorno::preencherCabecalho(relatorio, *raw,
                                        Estorno::Cabecalho{kEmpresaLarga, QStringLiteral("2026"),
                                                           QStringLiteral("<Todos>"),
                                                           kUsuarioLargo});
        };
        // The order matters: the page labels must be in place before the boxes are collected, so
        // that their long texts are checked against the boxes as well and then appear in the PDF.
        paginasDeSeisDigitos(*r);
        textosNasSuasCaixas(*r);
        const QString pdf = imprimir(*r, dir);
        const std::vector<QString> sobre = palavrasSobrepostas(pdf);
        // front() is reached only when the expectation fails, that is, when the list has an entry;
        // the message is not evaluated otherwise.
        EXPECT_TRUE(sobre.empty())
            << sobre.size() << " pairs, the first: " << sobre.front().toStdString();
        const std::vector<QString> fora = palavrasForaDaArea(pdf, margem - 0.5);
        EXPECT_TRUE(fora.empty()) << fora.size()
                                  << " words, the first: " << fora.front().toStdString();
        const QString text = pdfText(pdf);
        // These are printed forms, not stored ones. The reduction of -999.9999 is rounded to three
        // decimals and so appears as -1.000,000%.
        for (const QString& inteiro : c.inteiros)
            EXPECT_TRUE(text.contains(inteiro)) << inteiro.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Página 123456 de 123456")));
        EXPECT_TRUE(text.contains(QStringLiteral("WWWW…"))) << "the company's name shortened";
        // No number or date is shortened; dates print without their time.
        const QRegularExpressionMatch encurtado =
            QRegularExpression(QStringLiteral("\\S*[\\d.,%]…")).match(text);
        // The pattern looks for an ellipsis right after a digit, point, comma or percent sign:
        // 1.234… would match, WWWW… does not. The descriptions contain no digits, so a shortened
        // one is not mistaken for a number.
        EXPECT_FALSE(encurtado.hasMatch()) << encurtado.captured().toStdString();
        // the page footer's time of printing is the page's only time of day
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\d:\\d\\d"))),
                  qsizetype(paginasPdf(pdf).size()));
        // Only the analytic layouts are given descriptions of 120 characters. Every fifth is made
        // of capital W alone, which is the kind this text finds.
        if (c.relatorio.forma == Forma::Analitico) {
            EXPECT_GT(text.count(QStringLiteral("WWWWWWWWWW…")), 0) << "a description shortened";
        }
    }
}

} // namespace

namespace {

// The inconsistency list, from rows the host's accounting package recorded in this session
// and read by the window's own query.
TEST_F(Layouts, InconsistencyListShowsTheWidestRowsWithoutAWordOverAnother) {
    // The remainders of n spread the extremes over 60 rows so that they meet in different
    // combinations: codes alternate in sign, every fifth row has the 2018 midnight, and kind and
    // document reach 30 characters. Every fourth row has a description of 400 words of nine
    // letters, which must run over many lines. The other dates step back by 7 h 13 min 9 s per
    // row, so they carry a time of day.
    pg.exec(QStringLiteral(R"(
        INSERT INTO brexo_fis.inconsistencia_pendente
               (codigo_empresa, data, chave, especie, documento, descricao_erro)
        SELECT CASE WHEN n % 2 = 0 THEN 999999 ELSE -99999 END,
               CASE WHEN n % 5 = 0 THEN TIMESTAMP '2018-11-04 00:00:00'
                    ELSE TIMESTAMP '2026-12-31 00:00:00' - n * INTERVAL '7 hours 13 minutes 9 seconds'
               END,
               CASE WHEN n % 2 = 0 THEN 999999999999 ELSE -99999999999 END,
               CASE WHEN n % 3 = 0 THEN repeat('W', 30)
                    ELSE left(repeat('Nota Fiscal Eletrônica ', 2), 30) END,
               CASE WHEN n % 3 = 1 THEN repeat('W', 30) ELSE lpad(n::text, 30, '9') END,
               CASE WHEN n % 4 = 0 THEN repeat('WWWWWWWWW ', 400)
                    ELSE left(repeat('Conta contábil não encontrada para o histórico ', 3), 120)
               END
          FROM generate_series(1, 60) AS n;
        CALL pkg_inconsistencia_contabil.grava_inconsistencia();)"));
    TF_ProcessarContabilizacaoInconsistencia janela;
    // Closed and opened again so that the rows are read now, after the call above recorded them,
    // whatever state the window's constructor left the query in.
    janela.Q_Inconsistencia->close();
    janela.Q_Inconsistencia->open();
    // Wide enough that the name has to be shortened, which is checked near the end.
    janela.sEmpresaContabil = QString(100, QLatin1Char('W'));
    janela.sPeriodoContabil = QStringLiteral("31/12/2026 a 31/12/2026");
    // The report belongs to the window, so janela must stay alive until printing is done.
    Report& r = *janela.Relatorio;
    r.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    paginasDeSeisDigitos(r);
    const QString pdf = imprimir(r, dir);
    const std::vector<QString> sobre = palavrasSobrepostas(pdf);
    EXPECT_TRUE(sobre.empty()) << sobre.size()
                               << " pairs, the first: " << sobre.front().toStdString();
    // The same limit as for the other reports: 18 points of margin less half a point.
    const std::vector<QString> fora = palavrasForaDaArea(pdf, 6.35 * 72 / 25.4 - 0.5);
    EXPECT_TRUE(fora.empty()) << fora.size() << " words, the first: " << fora.front().toStdString();
    const QString text = pdfText(pdf);
    // The first four are the extreme codes and keys from the insert. 30/12/2026 comes from n = 1,
    // which is 7 h 13 min 9 s before midnight of the 31st, and 123456 comes from the replaced page
    // number.
    for (const char* inteiro :
         {"999999999999", "-99999999999", "999999", "-99999", "04/11/2018", "30/12/2026", "123456"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(inteiro))) << inteiro;
    // Unlike the other four reports, this one may show no time of day at all, although most of its
    // rows carry one.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d"))));
    EXPECT_TRUE(text.contains(QStringLiteral("WWWW…"))) << "the company's name shortened";
    // Wrapped inside its column, every word of every description prints whole.
    int palavras = 0;
    // A comparison adds 1 or 0, so only words of exactly nine letters W are counted; a word split
    // by wrapping or cut short would be missed and lower the sum.
    for (const PaginaPdf& pg : paginasPdf(pdf))
        for (const PalavraPdf& w : pg.palavras)
            palavras += w.texto == QStringLiteral("WWWWWWWWW");
    // Of the numbers 1 to 60, 15 are divisible by 4, and each of those rows has 400 words, so 6000
    // are expected.
    EXPECT_EQ(palavras, 15 * 400);
}

} // namespace
