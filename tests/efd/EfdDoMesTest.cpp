// The EFD commands over the real database (demo data): the E111 value of each kind is the
// synthetic figure to the cent, the E113 parts follow the analytic report's documents and
// add up to it, documents the file lacks are listed with their value, the exit codes, the
// check of a file, and the month close's step that finds a group's file in a folder.
#include "tools/estorno-relatorio/efd/EfdDoMes.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "reports/estorno/AjusteE111.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "tests/efd/EfdDoDemo.h"
#include "tests/efd/MontadorEfd.h"
#include "tests/support/PgTestDatabase.h"
#include "tools/estorno-relatorio/efd/AjusteEfd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Estorno::Efd;

namespace {

// A file that can't be opened reads as "<missing>", which the tests compare against to prove that
// no output was written; an empty file would give an empty text instead.
QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. The QFile closes at
// the end of the scope, so the content is on disk before the command under test opens it.
void gravar(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

// Joined into one text so that comparing with "" shows every problem, with its line, when the
// check fails.
std::string problemas(const std::vector<Problema>& ps) {
    std::string t;
    for (const Problema& p : ps)
        t += p.comLinha().toStdString() + "\n";
    return t;
}

// "1234,56" gives 1234 * 100 + 56 = 123456, and "7" gives 700 because the absent second part
// counts as 0. The value must be non-negative, with two decimals and no thousands separator:
// "12,5" would come out as 1205.
qint64 centavosDe(const QByteArray& valor) {
    const QList<QByteArray> v = valor.split(',');
    return v[0].toLongLong() * 100 + v.value(1).toLongLong();
}

// What a call printed, and its exit status.
struct Saida {
    int codigo;
    std::string out, err;
};
// Runs f, whose int result becomes the exit status, with both streams redirected. GoogleTest
// allows one capture per stream at a time, so calls must not be nested.
template <typename F> Saida capturar(F f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int codigo = f();
    std::fflush(stdout);
    std::fflush(stderr);
    Saida s{codigo, {}, {}};
    s.out = testing::internal::GetCapturedStdout();
    s.err = testing::internal::GetCapturedStderr();
    return s;
}

class EfdDoMes : public ::testing::Test {
protected:
    // Declared before db so that it is destroyed after it: db works on a handle that belongs to
    // pg.
    PgTestDatabase pg;
    plat::db::Database db;
    QTemporaryDir dir;

    EfdDoMes() {
        // pesos opens its query under this same name, so the two must change together.
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.attach(pg.handle());
        // GoogleTest builds a new fixture for each test, so the demo data is generated before
        // every test body.
        pg.execAdmin(QStringLiteral("CALL brexo_demo.gerar(600)"));
    }
    ~EfdDoMes() override { db.close(); }

    QString arquivo(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }

    // The May file of company 1's group (a month of the demo data where both kinds have a
    // figure) as the ERP would write it.
    MontadorEfd montador(const QString& ondeDocumentos = QStringLiteral("TRUE")) const {
        return efdDoDemo(pg, QStringLiteral("11.222.333/0001-81"), QDate(2026, 5, 1),
                         ondeDocumentos);
    }

    // The month's figure of a kind as the synthetic report has it, rounded to the cent.
    static qint64 figura(bool credito) {
        const QString t = Estorno::valorEfd(Estorno::estornoDoMes(1, 2026, "05", credito));
        return centavosDe(t.toLatin1());
    }

    // Each booked incoming document's credit in the analytic report (the weight of its part).
    static std::map<QByteArray, double> pesos(bool credito) {
        plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
        Estorno::prepararConsulta(
            q,
            Estorno::relatorio(Estorno::Forma::Analitico, credito ? Estorno::Tipo::EstornoCredito
                                                                  : Estorno::Tipo::ConsumoProprio),
            1, 2026, QStringLiteral("05"));
        q.open();
        std::map<QByteArray, double> p;
        // Rows of the wanted group have ORDER_TIPO 0 for the credit reversal and 2 for own
        // consumption; others are skipped. A document that appears in several rows has its amounts
        // added up under one key.
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName(QStringLiteral("ORDER_TIPO")).asInteger() == (credito ? 0 : 2))
                p[q.fieldByName(QStringLiteral("DOCUMENTO")).asDecimalText().toLatin1()] +=
                    q.fieldByName(credito ? QStringLiteral("VALOR_ICMS_ESTORNAR")
                                          : QStringLiteral("VALOR_ICMS"))
                        .asFloat();
        return p;
    }
};

TEST_F(EfdDoMes, TheMonthsFiguresAndTheirDocumentsGoIntoTheFile) {
    const QString in = arquivo("efd.txt"), out = arquivo("efd-ajustada.txt");
    gravar(in, juntar(montador().linhas()));
    // The first option asks for the E113 records, the second lets documents absent from the file
    // be left out of them. With {true, false} a single absent document would make the command
    // fail.
    const Saida s = capturar([&] {
        return aplicarEfdDoMes(1, 2026, "05", in, out, {true, false});
    });
    ASSERT_EQ(s.codigo, 0) << s.err;
    EXPECT_EQ(problemas(verificarArquivo(out)), "");
    EXPECT_NE(s.out.find("E110 antes → depois"), std::string::npos) << s.out;

    // One E111 per kind, its value the synthetic figure; its E113 parts add up to it and
    // each is the document's share of the booked credit, to the cent.
    std::map<QByteArray, std::vector<std::pair<QByteArray, qint64>>> documentos;
    std::map<QByteArray, qint64> valores;
    QByteArray atual;
    // An E113 carries no adjustment code of its own, so it is booked under the last E111 seen;
    // this relies on file order. Records start with '|', which makes c[0] empty and puts the
    // record type in c[1].
    for (const QByteArray& x : linhasComFim(ler(out))) {
        const QList<QByteArray> c = x.trimmed().split('|');
        if (c[1] == "E111") {
            atual = c[2];
            valores[atual] = centavosDe(c[4]);
        } else if (c[1] == "E113") {
            documentos[atual].push_back({c[6], centavosDe(c[9])});
        }
    }
    // Pairs each adjustment code with the credito flag that figura and pesos take.
    const std::pair<QByteArray, bool> tipos[] = {{"SP019998", false}, {"SP019999", true}};
    for (const auto& [codigo, credito] : tipos) {
        const qint64 v = figura(credito);
        // A zero figure would make the checks below meaningless, so the demo month must have one
        // for both kinds.
        ASSERT_GT(v, 0) << codigo.toStdString();
        EXPECT_EQ(valores[codigo], v) << codigo.toStdString();
        const std::map<QByteArray, double> p = pesos(credito);
        // Documents with a zero or negative credit add nothing here, so shares are measured
        // against the positive credits alone.
        double total = 0;
        for (const auto& [doc, peso] : p)
            total += peso > 0 ? peso : 0;
        qint64 soma = 0;
        for (const auto& [doc, parte] : documentos[codigo]) {
            soma += parte;
            ASSERT_TRUE(p.count(doc)) << doc.toStdString();
            // Parts are whole cents that must still sum to v, so one may be up to a cent off its
            // exact share. With v = 100 and three equal weights the share is 33.33 and the parts
            // could be 33, 33 and 34. The 1e-6 absorbs floating-point error.
            EXPECT_LE(std::abs(double(parte) - double(v) * p.at(doc) / total), 1.0 + 1e-6)
                << codigo.toStdString() << " document " << doc.toStdString();
        }
        EXPECT_EQ(soma, v) << codigo.toStdString();
        // With one document its part would equal the whole figure, and the split would go
        // untested.
        EXPECT_GE(documentos[codigo].size(), 2u) << codigo.toStdString();
    }

    // Applied again, the file is the same; the check has nothing to say about it.
    const QString denovo = arquivo("efd-de-novo.txt");
    // The input is now the adjusted file, so records inserted by the first run must be replaced,
    // not added a second time.
    ASSERT_EQ(capturar([&] {
                  return aplicarEfdDoMes(1, 2026, "05", out, denovo, {true, false});
              }).codigo,
              0);
    EXPECT_EQ(ler(denovo), ler(out));
    const Saida v = capturar([&] { return verificarArquivoEfd(out); });
    EXPECT_EQ(v.codigo, 0);
    EXPECT_EQ(v.out + v.err, "");
}

TEST_F(EfdDoMes, DocumentsMissingFromTheFileAreListedWithTheirValue) {
    // The file lacks the group's entries of 10/05 onwards.
    const QString in = arquivo("efd.txt"), out = arquivo("efd-ajustada.txt");
    // The condition narrows the shared query text in efdDoDemo, so participants and products used
    // only by the dropped documents vanish too and the file stays consistent in itself.
    gravar(in, juntar(montador(QStringLiteral("n.data_entrada < '2026-05-10'")).linhas()));
    const Saida s = capturar([&] {
        return aplicarEfdDoMes(1, 2026, "05", in, out, {true, false});
    });
    EXPECT_EQ(s.codigo, 2) << s.err;
    // The refusal must come before the output is created, not leave a partial file behind.
    EXPECT_EQ(ler(out), "<missing>");
    EXPECT_NE(s.err.find("não estão no arquivo"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("total dos faltantes"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("nenhum C100 de entrada"), std::string::npos) << s.err;

    // Same input, but the second option accepts the gap: the command succeeds and reports the
    // omission on stdout instead of stderr.
    const Saida o = capturar([&] { return aplicarEfdDoMes(1, 2026, "05", in, out, {true, true}); });
    EXPECT_EQ(o.codigo, 0) << o.err;
    EXPECT_EQ(problemas(verificarArquivo(out)), "");
    EXPECT_NE(o.out.find("omitido do E113"), std::string::npos) << o.out;
    // Without E113 nothing is missing.
    EXPECT_EQ(capturar([&] { return aplicarEfdDoMes(1, 2026, "05", in, out, {}); }).codigo, 0);
}

TEST_F(EfdDoMes, ExitCodes) {
    // Gives company 125 a code, so its case gets past the "no code" refusal (exit 1, as company 3
    // shows) and reaches "nothing to reverse" (exit 3).
    pg.execAdmin(QStringLiteral("INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
                                "(125, 'CONSUMO', 'SP010001', 'Estorno', NULL)"));
    // Only the declared period changes; the documents are still May's. The refusal therefore has
    // to come from the opening's dates, which the expected message quotes.
    MontadorEfd fevereiro = montador();
    fevereiro.inicio = QDate(2026, 2, 1);
    fevereiro.fim = QDate(2026, 2, 28);
    // Its period matches the year and month its case asks for, so that the run isn't stopped by a
    // wrong period.
    MontadorEfd outro;
    outro.cnpj = "77888999000181";
    outro.inicio = QDate(2025, 3, 1);
    outro.fim = QDate(2025, 3, 31);
    outro.debitos = 100;
    std::vector<QByteArray> quebrado = montador().linhas();
    // Index 3 is the fourth line, hence "linha 4:" in the expected messages. The record lacks its
    // closing '|'.
    quebrado[3] = "|0150|sem fim";
    const struct {
        const char* nome;
        int empresa;
        int ano;
        const char* mes;
        QByteArray arquivo;
        int codigo;
        const char* mensagem;
    } casos[] = {
        {"a company that does not exist", 99, 2026, "05", juntar(montador().linhas()), 2, "99"},
        {"month 13", 1, 2026, "13", juntar(montador().linhas()), 2, "01 a 12"},
        {"February's file for May", 1, 2026, "05", juntar(fevereiro.linhas()), 2,
         "01/02/2026 a 28/02/2026"},
        {"a company without codes", 3, 2026, "05", juntar(montador().linhas()), 1,
         "não tem código de ajuste"},
        {"nothing to reverse", 125, 2025, "03", juntar(outro.linhas()), 3, "não há estorno"},
        {"an unsound file", 1, 2026, "05", juntar(quebrado), 2, "linha 4:"},
    };
    for (const auto& c : casos) {
        const QString in = arquivo("caso.txt"), out = arquivo("caso-saida.txt");
        gravar(in, c.arquivo);
        // The cases share one output name, so a file left by an earlier case would spoil the
        // "<missing>" check of the next.
        QFile::remove(out);
        const Saida s = capturar([&] {
            // No E113 is requested, so none of these outcomes can come from documents missing in
            // the file.
            return aplicarEfdDoMes(c.empresa, c.ano, QString::fromLatin1(c.mes), in, out, {});
        });
        EXPECT_EQ(s.codigo, c.codigo) << c.nome << ": " << s.err;
        EXPECT_NE(s.err.find(c.mensagem), std::string::npos) << c.nome << ": " << s.err;
        EXPECT_EQ(ler(out), "<missing>") << c.nome;
        EXPECT_EQ(ler(in), c.arquivo) << c.nome;
    }
    // The check alone: each problem with its line, exit 1.
    const QString q = arquivo("quebrado.txt");
    gravar(q, juntar(quebrado));
    const Saida v = capturar([&] { return verificarArquivoEfd(q); });
    // The check reports an unsound file with 1 and on stdout, while applying the same lines above
    // gives 2 and writes to stderr.
    EXPECT_EQ(v.codigo, 1);
    // rfind with position 0 matches only at the start, so this problem must be the first thing
    // printed.
    EXPECT_EQ(v.out.rfind("linha 4: não é um registro", 0), 0u) << v.out;
    EXPECT_EQ(capturar([&] { return verificarArquivoEfd(arquivo("nenhum.txt")); }).codigo, 1);
}

TEST_F(EfdDoMes, TheMonthCloseFindsTheGroupsFileByItsOpening) {
    QDir(dir.path()).mkpath(QStringLiteral("erp"));
    const QString erp = arquivo("erp");
    // Each decoy differs from the wanted file in one respect: this one has the right CNPJ and the
    // wrong period, the next the right period and the wrong CNPJ. Both come before c-maio.txt by
    // name, so taking the first file would fail.
    MontadorEfd fevereiro = montador();
    fevereiro.inicio = QDate(2026, 2, 1);
    fevereiro.fim = QDate(2026, 2, 28);
    MontadorEfd outroCnpj = montador();
    outroCnpj.cnpj = "44555666000181";
    const QByteArray maio = juntar(montador().linhas());
    gravar(erp + QStringLiteral("/a-fevereiro.txt"), juntar(fevereiro.linhas()));
    gravar(erp + QStringLiteral("/b-outro.txt"), juntar(outroCnpj.linhas()));
    gravar(erp + QStringLiteral("/c-maio.txt"), maio);
    gravar(erp + QStringLiteral("/leiame.txt"), "não é da EFD\n");
    // Kept outside erp: the adjusted file also opens as this group's May and would count as a
    // second candidate in a later search of the folder.
    const QString destino = arquivo("EFD-ajustada.txt");

    EfdDoGrupo g;
    capturar([&] {
        // The result is kept through the reference capture; saida is returned because capturar
        // needs an int, and the printed text is discarded.
        g = aplicarEfdDoGrupo(1, 2026, "05", erp, destino, {});
        return g.saida;
    });
    EXPECT_EQ(g.saida, 0) << g.observacao.toStdString();
    EXPECT_EQ(g.entrada, erp + QStringLiteral("/c-maio.txt"));
    EXPECT_FALSE(g.semArquivo);
    EXPECT_TRUE(g.observacao.startsWith(QStringLiteral("EFD aplicada")))
        << g.observacao.toStdString();
    EXPECT_EQ(problemas(verificarArquivo(destino)), "");
    EXPECT_EQ(ler(erp + QStringLiteral("/c-maio.txt")), maio);

    capturar([&] {
        // No file in the folder opens with April, which gives 3 with semArquivo set, so the caller
        // can tell an absent file from a failed one.
        g = aplicarEfdDoGrupo(1, 2026, "04", erp, arquivo("abril.txt"), {});
        return g.saida;
    });
    EXPECT_EQ(g.saida, 3);
    EXPECT_TRUE(g.semArquivo);
    EXPECT_EQ(ler(arquivo("abril.txt")), "<missing>");

    // Two files now fit May. Even with identical content neither is picked: the result is 2, the
    // note names the newcomer and nothing is written.
    gravar(erp + QStringLiteral("/d-maio-retificadora.txt"), maio);
    capturar([&] {
        g = aplicarEfdDoGrupo(1, 2026, "05", erp, arquivo("dois.txt"), {});
        return g.saida;
    });
    EXPECT_EQ(g.saida, 2);
    EXPECT_TRUE(g.observacao.contains(QStringLiteral("d-maio-retificadora.txt")));
    EXPECT_EQ(ler(arquivo("dois.txt")), "<missing>");
}

} // namespace
