// The four printed layouts on in-memory rows, read back from real PDFs with pdftotext.
#include "platform/db/Database.h"
#include "platform/report/RowSource.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "tests/support/PgTestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::report;

namespace {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes the run to PDF; keeps a copy in ESTORNO_SAMPLE_DIR when set (to look at).
QString imprimir(Report& r, const QTemporaryDir& dir)
{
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

const char* const kMeses[] = {"JANEIRO  ", "FEVEREIRO", "MARÇO    ", "ABRIL    ", "MAIO     ", "JUNHO    ",
                              "JULHO    ", "AGOSTO   ", "SETEMBRO ", "OUTUBRO  ", "NOVEMBRO ", "DEZEMBRO "};

class Layouts : public ::testing::Test {
protected:
    PgTestDatabase pg;
    plat::db::Database db;
    QTemporaryDir dir;
    void SetUp() override
    {
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.attach(pg.handle());
    }
    void preparar(Report& r, const QStringList& campos, std::vector<QVariantList> linhas)
    {
        r.pipeline().setSource(std::make_unique<MemoryRowSource>(campos, std::move(linhas)));
        r.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        Report* raw = &r;
        r.beforePrint = [raw] {
            Estorno::preencherCabecalho(*raw, QStringLiteral(" 01 - INDÚSTRIA DEMO"), QStringLiteral("2026"),
                                        QStringLiteral("<Todos>"));
        };
    }
};

TEST_F(Layouts, SinteticoConsumoProprio)
{
    auto r = Estorno::criarRB_RelatorioSintetico();
    std::vector<QVariantList> linhas;
    for (int m = 0; m < 12; ++m)
        linhas.push_back({QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(kMeses[m]),
                          QStringLiteral("1234.56"), QStringLiteral("9876.5"), QStringLiteral("1000"),
                          QStringLiteral("0"), QStringLiteral("1000"), m == 0 ? QStringLiteral("0") : QStringLiteral("12.5"),
                          m == 0 ? QStringLiteral("0") : QStringLiteral("-125")});
    preparar(*r,
             {"MES", "MES_EXTENSO", "CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR",
              "ICMS_ESTORNAR"},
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
