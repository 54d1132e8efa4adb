// The four printed layouts on in-memory rows, read back from real PDFs with pdftotext.
#include "platform/db/Database.h"
#include "platform/report/RecordingDevice.h"
#include "platform/report/ReportRun.h"
#include "platform/report/RowSource.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "tests/support/PgTestDatabase.h"

#include <QDir>
#include <QFontMetricsF>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace plat::report;

namespace {

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes the run to PDF; keeps a copy in ESTORNO_SAMPLE_DIR when set (to look at).
QString imprimir(Report& r, const QTemporaryDir& dir) {
    const QString file = dir.filePath(r.name() + QStringLiteral(".pdf"));
    r.printToPdf(file);
    const QString samples = qEnvironmentVariable("ESTORNO_SAMPLE_DIR");
    if (!samples.isEmpty()) {
        QDir().mkpath(samples);
        QFile::remove(QDir(samples).filePath(r.name() + QStringLiteral(".pdf")));
        QFile::copy(file, QDir(samples).filePath(r.name() + QStringLiteral(".pdf")));
    }
    return file;
}

const char* const kMeses[] = {"JANEIRO  ", "FEVEREIRO", "MARÇO    ", "ABRIL    ",
                              "MAIO     ", "JUNHO    ", "JULHO    ", "AGOSTO   ",
                              "SETEMBRO ", "OUTUBRO  ", "NOVEMBRO ", "DEZEMBRO "};

class Layouts : public ::testing::Test {
protected:
    PgTestDatabase pg;
    plat::db::Database db;
    QTemporaryDir dir;
    void SetUp() override {
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.attach(pg.handle());
    }
    void preparar(const Estorno::Relatorio& relatorio, Report& r, const QStringList& campos,
                  std::vector<QVariantList> linhas) {
        r.pipeline().setSource(std::make_unique<MemoryRowSource>(campos, std::move(linhas)));
        r.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        Report* raw = &r;
        r.beforePrint = [&relatorio, raw] {
            Estorno::preencherCabecalho(relatorio, *raw, QStringLiteral(" 01 - INDÚSTRIA DEMO"),
                                        QStringLiteral("2026"), QStringLiteral("<Todos>"));
        };
    }
};

TEST_F(Layouts, SinteticoConsumoProprio) {
    const Estorno::Relatorio& relatorio =
        Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::ConsumoProprio);
    auto r = relatorio.criarLayout();
    std::vector<QVariantList> linhas;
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
    EXPECT_TRUE(text.contains(QStringLiteral("brexo_app")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1"))) << text.toStdString();
}

} // namespace

namespace {

// Analytic rows: month, kind, document lines, and the month figures on every row.
struct LinhaAnalitica {
    const char* mes;
    const char* tipo;
    int ordem;
    const char* documento;
    int id;
    const char* produto;
    const char* valor;
};

std::vector<QVariantList> linhasAnaliticas(const std::vector<LinhaAnalitica>& base, bool credito) {
    std::vector<QVariantList> out;
    for (const LinhaAnalitica& l : base) {
        const QString mes = QString::fromLatin1(l.mes);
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
        if (credito)
            row << QStringLiteral("180") << QStringLiteral("5000") << QStringLiteral("12.5")
                << QStringLiteral("625.00") << QStringLiteral("4375.00");
        else
            row << QStringLiteral("5000") << QStringLiteral("12.5") << QStringLiteral("625");
        out.push_back(row);
    }
    return out;
}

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
    const QFontMetricsF medidas(texto.font);
    return texto.rect.width() * medidas.horizontalAdvance(QLatin1Char(' ')) /
           medidas.horizontalAdvance(texto.text);
}

int ocorrencias(const QString& text, const QString& what) {
    return int(text.count(what));
}

TEST_F(Layouts, AnaliticoConsumoProprioSuppressesDocumentFieldsAndRestartsSubtotals) {
    const Estorno::Relatorio& relatorio =
        Estorno::relatorio(Estorno::Forma::Analitico, Estorno::Tipo::ConsumoProprio);
    auto r = relatorio.criarLayout();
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
    EXPECT_TRUE(text.contains(QStringLiteral("601,00")));   // first kind's subtotal
    EXPECT_TRUE(text.contains(QStringLiteral("1.000,00"))); // second kind restarts
    EXPECT_TRUE(text.contains(QStringLiteral("Total Mês")));
    EXPECT_TRUE(text.contains(QStringLiteral("12,500%")));
    EXPECT_TRUE(text.contains(QStringLiteral("FEVEREIRO")));
    EXPECT_TRUE(text.contains(QStringLiteral("18,00%")));
    EXPECT_TRUE(text.contains(QStringLiteral("0,000%")));
}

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
    EXPECT_FALSE(text.contains(QStringLiteral("PX1")));
    EXPECT_FALSE(text.contains(QStringLiteral("PX2")));
    EXPECT_TRUE(text.contains(QStringLiteral("PY3")));
    EXPECT_EQ(ocorrencias(text, QStringLiteral("ICMS a Estornar")), 1) << text.toStdString();
    // Headings, fields and subtotals of the hidden columns: the ICMS of 180 prints only for
    // the one ICMS line (its value and the part to reverse, each with its subtotal).
    EXPECT_EQ(ocorrencias(text, QStringLiteral("180,00")), 4) << text.toStdString();
    EXPECT_EQ(ocorrencias(text, QStringLiteral("18,00%")), 1);
    EXPECT_EQ(ocorrencias(text, QStringLiteral("Base ICMS")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("4.375,00"))); // month footer: appropriated credit
    EXPECT_TRUE(text.contains(QStringLiteral("12,50%")));
    EXPECT_FALSE(text.contains(QStringLiteral("12,500%")));
}

TEST_F(Layouts, SinteticoCreditoSumsTheAveragesAndHasNoFactorTotal) {
    const Estorno::Relatorio& relatorio =
        Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::EstornoCredito);
    auto r = relatorio.criarLayout();
    std::vector<QVariantList> linhas;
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
    EXPECT_TRUE(text.contains(QStringLiteral("133,33")));
    EXPECT_TRUE(text.contains(QStringLiteral("50,00%")));
    EXPECT_FALSE(text.contains(QStringLiteral("100,00%")));
    EXPECT_TRUE(text.contains(QStringLiteral("Apropriado")));
}

// The first page of every layout as printed: captions on one line keep at least the columns'
// gutter apart, and clearly more than a word space where they have several words; and only a
// left-aligned caption in a box at the band's edge starts there (it lines up with the rules and the
// month names below); any other keeps a margin. The analytic rows are of a kind that shows every
// column.
TEST_F(Layouts, CaptionsKeepApartAndOffTheLeftEdge) {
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
        ReportRun& run = r->run();
        // Captions as they print (the header's are filled in by the run), and whether one
        // may start at the band's edge.
        std::map<QString, bool> legendas;
        for (Element* e : r->allElements()) {
            if (e->type() != Element::Type::Label || !e->visible)
                continue;
            const auto* l = static_cast<const Label*>(e);
            const bool naBorda = l->box.left <= 0 && !(l->alignment & Qt::AlignRight) &&
                                 !(l->alignment & Qt::AlignHCenter);
            auto [it, novo] = legendas.emplace(l->caption, naBorda);
            if (!novo)
                it->second = it->second && naBorda;
        }
        const double borda = r->page.marginLeft;
        std::vector<RecordedItem> impressas;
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
            if (linhas.empty() || i.baseline() - linhas.back().front().baseline() > 1.0)
                linhas.emplace_back();
            linhas.back().push_back(i);
        }
        ASSERT_GE(linhas.size(), 4u);
        for (auto& itens : linhas) {
            std::sort(itens.begin(), itens.end(), [](const RecordedItem& a, const RecordedItem& b) {
                return a.left() < b.left();
            });
            for (size_t k = 0; k < itens.size(); ++k) {
                const RecordedItem& i = itens[k];
                const std::string onde = "\"" + i.text.toStdString() + "\"";
                const double margem = legendas.at(i.text) ? 0.0 : 0.5;
                EXPECT_GE(i.left(), borda + margem - 0.001) << onde << " at the band's left edge";
                if (k == 0)
                    continue;
                const RecordedItem& antes = itens[k - 1];
                const double vao = i.left() - antes.right();
                // the columns' gutter, 0.8 mm
                EXPECT_GE(vao, 0.79) << onde << " runs into \"" << antes.text.toStdString() << "\"";
                // Where a caption has words of its own, about one word space to the next reads
                // as one caption ("Valor ICMS ICMS a Estornar"); a caption that ends in a colon
                // introduces the next.
                const bool palavras = i.text.trimmed().contains(QLatin1Char(' ')) ||
                                      antes.text.trimmed().contains(QLatin1Char(' '));
                if (palavras && !antes.text.endsWith(QLatin1Char(':'))) {
                    const double espaco = std::max(espacoDePalavra(i), espacoDePalavra(antes));
                    EXPECT_GE(vao, 1.5 * espaco)
                        << onde << " reads as one caption with \"" << antes.text.toStdString()
                        << "\": " << vao << " mm apart, a word space is " << espaco << " mm";
                }
            }
        }
        r->endRun();
    }
}

} // namespace
