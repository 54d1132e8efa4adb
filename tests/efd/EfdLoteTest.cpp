// The EFD commands of the batch tool as a user runs them on the demo database: --aplicar-efd
// writes the month's adjustments into the ERP's file, --verificar-efd checks a file, and every
// way they end has its exit code, with the input left as it was and nothing written on a
// refusal.
#include "tests/efd/EfdDoDemo.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/Programas.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as "<missing>", so a test can tell an output that was not
// written from one written empty.
QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncating keeps a shorter case from leaving the tail of a longer one before it. The ASSERT
// returns from this helper alone, so the calling test runs on after a failure. The file closes
// when f goes out of scope, which puts the bytes in place before the tool is started.
void gravar(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

// The demo database is made once and shared by the suite, so a row that one test adds stays for
// the tests that run after it. The directory is new for each test.
class EfdLote : public ::testing::Test {
protected:
    static inline PgTestDatabase* pg = nullptr;
    QTemporaryDir dir;

    static void SetUpTestSuite() {
        pg = new PgTestDatabase;
        pg->execAdmin(QStringLiteral("CALL brexo_demo.gerar(600)"));
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
    }

    // Each call starts the tool as a process of its own, which finds the test database through its
    // environment.
    Resultado rodar(const QStringList& args) {
        Execucao e;
        e.ambiente = pg->batchEnvironment(dir.path());
        return rodarPrograma(QStringLiteral(ESTORNO_BATCH_PATH), args, e);
    }
    QString arquivo(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }
    // `onde` is an SQL condition passed on to choose the documents that go into the file: TRUE
    // holds for all of them, a narrower one gives a file that lacks some.
    static QByteArray maio(const QString& onde = QStringLiteral("TRUE")) {
        return juntar(
            efdDoDemo(*pg, QStringLiteral("11.222.333/0001-81"), QDate(2026, 5, 1), onde).linhas());
    }
};

TEST_F(EfdLote, ApplyThenCheckTheFile) {
    const QString erp = arquivo("erp.txt"), saida = arquivo("ajustada.txt");
    const QByteArray original = maio();
    gravar(erp, original);

    // The ERP's file is sound; the year in two digits reads as everywhere.
    const Resultado antes = rodar({"--verificar-efd", erp});
    EXPECT_EQ(antes.codigo, 0) << antes.erro.toStdString();
    EXPECT_EQ(antes.saida + antes.erro, QString());

    const Resultado r = rodar({"--aplicar-efd", erp, "--saida-efd", saida, "--empresa", "1",
                               "--ano", "26", "--mes", "5", "--e113"});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("EFD de 05/2026 da empresa 1")))
        << r.saida.toStdString();
    EXPECT_EQ(ler(erp), original);
    const QByteArray ajustada = ler(saida);
    for (const char* reg : {"|E111|SP019998|", "|E111|SP019999|", "|E113|"})
        EXPECT_TRUE(ajustada.contains(reg)) << reg;

    // What --aplicar-efd writes has to pass --verificar-efd without a word, so the counters and
    // totals it touched are checked by the tool itself.
    const Resultado depois = rodar({"--verificar-efd", saida});
    EXPECT_EQ(depois.codigo, 0) << depois.saida.toStdString();
    EXPECT_EQ(depois.saida + depois.erro, QString());

    // Written to standard output (the file's own bytes, in ISO-8859-1) and over its input,
    // the result is the same file; what was done is said on standard error.
    QProcess padrao;
    // QProcess is driven directly here because the output must be compared as raw bytes, while
    // rodar hands it back as text.
    padrao.setProcessEnvironment(pg->batchEnvironment(dir.path()));
    padrao.start(QStringLiteral(ESTORNO_BATCH_PATH),
                 {"--aplicar-efd", erp, "--saida-efd", "-", "--empresa", "1", "--ano", "2026",
                  "--mes", "05", "--e113"});
    ASSERT_TRUE(padrao.waitForFinished(120000));
    EXPECT_EQ(padrao.exitCode(), 0);
    // Equality also shows that no message is mixed into the file, and that --ano 2026 --mes 05
    // gives the same result as --ano 26 --mes 5 above.
    EXPECT_EQ(padrao.readAllStandardOutput(), ajustada);
    EXPECT_TRUE(padrao.readAllStandardError().contains("E110 antes"));
    // This run comes last because it overwrites erp, which the runs above need in its original
    // state.
    ASSERT_EQ(rodar({"--aplicar-efd", erp, "--saida-efd", erp, "--empresa", "1", "--ano", "2026",
                     "--mes", "05", "--e113"})
                  .codigo,
              0);
    EXPECT_EQ(ler(erp), ajustada);
}

TEST_F(EfdLote, ExitCodes) {
    // Company 125 gets an adjustment code so that its case below can reach "nothing to reverse"
    // (exit 3) instead of ending for want of a code (exit 1), as company 3 does.
    pg->execAdmin(QStringLiteral("INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
                                 "(125, 'CONSUMO', 'SP010001', 'Estorno', NULL)"));
    MontadorEfd outro;
    outro.cnpj = "77888999000181";
    outro.inicio = QDate(2025, 3, 1);
    outro.fim = QDate(2025, 3, 31);
    outro.debitos = 100;
    std::vector<QByteArray> quebrado =
        efdDoDemo(*pg, QStringLiteral("11.222.333/0001-81"), QDate(2026, 5, 1)).linhas();
    // Index 3 is the file's fourth line, hence the "linha 4:" expected below. The text lacks the
    // closing bar that ends a register.
    quebrado[3] = "|0150|sem fim";
    const QStringList maio05{"--empresa", "1", "--ano", "2026", "--mes", "05"};
    const struct {
        const char* nome;
        QByteArray arquivo;
        QStringList args; // after --aplicar-efd IN --saida-efd OUT
        int codigo;
        // Text expected somewhere on standard error; an empty one matches whatever was said.
        const char* mensagem;
    } casos[] = {
        {"a sound file", maio(), maio05, 0, ""},
        {"April asked of May's file",
         maio(),
         {"--empresa", "1", "--ano", "2026", "--mes", "04"},
         2,
         "01/05/2026 a 31/05/2026"},
        {"a company without adjustment codes",
         maio(),
         {"--empresa", "3", "--ano", "2026", "--mes", "05"},
         1,
         "não tem código de ajuste"},
        {"a company that does not exist",
         maio(),
         {"--empresa", "99", "--ano", "2026", "--mes", "05"},
         2,
         "99"},
        {"an unsound file", juntar(quebrado), maio05, 2, "linha 4:"},
        {"documents missing from the file", maio(QStringLiteral("n.data_entrada < '2026-05-10'")),
         maio05 + QStringList{"--e113"}, 2, "não estão no arquivo"},
        {"nothing to reverse",
         juntar(outro.linhas()),
         {"--empresa", "125", "--ano", "2025", "--mes", "03"},
         3,
         "não há estorno"},
        {"a month of the whole year",
         maio(),
         {"--empresa", "1", "--ano", "2026", "--mes", "00"},
         2,
         "--aplicar-efd precisa de um mês de 01 a 12"},
    };
    for (const auto& c : casos) {
        const QString in = arquivo("caso.txt"), out = arquivo("caso-saida.txt");
        gravar(in, c.arquivo);
        // The sound file, which comes first, leaves an output behind; without this removal the
        // refusals after it would seem to have written one.
        QFile::remove(out);
        const Resultado r = rodar(QStringList{"--aplicar-efd", in, "--saida-efd", out} + c.args);
        EXPECT_EQ(r.codigo, c.codigo) << c.nome << ": " << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.mensagem)))
            << c.nome << ": " << r.erro.toStdString();
        EXPECT_EQ(ler(in), c.arquivo) << c.nome;
        // Every non-zero exit, 3 for nothing to reverse included, must leave no output file.
        if (c.codigo != 0) {
            EXPECT_EQ(ler(out), "<missing>") << c.nome;
        }
    }

    // The check alone: each problem on standard output with its line, exit 1.
    const QString q = arquivo("quebrado.txt");
    gravar(q, juntar(quebrado));
    const Resultado v = rodar({"--verificar-efd", q});
    // The same broken file that ends --aplicar-efd with 2 ends the check with 1: here finding
    // problems is the command's result.
    EXPECT_EQ(v.codigo, 1);
    EXPECT_TRUE(v.saida.startsWith(QStringLiteral("linha 4: não é um registro")))
        << v.saida.toStdString();
    const Resultado nenhum = rodar({"--verificar-efd", arquivo("nenhum.txt")});
    EXPECT_EQ(nenhum.codigo, 1);
    EXPECT_TRUE(nenhum.erro.contains(QStringLiteral("nenhum.txt"))) << nenhum.erro.toStdString();
    // --empresa does not go with the check, so the exit is 2 for the arguments and not the 1 that
    // this file's problems gave above.
    EXPECT_EQ(rodar({"--verificar-efd", q, "--empresa", "1"}).codigo, 2);
}

} // namespace
