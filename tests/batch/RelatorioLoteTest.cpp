// The batch tool as a user runs it: arguments, exit codes, CSV and PDF output.
#include "tests/support/PgTestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Resultado {
    int codigo;
    QString saida;
    QString erro;
};

class RelatorioLote : public ::testing::Test {
protected:
    static inline PgTestDatabase* pg = nullptr;
    QTemporaryDir dir;

    static void SetUpTestSuite()
    {
        pg = new PgTestDatabase;
        pg->execAdmin(QStringLiteral("CALL brexo_demo.gerar(600)"));
    }
    static void TearDownTestSuite()
    {
        delete pg;
        pg = nullptr;
    }
    Resultado rodar(const QStringList& args, const QString& servidor = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ESTORNO_SERVER_NAME"), servidor.isNull() ? pg->serverName() : servidor);
        env.insert(QStringLiteral("ESTORNO_USER_NAME"), QStringLiteral("brexo_app"));
        env.insert(QStringLiteral("ESTORNO_CONFIG"), dir.filePath(QStringLiteral("none.ini")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNO_BATCH_PATH), args);
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString arquivo(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }
};

TEST_F(RelatorioLote, HelpAndBadArguments)
{
    const Resultado ajuda = rodar({QStringLiteral("--help")});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_TRUE(ajuda.saida.contains(QStringLiteral("--empresa")));

    const QStringList base{"--empresa", "1", "--ano", "2026", "--tipo", "consumo", "--forma", "sintetico"};
    const QList<QStringList> ruins{
        {"--ano", "2026", "--tipo", "consumo", "--forma", "sintetico", "--csv", "x.csv"},
        QStringList{base} << "--mes" << "13" << "--csv" << "x.csv",
        QStringList{base} << "--mes" << "ab" << "--csv" << "x.csv",
        {"--empresa", "x", "--ano", "2026", "--tipo", "consumo", "--forma", "sintetico", "--csv", "x.csv"},
        {"--empresa", "1", "--ano", "2026", "--tipo", "outro", "--forma", "sintetico", "--csv", "x.csv"},
        QStringList{base},                                          // no output
        QStringList{base} << "--csv" << "a.csv" << "--pdf" << "b.pdf", // two outputs
        QStringList{base} << "--nada",
    };
    for (const QStringList& args : ruins) {
        const Resultado r = rodar(args);
        EXPECT_EQ(r.codigo, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.erro.isEmpty()) << args.join(' ').toStdString();
    }
}

TEST_F(RelatorioLote, CsvHasTheColumnsInOrderAndExactNumbers)
{
    const Resultado r = rodar({"--empresa", "1", "--ano", "2026", "--mes", "03", "--tipo", "consumo", "--forma",
                               "sintetico", "--csv", arquivo("s.csv")});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    QFile f(arquivo("s.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0], QStringLiteral("MES,MES_EXTENSO,CONSUMO_PROPRIO,FATURAMENTO,ESCRITURADO,DEVOLUCAO,CREDITO,"
                                        "FATOR,ICMS_ESTORNAR"));
    const QStringList campos = linhas[1].split(QLatin1Char(','));
    ASSERT_EQ(campos.size(), 9);
    EXPECT_EQ(campos[0], QStringLiteral("03"));
    EXPECT_EQ(campos[1], QStringLiteral("MARÇO    "));
    for (int i = 2; i < 9; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$")).match(campos[i]).hasMatch())
            << campos[i].toStdString();

    const Resultado a = rodar({"--empresa", "1", "--ano", "2026", "--mes", "03", "--tipo", "consumo", "--forma",
                               "analitico", "--csv", arquivo("a.csv")});
    ASSERT_EQ(a.codigo, 0) << a.erro.toStdString();
    QFile fa(arquivo("a.csv"));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(fa.readAll());
    // Dates as YYYY-MM-DD HH:MM:SS.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(",2026-0[23]-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},")).match(texto).hasMatch());
}

TEST_F(RelatorioLote, PdfThroughTheLayoutWithItsHeader)
{
    const Resultado r = rodar({"--empresa", "1", "--ano", "2026", "--tipo", "credito", "--forma", "sintetico",
                               "--pdf", arquivo("c.pdf")});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo("c.pdf"), QStringLiteral("-")});
    p.waitForFinished();
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético")));
    EXPECT_TRUE(texto.contains(QStringLiteral(" 01 - ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<Todos>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("DEZEMBRO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL")));
}

TEST_F(RelatorioLote, NoDataAndDatabaseErrorsExitNonZero)
{
    const Resultado vazio = rodar({"--empresa", "4", "--ano", "2026", "--tipo", "consumo", "--forma", "analitico",
                                   "--pdf", arquivo("v.pdf")});
    EXPECT_EQ(vazio.codigo, 3);
    EXPECT_FALSE(QFile::exists(arquivo("v.pdf")));
    const Resultado banco = rodar({"--empresa", "1", "--ano", "2026", "--tipo", "consumo", "--forma", "sintetico",
                                   "--csv", arquivo("e.csv")},
                                  QStringLiteral("host=/nonexistent port=1 dbname=nada"));
    EXPECT_EQ(banco.codigo, 1);
    EXPECT_TRUE(banco.erro.contains(QStringLiteral("database error"))) << banco.erro.toStdString();
}

} // namespace
