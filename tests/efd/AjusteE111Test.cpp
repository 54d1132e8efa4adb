// The month's E111 line of the EFD: the exact text of the line, rounding half a cent up,
// the code table's checks, the cases that give no line, and the value against the figure
// the synthetic report prints for the month (demo data and random data).
#include "reports/estorno/AjusteE111.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/querysource/QueryRowSource.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "tests/support/PgTestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Estorno::AjusteE111;
using plat::report::Decimal;

namespace {

// Takes the number as text, so 2.675 reaches valorEfd as exactly that decimal; a double literal
// would already have lost the half cent the rounding cases depend on.
Decimal dec(const char* texto) {
    return Decimal::parse(QString::fromLatin1(texto));
}

// Each test gets a fresh fixture, and so its own PgTestDatabase. Estorno::ajusteE111DoMes takes no
// connection and impresso's Query asks for one by name, so the attached db has to be in place
// before a test calls either of them; the constructor sees to that.
class E111 : public ::testing::Test {
protected:
    // Declared before db, so it is destroyed after it: the connection is closed and released while
    // the owner of its handle still exists.
    PgTestDatabase pg;
    plat::db::Database db;

    E111() {
        // The same name that impresso gives to its Query; change both together.
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.attach(pg.handle());
    }
    ~E111() override { db.close(); }

    // Failing SQL must surface as an exception here: the tests of the table's checks wrap this
    // call in EXPECT_ANY_THROW. It is const so that the const helpers below can use it.
    void admin(const QString& sql) const { pg.execAdmin(sql); }
    // FIXTURES_DIR has to be a string literal macro, since it is joined to "/" by the
    // preprocessor. A file that cannot be opened throws, which ends the test at once instead of
    // letting it run on without its data.
    void carregar(const char* arquivo) const {
        QFile f(QStringLiteral(FIXTURES_DIR "/") + QString::fromLatin1(arquivo));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(std::string("cannot read ") + arquivo);
        admin(QString::fromUtf8(f.readAll()));
    }
    // Codes for both kinds of every company, and the right to see them.
    void configurarTodas() const {
        // The rows are built by selecting from brexo_fis.empresa, so the companies must be loaded
        // first. The unnest gives two rows for a company, with different codes (MG010001 for
        // CONSUMO, MG010002 for CREDITO) so that a test can tell which kind was read. ON CONFLICT
        // DO NOTHING allows a second call on the same database, as the random data test makes for
        // its second seed.
        admin(QStringLiteral(
            "INSERT INTO brexo.usuario_empresa SELECT 'brexo_app', codigo_empresa "
            "  FROM brexo_fis.empresa ON CONFLICT DO NOTHING;"
            "INSERT INTO brexo_fis.estorno_ajuste_apuracao (codigo_empresa, tipo, cod_aj_apur, "
            "       descr_compl_aj) "
            "SELECT codigo_empresa, t, CASE t WHEN 'CONSUMO' THEN 'MG010001' ELSE 'MG010002' END, "
            "       'Estorno ' || t FROM brexo_fis.empresa, unnest(ARRAY['CONSUMO', 'CREDITO']) t "
            "ON CONFLICT DO NOTHING"));
    }

    // What the synthetic report prints for one month under "ICMS a Estornar" (own
    // consumption) or "Estorno" (credit reversal), read from its PDF: the month's total,
    // which sums the month's rows exactly and rounds last, as each printed figure does.
    QString impresso(int empresa, const QString& mes, bool estornoCredito) const {
        plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
        // The flag picks one of two report definitions, and the definition supplies both the SQL
        // and the layout, so the figures come from the report's own query and not from the code
        // that computes the E111.
        const Estorno::Relatorio& sintetico = Estorno::relatorio(
            Estorno::Forma::Sintetico,
            estornoCredito ? Estorno::Tipo::EstornoCredito : Estorno::Tipo::ConsumoProprio);
        q.setSql(Estorno::linhasConsulta(sintetico.consulta));
        Estorno::vincularParametros(q, empresa, 2026, mes);
        q.open();
        auto layout = sintetico.criarLayout();
        // The source keeps the address of q, so q must stay open until printToPdf returns. It is
        // declared before the layout and is therefore destroyed after it.
        layout->pipeline().setSource(std::make_unique<plat::querysource::QueryRowSource>(&q));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
        layout->printToPdf(pdf);
        QProcess p;
        // Needs pdftotext on the PATH. The -layout option keeps a row's columns on one text line,
        // which the TOTAL pattern below relies on, and the final "-" sends the text to standard
        // output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        // MultilineOption makes ^ and $ match at line breaks; without it the pattern could match
        // only at the start of the whole text. The first TOTAL line found is the one used.
        static const QRegularExpression total(QStringLiteral("^TOTAL +(.*)$"),
                                              QRegularExpression::MultilineOption);
        // Brazilian figures, with dots for thousands and a comma before two decimals, such as
        // -1.234,56. Matches are collected from left to right, so a position in the list is a
        // column of the total line.
        static const QRegularExpression numero(QStringLiteral("-?[0-9.]+,[0-9]{2}"));
        QStringList numeros;
        for (auto it = numero.globalMatch(total.match(texto).captured(1)); it.hasNext();)
            numeros << it.next().captured();
        // Totals: six in the own-consumption layout (the reversal last), nine in the credit
        // one (the reversal before the appropriated credit).
        if (numeros.size() != (estornoCredito ? 9 : 6))
            return QStringLiteral("<no total line: %1>").arg(texto);
        // Indexes count from zero: 5 is the sixth of six figures, 7 the eighth of nine. The size
        // check above keeps both in range, and a layout that gains or loses a total must change
        // the count and the index together.
        return numeros[estornoCredito ? 7 : 5];
    }

    // For every month: a positive printed figure is the line's value (without the
    // thousands dots); any other gives no line.
    void conferirComORelatorio(const QList<int>& empresas, const std::string& dados) const {
        // Count the two outcomes, so that the end of the method can tell a real comparison from a
        // run in which the months all went the same way.
        int linhas = 0, semLinha = 0;
        for (int empresa : empresas)
            for (bool credito : {false, true})
                for (int m = 1; m <= 12; ++m) {
                    // Two digits with a leading zero, "03" for March: ajusteE111DoMes rejects "3".
                    const QString mes = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
                    const std::string onde = dados + ", company " + std::to_string(empresa) +
                                             (credito ? " credit" : " own consumption") +
                                             " month " + mes.toStdString();
                    // Not const, because the comparison below strips the dots from it in place.
                    QString figura = impresso(empresa, mes, credito);
                    // Positive means no leading minus and at least one digit other than zero:
                    // "0,01" qualifies, while "0,00" and "-5,00" do not. The test is made on the
                    // rounded text, so 0.004 counts as zero here just as it must for the line.
                    const bool positivo =
                        !figura.startsWith(u'-') &&
                        figura.contains(QRegularExpression(QStringLiteral("[1-9]")));
                    // Both a line and an ESemEstorno are legitimate answers, and each branch
                    // checks that the report agrees. An exception of another kind, such as a
                    // missing code, leaves the loops and fails the test.
                    try {
                        const AjusteE111 a = Estorno::ajusteE111DoMes(empresa, 2026, mes, credito);
                        EXPECT_TRUE(positivo) << onde << ": a line although the report prints "
                                              << figura.toStdString();
                        // The report's 1.234.567,89 has to equal the file's 1234567,89, so the
                        // comparison is made on text, to the cent, with no tolerance.
                        EXPECT_EQ(Estorno::valorEfd(a.valor).toStdString(),
                                  figura.remove(u'.').toStdString())
                            << onde;
                        ++linhas;
                    } catch (const Estorno::ESemEstorno&) {
                        EXPECT_FALSE(positivo) << onde << ": no line although the report prints "
                                               << figura.toStdString();
                        ++semLinha;
                    }
                }
        // both outcomes occur, or the comparison proves little
        EXPECT_GE(linhas, 3) << dados;
        EXPECT_GT(semLinha, 0) << dados;
    }
};

// The comparison is byte for byte: the pipes at both ends, the CRLF, one Latin-1 byte for an
// accented letter, and two decimals without thousands dots, so 100 gives 100,00 and 0.5 gives
// 0,50. Some literals are cut after an escape because \xe9 followed by "dito" would take the d as
// a further hex digit.
TEST(E111Linha, GoldenLines) {
    const struct {
        AjusteE111 ajuste;
        QByteArray linha;
    } casos[] = {
        {{"SP010001", "Estorno de crédito - consumo próprio 03/2026", dec("20405.43")},
         "|E111|SP010001|Estorno de cr\xe9"
         "dito - consumo pr\xf3prio 03/2026|20405,43|\r\n"},
        {{"RJ019999", "Estorno 12/2025", dec("100")}, "|E111|RJ019999|Estorno 12/2025|100,00|\r\n"},
        {{"DF010000", "A", dec("0.5")}, "|E111|DF010000|A|0,50|\r\n"},
        {{"TO010010", "Saídas beneficiadas", dec("1234567.89")},
         "|E111|TO010010|Sa\xed"
         "das beneficiadas|1234567,89|\r\n"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Estorno::linhaE111(c.ajuste), c.linha) << c.linha.toStdString();

    // What the file cannot carry is refused, never written half-way.
    const AjusteE111 ruins[] = {
        {"SP010001", "a | b", dec("1")},
        {"SP010001", "linha\r\nquebrada", dec("1")},
        {"SP010001", "travessão — fora do ISO-8859-1", dec("1")},
        {"SP020001", "outros créditos", dec("1")},
    };
    // Each entry has a single fault. A pipe would add a field, a line break would end the record
    // early, the long dash has no byte in ISO-8859-1, and SP020001 has a 2 where the accepted
    // codes have a 1 as their fourth character.
    for (const AjusteE111& r : ruins)
        EXPECT_THROW(Estorno::linhaE111(r), Estorno::EAjusteNaoConfigurado)
            << r.descricao.toStdString();
}

// Ties go away from zero, so 5.005 gives 5,01 and -0.005 gives -0,01. The pair 0.004999999 and
// 0.005 pins the threshold between no cent and one. The large value must carry through all its
// digits; near that size neighbouring doubles are about 0.016 apart, so arithmetic on doubles
// could not hold its half cent.
TEST(E111Linha, RoundsHalfACentUpOnTheExactValue) {
    const struct {
        const char* exato;
        const char* efd;
    } casos[] = {
        {"5.005", "5,01"},
        {"2.675", "2,68"}, // 2.675 as a double is 2.67499...
        {"1.995", "2,00"},
        {"0.004999999", "0,00"},
        {"0.005", "0,01"},
        {"33.333333333333333333", "33,33"},
        {"20405.43", "20405,43"},
        {"99999999999999.995", "100000000000000,00"},
        {"7", "7,00"},
        {"-0.005", "-0,01"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Estorno::valorEfd(dec(c.exato)).toStdString(), c.efd) << c.exato;
}

TEST(E111Linha, CodeShape) {
    // The accepted shape is eight characters: a state's abbreviation in capitals, then 01, then
    // four digits.
    for (const char* bom : {"SP010001", "RJ019999", "DF010000", "AC010123"})
        EXPECT_TRUE(Estorno::codigoAjusteEstornoValido(QString::fromLatin1(bom))) << bom;
    // These break the shape one way at a time: an unknown state, 02 or 11 in place of 01, seven
    // and nine characters, lower case, a letter or a space among the digits, and an empty text.
    for (const char* ruim : {"XX010001", "SP020001", "SP110001", "SP00001", "SP0100012", "sp010001",
                             "SP01000A", "SP01 001", ""})
        EXPECT_FALSE(Estorno::codigoAjusteEstornoValido(QString::fromLatin1(ruim))) << ruim;
}

// Company 1 (with 2 in its CNPJ group) on small fixtures: a month per case.
TEST_F(E111, ValueRoundingAndMonthsWithoutALine) {
    // Has to come before configurarTodas, which copies its rows from the company table: with no
    // companies there it would insert neither codes nor rights.
    carregar("cadastro.sql");
    configurarTodas();
    // teste.saida: id, company, issue, exit, order category (10 billing, 20 own consumption,
    // 30 return), material, state, value, base, ICMS; teste.entrada: id, company, issue,
    // entry, entry category (50 booked), material, value, base, ICMS.
    admin(QStringLiteral(R"(
-- January: credit 10.01 at factor 1/2 is 5.005
SELECT teste.entrada(101, 1, '2026-01-05', '2026-01-05', 50, 300, 100, 100, 10.01);
SELECT teste.saida(1, 1, '2026-01-06', '2026-01-06', 20, 100, 'SP', 60, 60, 10.8);
SELECT teste.saida(2, 1, '2026-01-06', '2026-01-06', 10, 100, 'SP', 120, 120, 21.6);
-- February: 5.35 at 1/2 is 2.675; billing of company 2 counts in the group
SELECT teste.entrada(102, 1, '2026-02-05', '2026-02-05', 50, 300, 100, 100, 5.35);
SELECT teste.saida(3, 1, '2026-02-06', '2026-02-06', 20, 100, 'SP', 50, 50, 9);
SELECT teste.saida(4, 2, '2026-02-06', '2026-02-06', 10, 100, 'SP', 100, 100, 18);
-- March: 10 at 0.0005 is 0.005, the smallest line
SELECT teste.entrada(103, 1, '2026-03-05', '2026-03-05', 50, 300, 100, 100, 10);
SELECT teste.saida(5, 1, '2026-03-06', '2026-03-06', 20, 100, 'SP', 0.05, 0.05, 0.01);
SELECT teste.saida(6, 1, '2026-03-06', '2026-03-06', 10, 100, 'SP', 100, 100, 18);
-- April: 10 at 0.0004 is 0.004, which rounds to nothing
SELECT teste.entrada(104, 1, '2026-04-05', '2026-04-05', 50, 300, 100, 100, 10);
SELECT teste.saida(7, 1, '2026-04-06', '2026-04-06', 20, 100, 'SP', 0.04, 0.04, 0.01);
SELECT teste.saida(8, 1, '2026-04-06', '2026-04-06', 10, 100, 'SP', 100, 100, 18);
-- May: returns above the booked credit, so the reversal is negative
SELECT teste.entrada(105, 1, '2026-05-05', '2026-05-05', 50, 300, 100, 100, 10);
SELECT teste.saida(9, 1, '2026-05-06', '2026-05-06', 30, 300, 'SP', 200, 200, 36);
SELECT teste.saida(10, 1, '2026-05-06', '2026-05-06', 20, 100, 'SP', 50, 50, 9);
SELECT teste.saida(11, 1, '2026-05-06', '2026-05-06', 10, 100, 'SP', 100, 100, 18);
-- July: 100 at 1/3; August: a large credit at factor 1
SELECT teste.entrada(107, 1, '2026-07-05', '2026-07-05', 50, 300, 100, 100, 100);
SELECT teste.saida(12, 1, '2026-07-06', '2026-07-06', 20, 100, 'SP', 1, 1, 0.18);
SELECT teste.saida(13, 1, '2026-07-06', '2026-07-06', 10, 100, 'SP', 3, 3, 0.54);
SELECT teste.entrada(108, 1, '2026-08-05', '2026-08-05', 50, 300, 9000000, 9000000, 1234567.89);
SELECT teste.saida(14, 1, '2026-08-06', '2026-08-06', 20, 100, 'SP', 50, 50, 9);
SELECT teste.saida(15, 1, '2026-08-06', '2026-08-06', 10, 100, 'SP', 50, 50, 9);
-- Credit reversal as the apportionment run stored it: March 100.10 of company 1 and 0.05
-- of company 2; April negative; May nothing stored
INSERT INTO brexo_fis.memoria_calc_imposto_estornar (codigo_empresa, ano, mes, estorno)
VALUES (1, 2026, '03', 100.10), (2, 2026, '03', 0.05), (3, 2026, '03', 999), (1, 2026, '04', -5);
)"));
    // The own-consumption figure is the booked ICMS times the own-consumption exits divided by the
    // billing. January: 10.01 x 60/120 = 5.005, so 5,01. July: 100 x 1/3 gives 33,33. June has no
    // movement at all and must be refused as zero. May's return carries 36 of ICMS against 10
    // booked. For the credit reversal, March sums the group, 100.10 + 0.05 = 100,15, and the 999
    // of company 3 stays out.
    const struct {
        bool credito;
        const char* mes;
        const char* valor; // null: no line
        const char* motivo;
    } casos[] = {
        {false, "01", "5,01", nullptr},     {false, "02", "2,68", nullptr},
        {false, "03", "0,01", nullptr},     {false, "04", nullptr, "zero"},
        {false, "05", nullptr, "negativo"}, {false, "06", nullptr, "zero"},
        {false, "07", "33,33", nullptr},    {false, "08", "1234567,89", nullptr},
        {true, "03", "100,15", nullptr},    {true, "04", nullptr, "negativo"},
        {true, "05", nullptr, "zero"},
    };
    for (const auto& c : casos) {
        const std::string onde = std::string(c.credito ? "credit " : "own consumption ") + c.mes;
        try {
            const AjusteE111 a =
                Estorno::ajusteE111DoMes(1, 2026, QString::fromLatin1(c.mes), c.credito);
            // The placeholder matters when no line was expected: a std::string must not be
            // compared with a null pointer, and a line that appears anyway then fails with a
            // readable message.
            EXPECT_EQ(Estorno::valorEfd(a.valor).toStdString(), c.valor ? c.valor : "<no line>")
                << onde;
            EXPECT_EQ(a.codigo, QString::fromLatin1(c.credito ? "MG010002" : "MG010001")) << onde;
            // The table holds the text without a period, for example "Estorno CONSUMO", and the
            // month and year are added to it, giving "Estorno CONSUMO 01/2026".
            EXPECT_EQ(a.descricao, QStringLiteral("Estorno %1 %2/2026")
                                       .arg(QString::fromLatin1(c.credito ? "CREDITO" : "CONSUMO"),
                                            QString::fromLatin1(c.mes)))
                << onde;
        } catch (const Estorno::ESemEstorno& e) {
            // Reaching this with a value expected is a failure. For the other cases the message
            // must also hold the expected reason, so a negative month is not reported as a zero
            // one.
            EXPECT_EQ(c.valor, nullptr) << onde << ": " << e.message().toStdString();
            if (c.motivo) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.motivo)))
                    << onde << ": " << e.message().toStdString();
            }
        }
    }
    // The month is one of twelve: the EFD is monthly.
    for (const char* mes : {"00", "13", "3", ""})
        EXPECT_THROW(Estorno::ajusteE111DoMes(1, 2026, QString::fromLatin1(mes), false),
                     plat::Exception)
            << mes;
}

// The steps build on one another's rows: company 3 starts without a code, then has one for CREDITO
// alone, then bad ones for CONSUMO and finally a good one. Moving a step changes what the later
// ones find.
TEST_F(E111, CodesComeOnlyFromTheTableAndAreChecked) {
    carregar("cadastro.sql");
    // Company 6 is left without the right on purpose, so that it can be asked for below and give
    // the same EEmpresaInvalida as company 99. Company 3 gets enough movement for a positive
    // January, so a missing line there can be blamed on its code.
    admin(QStringLiteral(
        "INSERT INTO brexo.usuario_empresa SELECT 'brexo_app', codigo_empresa "
        "FROM brexo_fis.empresa WHERE codigo_empresa <> 6;"
        "SELECT teste.entrada(101, 3, '2026-01-05', '2026-01-05', 50, 300, 100, 100, 10);"
        "SELECT teste.saida(1, 3, '2026-01-06', '2026-01-06', 20, 100, 'SP', 60, 60, 10.8);"
        "SELECT teste.saida(2, 3, '2026-01-06', '2026-01-06', 10, 100, 'SP', 120, 120, 21.6);"));
    // Turns an exception into its message. When nothing is thrown the result is "<no error>",
    // which holds none of the texts looked for, so the checks on it fail.
    auto mensagem = [](auto&& f) -> QString {
        try {
            f();
        } catch (const plat::Exception& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    // No code configured: a message naming company and kind, never a guessed code.
    const QString semCodigo = mensagem([] { Estorno::ajusteE111DoMes(3, 2026, "01", false); });
    EXPECT_TRUE(semCodigo.contains(QStringLiteral("empresa 3"))) << semCodigo.toStdString();
    EXPECT_TRUE(semCodigo.contains(QStringLiteral("Estornos Consumo Próprio")))
        << semCodigo.toStdString();
    EXPECT_THROW(Estorno::ajusteE111DoMes(3, 2026, "01", false), Estorno::EAjusteNaoConfigurado);
    // A code for the other kind is no code for this one.
    admin(QStringLiteral("INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
                         "(3, 'CREDITO', 'SP010002', 'Estorno saídas', NULL)"));
    EXPECT_THROW(Estorno::ajusteE111DoMes(3, 2026, "01", false), Estorno::EAjusteNaoConfigurado);
    // Companies that do not exist or that the user may not see.
    EXPECT_THROW(Estorno::ajusteE111DoMes(99, 2026, "01", false), Estorno::EEmpresaInvalida);
    EXPECT_THROW(Estorno::ajusteE111DoMes(6, 2026, "01", false), Estorno::EEmpresaInvalida);

    // The table takes only credit-reversal codes and descriptions a line can carry.
    const char* codigosRuins[] = {"XX010001", "SP020001", "SP00001", "sp010001", "SP01000A"};
    // Company 3 has no CONSUMO row at this point, so a refusal cannot come from a duplicate key.
    for (const char* codigo : codigosRuins)
        EXPECT_ANY_THROW(
            admin(QStringLiteral("INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
                                 "(3, 'CONSUMO', '%1', 'Estorno', NULL)")
                      .arg(QString::fromLatin1(codigo))))
            << codigo;
    // The line break is written as the two characters \n inside an E'' literal, which PostgreSQL
    // turns back into a real line break before the check sees it.
    for (const char* descricao : {"a | b", "", "  ", "linha\nquebrada"})
        EXPECT_ANY_THROW(
            admin(QStringLiteral("INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
                                 "(3, 'CONSUMO', 'SP010001', E'%1', NULL)")
                      .arg(QString::fromLatin1(descricao).replace(u'\n', QStringLiteral("\\n")))))
            << descricao;
    EXPECT_ANY_THROW(admin(QStringLiteral("INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
                                          "(3, 'OUTRO', 'SP010001', 'Estorno', NULL)")));

    // The tool checks again what a table without its checks would let through.
    admin(QStringLiteral("ALTER TABLE brexo_fis.estorno_ajuste_apuracao "
                         "DROP CONSTRAINT estorno_ajuste_apuracao_codigo_check, "
                         "DROP CONSTRAINT estorno_ajuste_apuracao_descricao_check"));
    const struct {
        const char* codigo;
        const char* descricao;
    } ruins[] = {{"SP020001", "Outros créditos"},
                 {"XX010001", "Estorno"},
                 {"SP010001", "a | b"},
                 {"SP010001", "travessão — fora do ISO-8859-1"}};
    for (const auto& r : ruins) {
        // The DELETE leaves one CONSUMO row at a time, so the message read next belongs to the
        // entry being tried. The description is decoded as UTF-8 because the long dash must arrive
        // in the table intact.
        admin(QStringLiteral("DELETE FROM brexo_fis.estorno_ajuste_apuracao WHERE tipo = 'CONSUMO';"
                             "INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
                             "(3, 'CONSUMO', '%1', '%2', NULL)")
                  .arg(QString::fromLatin1(r.codigo), QString::fromUtf8(r.descricao)));
        // Called twice for an entry: mensagem catches the base class and loses the exact type,
        // which the EXPECT_THROW below then checks.
        const QString m = mensagem([] { Estorno::ajusteE111DoMes(3, 2026, "01", false); });
        EXPECT_TRUE(m.contains(QStringLiteral("empresa 3"))) << r.codigo << " " << m.toStdString();
        EXPECT_THROW(Estorno::ajusteE111DoMes(3, 2026, "01", false), Estorno::EAjusteNaoConfigurado)
            << r.codigo << " " << r.descricao;
    }
    // With a good code the same month gives its line (credit 10 at factor 1/2).
    admin(QStringLiteral("DELETE FROM brexo_fis.estorno_ajuste_apuracao WHERE tipo = 'CONSUMO';"
                         "INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
                         "(3, 'CONSUMO', 'PR010007', 'Estorno de crédito', NULL)"));
    EXPECT_EQ(Estorno::linhaE111(Estorno::ajusteE111DoMes(3, 2026, "01", false)),
              QByteArray("|E111|PR010007|Estorno de cr\xe9"
                         "dito 01/2026|5,00|\r\n"));
}

TEST_F(E111, ValueIsWhatTheSyntheticReportPrintsOnTheDemoData) {
    // Generates the data first, because configurarTodas gives codes and rights to the companies it
    // finds. Four companies, two kinds and twelve months then make 96 printed reports to compare.
    admin(QStringLiteral("CALL brexo_demo.gerar(600)"));
    configurarTodas();
    // 1 shares its CNPJ with 2; 4 has an empty CNPJ; 125 never had an apportionment run
    conferirComORelatorio({1, 3, 4, 125}, "demo data");
}

TEST_F(E111, ValueIsWhatTheSyntheticReportPrintsOnRandomData) {
    carregar("aleatorio.sql");
    for (int semente : {1, 7}) {
        // The seed is put together as text, so 1 becomes 0.1 and 7 becomes 0.7. The second round
        // generates again in the same database, where the codes of the first may still stand.
        admin(QStringLiteral("SELECT teste.gerar_aleatorio(0.%1, 600)").arg(semente));
        configurarTodas();
        // 1 and 2 share a CNPJ, as 3 and 7 do; 4 has an empty one
        conferirComORelatorio({1, 3, 4}, "random data, seed 0." + std::to_string(semente));
    }
}

} // namespace
