// The credit reversal on benefited outflows: the stored figures (synthetic), the figures
// derived from the classified lines (analytic), and the host's average.
#include "tests/reports_sql/ConsultasTeste.h"

#include "platform/db/DbError.h"

namespace {

// Two sources feed these tests: the synthetic computation reads the figures stored in
// memoria_calc_imposto_estornar, the analytic one works from classified lines added with
// teste.classificada. Storing rows in one does not fill the other, so each test prepares the
// source it asks about.
class EstornoCredito : public ConsultasTeste {
protected:
    void SetUp() override { carregar(QStringLiteral("cadastro.sql")); }

    // The averages come from teste.media when a row is there, else they are the amount.
    void mediasControladas() const {
        // The replacement must keep the argument types of the host's function. PostgreSQL would
        // take a different list as a second function beside the first, and the report would go on
        // calling the host's own.
        admin(QStringLiteral(
            "CREATE OR REPLACE FUNCTION brexo_fis.media_creditos_proporcional("
            "p_codigo_empresa numeric, p_ano numeric, p_mes text, p_valor numeric, p_tipo text) "
            "RETURNS numeric LANGUAGE sql STABLE AS 'SELECT teste.media_controlada($1, $2, $3, $4, "
            "$5)'"));
    }
    // Sets the average that the replaced function returns for one company, year, month and type:
    // "B" reaches MEDIA_SAIDAS and "R" reaches MEDIA_SEM_RETORNO. It has an effect on the report
    // only after mediasControladas.
    void media(double empresa, double ano, const char* mes, const char* tipo,
               const char* valor) const {
        // The last value goes into the statement without quotes, so "0.25" is a number and "NULL"
        // a real null. That null average is different from having no row, which makes the average
        // the amount itself.
        admin(QStringLiteral("INSERT INTO teste.media VALUES (%1, %2, '%3', '%4', %5)")
                  .arg(empresa)
                  .arg(ano)
                  .arg(QString::fromLatin1(mes), QString::fromLatin1(tipo),
                       QString::fromLatin1(valor)));
    }
};

// Stored figures are added up per company and month and shown as they are, without working the
// factor out again. The chosen company gets a zero row for a month it has nothing stored for; the
// others of its group appear just where they have stored rows.
TEST_F(EstornoCredito, SyntheticSumsTheStoredRowsOfTheGroupAndShowsZerosForTheChosenCompany) {
    // The rows of 2025 and of companies 3 and 4 carry large, easily told figures: if the year or
    // the CNPJ group were not respected, they would show up in company 1's sums.
    admin(QStringLiteral(R"(
INSERT INTO brexo_fis.memoria_calc_imposto_estornar
       (codigo_empresa, ano, mes, saidas_beneficiadas, media_saidas_beneficiadas, saidas_sem_retorno,
        media_saidas_sem_retorno, escriturado, devolucao, credito, fator, estorno, credito_apropriado)
VALUES (1, 2026, '03', 100, 90, 400, 380, 50, 10, 40, 23.684211, 9.47, 30.53),
       -- stored twice: added, the factor too
       (1, 2026, '03', 10, 9, 40, 38, 5, 1, 4, 23.684211, 0.95, 3.05),
       (2, 2026, '03', 200, 200, 800, 800, 70, 0, 70, 25, 17.50, 52.50),
       (2, 2026, '04', 300, 250, 900, 850, 80, 5, 75, 29.411765, 22.06, 52.94),
       (1, 2025, '03', 999, 999, 999, 999, 999, 999, 999, 99, 999, 999),
       (3, 2026, '03', 777, 777, 777, 777, 777, 777, 777, 77, 777, 777),
       (4, 2026, '03', 444, 444, 444, 444, 444, 444, 444, 44, 444, 444);
)"));
    // The sums of the two rows stored for March: 100 + 10 = 110, 380 + 38 = 418, 9.47 + 0.95 =
    // 10.42. The factor is added like the rest, 2 x 23.684211 = 47.368422, although 99 over 418
    // would again be about 23.68.
    const std::map<QString, QString> marcoEmpresa1 = {{"CODIGO_EMPRESA", "1"},
                                                      {"MES", "03"},
                                                      {"ANO", "2026"},
                                                      {"MES_EXTENSO", "MARÇO    "},
                                                      {"SAIDA_BENEFICIADAS", "110"},
                                                      {"MEDIA_SAIDAS", "99"},
                                                      {"SAIDA_SEM_RETORNO", "440"},
                                                      {"MEDIA_SEM_RETORNO", "418"},
                                                      {"ESCRITURADO", "55"},
                                                      {"DEVOLUCAO", "11"},
                                                      {"CREDITO", "44"},
                                                      {"FATOR", "47.368422"},
                                                      {"ESTORNO", "10.42"},
                                                      {"CREDITO_APROPRIADO", "33.58"}};
    const std::map<QString, QString> zeros = {{"SAIDA_BENEFICIADAS", "0"},
                                              {"MEDIA_SAIDAS", "0"},
                                              {"SAIDA_SEM_RETORNO", "0"},
                                              {"MEDIA_SEM_RETORNO", "0"},
                                              {"ESCRITURADO", "0"},
                                              {"DEVOLUCAO", "0"},
                                              {"CREDITO", "0"},
                                              {"FATOR", "0"},
                                              {"ESTORNO", "0"},
                                              {"CREDITO_APROPRIADO", "0"}};

    // The list names every row expected, so company 1's whole year has fourteen: its twelve months
    // and the two stored for company 2. Asking for company 2 in April gives one row, since company
    // 1 has nothing stored there and is not the chosen one.
    struct Caso {
        double empresa;
        QString mes;
        QStringList linhas; // company/month of every row, in order
    } casos[] = {
        // company 2 shares the CNPJ: its stored months appear, its missing ones do not
        {1,
         "00",
         {"1/01", "1/02", "1/03", "2/03", "1/04", "2/04", "1/05", "1/06", "1/07", "1/08", "1/09",
          "1/10", "1/11", "1/12"}},
        {1, "03", {"1/03", "2/03"}},
        {2, "04", {"2/04"}},
        {2, "03", {"1/03", "2/03"}},
        {3, "03", {"3/03"}},
        {4, "03", {"4/03"}}, // empty CNPJ: its stored row is not found, its zero row is there
        {99, "03", {"99/03"}},
    };
    for (const Caso& caso : casos) {
        const std::string contexto =
            "company " + std::to_string(int(caso.empresa)) + " month " + caso.mes.toStdString();
        const Tabela t = executar(kSinteticoCredito, caso.empresa, caso.mes);
        QStringList obtidas;
        for (int i = 0; i < t.linhas.size(); ++i)
            obtidas << t.valor(i, "CODIGO_EMPRESA") + '/' + t.valor(i, "MES");
        // rows of different companies in one month may come in any order
        QStringList a = obtidas, b = caso.linhas;
        // Both lists are sorted as text, which compares them without regard to order but still
        // notices a row too many or too few. The order by month is checked on its own in the loop
        // below.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a.join(", ").toStdString(), b.join(", ").toStdString()) << contexto;
        for (int i = 0; i < t.linhas.size(); ++i) {
            // Zero rows must carry the year asked for as well, though no stored row supplies it.
            EXPECT_EQ(t.valor(i, "ANO"), QStringLiteral("2026")) << contexto;
            if (i > 0) {
                // Months may repeat from one row to the next but not go back. MES has two digits,
                // so comparing it as text gives the order of the calendar.
                EXPECT_LE(t.valor(i - 1, "MES"), t.valor(i, "MES")) << contexto;
            }
            // Rows are told apart by company and month. Those of company 2 are checked for their
            // presence alone; what is neither stored in March for 1 or 3 nor company 2's must be
            // zeros, company 4's row included, so its stored 444 would be noticed.
            if (obtidas[i] == QLatin1String("1/03"))
                esperarLinha(t, i, marcoEmpresa1, contexto);
            else if (obtidas[i] == QLatin1String("3/03"))
                esperarLinha(t, i, {{"SAIDA_BENEFICIADAS", "777"}, {"FATOR", "77"}}, contexto);
            else if (obtidas[i] != QLatin1String("2/03") && obtidas[i] != QLatin1String("2/04"))
                esperarLinha(t, i, zeros, contexto + " " + obtidas[i].toStdString());
        }
    }
}

// A month of company 1: booked credit, returns, benefited outflows 500 and outflows without
// return 4000, all stored for March and entered on 10 March.
TEST_F(EstornoCredito, FactorAndReversalFromTheAverages) {
    mediasControladas();
    // For the averages a null pointer and the text "NULL" are different cases: the first stores no
    // row and leaves 500 or 4000 as the average, the second stores an average that is null.
    // Amounts are texts so that they reach the server as exact decimals.
    struct Caso {
        const char* nome;
        const char* escriturado;
        const char* devolucao;
        const char* mediaB; // null pointer: no row, the average is the amount itself
        const char* mediaR;
        std::map<QString, QString> esperado;
    } casos[] = {
        {"averages are the month's sums; half a cent rounds up",
         "100.04",
         "0",
         nullptr,
         nullptr,
         {{"MEDIA_SAIDAS", "500"},
          {"MEDIA_SEM_RETORNO", "4000"},
          {"FATOR", "12.5"},
          {"ICMS_ESTORNAR", "12.51"},
          {"CREDITO_APROPRIADO", "87.53"}}},
        {"negative credit rounds away from zero",
         "0",
         "100.04",
         "1",
         "8",
         {{"CREDITO", "-100.04"},
          {"FATOR", "12.5"},
          {"ICMS_ESTORNAR", "-12.51"},
          {"CREDITO_APROPRIADO", "-87.53"}}},
        {"factor exactly 0 reverses the whole credit",
         "100.04",
         "0",
         "0",
         "8",
         {{"FATOR", "0"}, {"ICMS_ESTORNAR", "100.04"}, {"CREDITO_APROPRIADO", "0"}}},
        {"second average 0 divides by 1",
         "100.04",
         "0",
         "0.25",
         "0",
         {{"FATOR", "25"}, {"ICMS_ESTORNAR", "25.01"}, {"CREDITO_APROPRIADO", "75.03"}}},
        {"second average negative divides by 1",
         "100.04",
         "0",
         "0.25",
         "-3",
         {{"MEDIA_SEM_RETORNO", "-3"}, {"FATOR", "25"}, {"ICMS_ESTORNAR", "25.01"}}},
        {"second average null divides by 1",
         "100.04",
         "0",
         "0.25",
         "NULL",
         {{"MEDIA_SEM_RETORNO", "NULL"}, {"FATOR", "25"}, {"ICMS_ESTORNAR", "25.01"}}},
        {"first average null: no factor, nothing to reverse",
         "100.04",
         "0",
         "NULL",
         "8",
         {{"MEDIA_SAIDAS", "NULL"},
          {"CREDITO", "100.04"},
          {"FATOR", "NULL"},
          {"ICMS_ESTORNAR", "NULL"},
          {"CREDITO_APROPRIADO", "NULL"}}},
        {"averages rounded to three decimals",
         "100.04",
         "0",
         "1.23456",
         "2.0004",
         {{"MEDIA_SAIDAS", "1.235"},
          {"MEDIA_SEM_RETORNO", "2"},
          {"FATOR", "61.75"},
          {"ICMS_ESTORNAR", "61.77"},
          {"CREDITO_APROPRIADO", "38.27"}}},
        {"factor above one",
         "100.04",
         "0",
         "3",
         "2",
         {{"FATOR", "150"}, {"ICMS_ESTORNAR", "150.06"}, {"CREDITO_APROPRIADO", "-50.02"}}},
    };
    // Worked through for the first case: 500 / 4000 gives factor 12.5, and 12.5% of 100.04 is
    // 12.505, rounded to 12.51, leaving 87.53. With averages rounded first, 1.23456 and 2.0004
    // become 1.235 and 2, so the factor is 61.75, the reversal 61.77 and the rest 38.27. A factor
    // of 0 does not mean a reversal of 0: the whole 100.04 is reversed.
    for (const Caso& caso : casos) {
        // The cases store the same document ids and averages for the same company and month, so
        // each needs the data without those of the case before.
        carregar(QStringLiteral("cadastro.sql"));
        // Comes after the load, so that the controlled averages are in force on the data just
        // loaded, and before the query that asks for them.
        mediasControladas();
        // One line of each kind, 0 to 3: booked credit, returns, benefited outflows, outflows
        // without return. The last two amounts are fixed, so the cases differ in the credit and in
        // the averages alone.
        admin(
            QStringLiteral(
                "SELECT teste.classificada(1, 2026, '03', 0, 1, '2026-03-10', '2026-03-10', %1);"
                "SELECT teste.classificada(1, 2026, '03', 1, 2, '2026-03-10', '2026-03-10', %2);"
                "SELECT teste.classificada(1, 2026, '03', 2, 3, '2026-03-10', '2026-03-10', 500);"
                "SELECT teste.classificada(1, 2026, '03', 3, 4, '2026-03-10', '2026-03-10', 4000);")
                .arg(QString::fromLatin1(caso.escriturado), QString::fromLatin1(caso.devolucao)));
        // No row may be stored for a null pointer: its absence is what makes the average fall back
        // on the month's amount.
        if (caso.mediaB)
            media(1, 2026, "03", "B", caso.mediaB);
        if (caso.mediaR)
            media(1, 2026, "03", "R", caso.mediaR);
        const Tabela t = executar(kAnaliticoCredito, 1, QStringLiteral("03"));
        ASSERT_EQ(t.linhas.size(), 4) << caso.nome;
        for (int i = 0; i < 4; ++i) {
            // The figures of the month stand on each of its lines, whatever the kind, so the same
            // expectation holds for the four rows.
            esperarLinha(t, i, caso.esperado, caso.nome);
            // The sums must stay as stored even where an average is null, zero or negative: the
            // averages change the factor and what follows from it, not the amounts shown beside
            // them.
            esperarLinha(t, i, {{"SAIDA_BENEFICIADAS", "500"}, {"SAIDA_SEM_RETORNO", "4000"}},
                         caso.nome);
        }
    }
}

// Three dates play different parts here: the entry or exit date decides whether a line is
// selected, the stored month gives MES and the group of its figures, and the issue date gives the
// month's name.
TEST_F(EstornoCredito, LinesAreMergedListedByStoredMonthAndNamedByIssueMonth) {
    admin(QStringLiteral(R"(
-- two rows that agree in every shown column become one line
SELECT teste.classificada(1, 2026, '03', 0, 10, '2026-03-05', '2026-03-05', 10);
SELECT teste.classificada(1, 2026, '03', 0, 10, '2026-03-05', '2026-03-05', 20);
-- the same with no ICMS rate is a line of its own, showing the rate as 0
SELECT teste.classificada(1, 2026, '03', 0, 10, '2026-03-05', '2026-03-05', 5);
UPDATE brexo_fis.estorno_cred_prop_sai_benef SET aliquota_icms = NULL WHERE escriturado = 5;
-- issued in February, entered and stored in March: named FEVEREIRO, first in March
SELECT teste.classificada(1, 2026, '03', 3, 11, '2026-02-27', '2026-03-02', 300);
-- stored in February, entered in March: listed under its stored month
SELECT teste.classificada(1, 2026, '02', 2, 12, '2026-02-26', '2026-03-03', 40);
-- a kind the report does not know: no text, but its amounts count
SELECT teste.classificada(1, 2026, '03', 7, 13, '2026-03-06', '2026-03-06', 0);
UPDATE brexo_fis.estorno_cred_prop_sai_benef SET devolucao = 4 WHERE tipo = 7;
-- in the last second of the last day it is in March; at midnight of 1 April in April
SELECT teste.classificada(1, 2026, '03', 3, 14, '2026-03-31', '2026-03-31 23:59:59', 100);
SELECT teste.classificada(1, 2026, '03', 3, 15, '2026-03-31', '2026-04-01 00:00:00', 100000);
-- the CNPJ sibling counts, another company does not
SELECT teste.classificada(2, 2026, '03', 2, 16, '2026-03-07', '2026-03-07', 60);
SELECT teste.classificada(3, 2026, '03', 2, 17, '2026-03-07', '2026-03-07', 90000);
)"));
    // Asked for March, the result includes document 12, stored for February but dated 3 March, and
    // leaves out document 15, stored for March but dated 1 April. Its 100000 must not reach
    // March's sums either.
    const Tabela t = executar(kAnaliticoCredito, 1, QStringLiteral("03"));
    // the two lines of document 10 tie on every sort key
    QStringList obtidas;
    // The month's name is trimmed of its padding to keep the expected text readable.
    for (int i = 0; i < t.linhas.size(); ++i)
        obtidas << QStringList{t.valor(i, "MES"), t.valor(i, "MES_EXTENSO").trimmed(),
                               t.valor(i, "ORDER_TIPO"), t.valor(i, "ID_NOTA_FISCAL")}
                       .join(' ');
    // Shows the order of the keys: stored month, then month of issue, then kind. Document 11, of
    // kind 3 but issued in February, comes before the lines of kind 0 issued in March; document
    // 13, issued on the 6th, follows document 14 of the 31st because its kind is 7.
    EXPECT_EQ(obtidas.join(", ").toStdString(),
              "02 FEVEREIRO 2 12, 03 FEVEREIRO 3 11, 03 MARÇO 0 10, 03 MARÇO 0 10, 03 MARÇO 2 16, "
              "03 MARÇO 3 14, 03 MARÇO 7 13");
    // Finds a line by document and accounting value, as the document alone does not tell the two
    // lines of document 10 apart (30 and 5). Gives -1 when there is none.
    const auto linha = [&](const char* id, const char* valor) {
        for (int i = 0; i < t.linhas.size(); ++i)
            if (t.valor(i, "ID_NOTA_FISCAL") == QLatin1String(id) &&
                numeroCanonico(t.valor(i, "VALOR_CONTABIL")) == QLatin1String(valor))
                return i;
        return -1;
    };
    // The amounts of the two equal rows are added, 10 + 20 = 30 and ICMS 5.4, which is 18% of 30.
    // The rate is one of the columns that had to agree, so it stays 18 and is not added.
    esperarLinha(t, linha("10", "30"),
                 {{"TIPO", "ICMS - INSUMOS Escriturado"},
                  {"VALOR_ICMS_ESTORNAR", "30"},
                  {"ALIQUOTA_ICMS", "18"},
                  {"VALOR_ICMS", "5.4"},
                  {"BASE_CALCULO_ICMS", "30"}},
                 "merged line");
    // The missing rate is shown as 0 but kept this row from merging: with the others the line
    // would have read 35.
    esperarLinha(t, linha("10", "5"), {{"ALIQUOTA_ICMS", "0"}, {"VALOR_ICMS_ESTORNAR", "5"}},
                 "line without a rate");
    // The 4 comes from the returns column that the UPDATE filled, as the line itself was stored
    // with 0. It also enters March's credit, 35 - 4 = 31, although the kind has no text.
    esperarLinha(t, linha("13", "0"), {{"TIPO", "NULL"}, {"VALOR_ICMS_ESTORNAR", "4"}},
                 "unknown kind");
    // February's figures come from its one selected line. The rows from index 1 on belong to
    // March, where 60 / 400 gives factor 15, and 15% of the credit of 31 is 4.65, leaving 26.35.
    esperarLinha(t, linha("12", "40"),
                 {{"TIPO", "FATURAMENTO - Saídas Beneficiadas"},
                  {"SAIDA_BENEFICIADAS", "40"},
                  {"SAIDA_SEM_RETORNO", "0"},
                  {"ESCRITURADO", "0"},
                  {"DEVOLUCAO", "0"}},
                 "stored in February");
    // March: benefited 60 (company 2), without return 300 + 100, booked 35, returned 4
    for (int i = 1; i < t.linhas.size(); ++i)
        esperarLinha(t, i,
                     {{"SAIDA_BENEFICIADAS", "60"},
                      {"SAIDA_SEM_RETORNO", "400"},
                      {"ESCRITURADO", "35"},
                      {"DEVOLUCAO", "4"},
                      {"CREDITO", "31"},
                      {"FATOR", "15"},
                      {"ICMS_ESTORNAR", "4.65"},
                      {"CREDITO_APROPRIADO", "26.35"}},
                     "March");

    // Company 4 has no classified line here, and the analytic computation makes no zero row for
    // the company asked for.
    EXPECT_EQ(executar(kAnaliticoCredito, 4, QStringLiteral("03")).linhas.size(), 0);
    // The line left out of March is found in April by its date, a midnight that belongs to the new
    // day, though it is stored under month 03.
    const Tabela abril = executar(kAnaliticoCredito, 1, QStringLiteral("04"));
    ASSERT_EQ(abril.linhas.size(), 1);
    EXPECT_EQ(abril.valor(0, "ID_NOTA_FISCAL"), QStringLiteral("15"));
}

// Outflow sums are per stored year and month, credit sums per stored month of any year, and
// the average is asked with the line's own company.
TEST_F(EstornoCredito, PartitionsOfTheMonthFigures) {
    // With the controlled function an average can be given to company 2 alone, which shows whose
    // code the query passes to it.
    mediasControladas();
    admin(QStringLiteral(R"(
SELECT teste.classificada(1, 2026, '03', 2, 1, '2026-03-02', '2026-03-02', 100);
SELECT teste.classificada(1, 2026, '03', 3, 2, '2026-03-02', '2026-03-02', 400);
SELECT teste.classificada(1, 2026, '03', 0, 3, '2026-03-02', '2026-03-02', 50);
SELECT teste.classificada(1, 2025, '03', 2, 4, '2026-03-02', '2026-03-02', 30);
SELECT teste.classificada(1, 2025, '03', 3, 5, '2026-03-02', '2026-03-02', 60);
SELECT teste.classificada(1, 2025, '03', 0, 6, '2026-03-02', '2026-03-02', 7);
SELECT teste.classificada(2, 2026, '03', 0, 7, '2026-03-02', '2026-03-02', 3);
)"));
    // Just the first average is set. Company 2's second one stays the amount, 400, so its line has
    // factor 200 / 400 = 50 beside the 25 of company 1's lines in the same month.
    media(2, 2026, "03", "B", "200"); // company 2's own average
    const Tabela t = executar(kAnaliticoCredito, 1, QStringLiteral("03"));
    ASSERT_EQ(t.linhas.size(), 7);
    for (int i = 0; i < t.linhas.size(); ++i) {
        const QString id = t.valor(i, "ID_NOTA_FISCAL");
        // The documents stored for 2025, numbers 4 to 6.
        const bool de2025 =
            id == QLatin1String("4") || id == QLatin1String("5") || id == QLatin1String("6");
        const bool empresa2 = id == QLatin1String("7");
        // The credit is 50 + 7 + 3 = 60 on every line, both years together, while outflows stay
        // apart: 100 / 400 gives 25 and a reversal of 15 for company 1 in 2026, 30 / 60 gives 50
        // and a reversal of 30 for 2025. Lines of one month can thus show different factors.
        esperarLinha(t, i,
                     {{"SAIDA_BENEFICIADAS", de2025 ? "30" : "100"},
                      {"SAIDA_SEM_RETORNO", de2025 ? "60" : "400"},
                      {"MEDIA_SAIDAS", empresa2 ? "200"
                                       : de2025 ? "30"
                                                : "100"},
                      {"ESCRITURADO", "60"},
                      {"CREDITO", "60"},
                      {"FATOR", empresa2 ? "50"
                                : de2025 ? "50"
                                         : "25"},
                      {"ICMS_ESTORNAR", empresa2 || de2025 ? "30" : "15"}},
                     "line " + id.toStdString());
    }
}

// The host's register may list a company twice; its stored rows and lines still count once.
TEST_F(EstornoCredito, CompanyOfTheGroupListedTwiceCountsOnce) {
    // The key has to go before company 2 can be entered a second time. IF EXISTS lets the
    // statement pass on a host table that has no such key, and CASCADE removes the foreign keys
    // that depend on it.
    admin(QStringLiteral(R"(
ALTER TABLE brexo_fis.empresa DROP CONSTRAINT IF EXISTS empresa_pkey CASCADE;
INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social, cgc)
VALUES (2, 'Alfa Distribuição Ltda.', '11.111.111/0001-11');
INSERT INTO brexo_fis.memoria_calc_imposto_estornar
       (codigo_empresa, ano, mes, saidas_beneficiadas, escriturado, credito)
VALUES (2, 2026, '03', 100, 50, 40);
SELECT teste.classificada(2, 2026, '03', 0, 1, '2026-03-02', '2026-03-02', 50);
)"));
    const Tabela sintetico = executar(kSinteticoCredito, 1, QStringLiteral("03"));
    ASSERT_EQ(sintetico.linhas.size(), 2); // company 1's zeros and company 2's stored row
    // Counted for each register row, these figures would be doubled: 200, 100 and 80.
    esperarLinha(sintetico, sintetico.linhasCom("CODIGO_EMPRESA", "2").value(0, -1),
                 {{"SAIDA_BENEFICIADAS", "100"}, {"ESCRITURADO", "50"}, {"CREDITO", "40"}},
                 "stored row");
    const Tabela analitico = executar(kAnaliticoCredito, 1, QStringLiteral("03"));
    ASSERT_EQ(analitico.linhas.size(), 1);
    // Both the line's own amount and the month's sums stay at 50, so the second register row
    // neither adds to the merged amount nor repeats the line.
    esperarLinha(analitico, 0,
                 {{"VALOR_ICMS_ESTORNAR", "50"}, {"ESCRITURADO", "50"}, {"CREDITO", "50"}},
                 "classified line");
    // the chosen company listed twice is refused, as the rule's one-row look-up of its CNPJ
    EXPECT_THROW(executar(kSinteticoCredito, 2, QStringLiteral("03")), plat::db::EDatabaseError);
}

// Merged lines of one document and product description tie on every key of the report's
// order; the other columns shown order them (here the product code), never a host's row id.
TEST_F(EstornoCredito, LinesThatTieOnTheReportsKeysComeInTheOrderOfTheirOtherColumns) {
    // Product codes run from 4 down to 1 as the amounts rise from 100 to 400. Neither the order of
    // storing nor the order of the amounts gives the expected result, so the test passes on the
    // product code alone.
    admin(QStringLiteral(R"(
INSERT INTO brexo_fis.estorno_cred_prop_sai_benef
       (codigo_empresa, ano, mes, tipo, id_nota_fiscal, documento, especie, serie, data_emissao,
        data_saida_entrada, codigo_produto, descricao, valor_contabil, escriturado)
SELECT 1, 2026, '03', 0, 70, 70, 'NFE', '1', '2026-03-02', '2026-03-02', 5 - i, 'Biscoito',
       100 * i, 10 * i
  FROM generate_series(1, 4) i
 ORDER BY i;
)"));
    const Tabela t = executar(kAnaliticoCredito, 1, QStringLiteral("03"));
    QStringList valores;
    for (int i = 0; i < t.linhas.size(); ++i)
        valores << numeroCanonico(t.valor(i, "VALOR_CONTABIL"));
    // Codes 1, 2, 3, 4 belong to the amounts 400, 300, 200, 100.
    EXPECT_EQ(valores.join(' ').toStdString(), "400 300 200 100");
}

TEST_F(EstornoCredito, ErrorOfTheHostFunctionFailsTheQuery) {
    // The classified line is needed as well: the average is asked for a line's month, so without
    // lines the failing function might never be called. The dollar quotes let the message keep its
    // single quotes.
    admin(QStringLiteral(
        "CREATE OR REPLACE FUNCTION brexo_fis.media_creditos_proporcional("
        "p_codigo_empresa numeric, p_ano numeric, p_mes text, p_valor numeric, p_tipo text) "
        "RETURNS numeric LANGUAGE plpgsql STABLE AS "
        "$$BEGIN RAISE EXCEPTION 'Apuração de março não encontrada'; END$$;"
        "SELECT teste.classificada(1, 2026, '03', 0, 1, '2026-03-02', '2026-03-02', 50);"));
    // Written as try and catch because the text of the error is checked, not just its type.
    try {
        executar(kAnaliticoCredito, 1, QStringLiteral("00"));
        // Reached when the query succeeds; without it a swallowed error would let the test pass.
        FAIL() << "expected the host's error";
    } catch (const plat::db::EDatabaseError& e) {
        // The host's message has to arrive within the error's text with its accents intact,
        // whatever the server or driver puts around it.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Apuração de março não encontrada")))
            << e.message().toStdString();
    }
}

// The host's average: the month's amount with the amounts stored for the company in the
// eleven months before (two rows of a month count as one month), null for a null amount.
TEST_F(EstornoCredito, HostAverageOverTheStoredMonths) {
    // Runs against the host's own function, so mediasControladas must not be called here. The row
    // of March 2026 with 7000 and company 2's row are there to be ignored when March is asked for
    // company 1.
    admin(QStringLiteral(R"(
INSERT INTO brexo_fis.memoria_calc_imposto_estornar (codigo_empresa, ano, mes, saidas_beneficiadas, saidas_sem_retorno)
VALUES (1, 2026, '01', 100, 50), (1, 2026, '02', 150, NULL), (1, 2026, '02', 50, NULL),
       (1, 2025, '12', 300, NULL), (1, 2025, '04', 500, NULL), (1, 2025, '03', 1000, 1000),
       (1, 2026, '03', 7000, 7000), (2, 2026, '01', 900, 900);
)"));
    // The call's arguments are written out as SQL. For March 2026 the eleven months before reach
    // back to April 2025, so the 1000 of March 2025 stays out; for January 2026 they reach back to
    // February 2025 and the 1000 counts. The two rows of February 2026 make one month of 200,
    // hence a division by 5 and not by 6.
    struct Caso {
        const char* chamada;
        const char* media;
    } casos[] = {
        {"1, 2026, '03', 400, 'B'", "300"}, // (400 + 100 + 200 + 300 + 500) / 5
        {"1, 2026, '03', 400, 'R'", "225"}, // (400 + 50) / 2; null months do not count
        {"1, 2026, '03', NULL, 'B'", "NULL"},
        {"9, 2026, '03', 400, 'B'", "400"},  // nothing stored: the amount itself
        {"1, 2026, '01', 10, 'B'", "452.5"}, // (10 + 300 + 500 + 1000) / 4, across the year
    };
    for (const Caso& caso : casos) {
        // Rounded to six places so that an average that does not divide evenly could still be
        // written as a short expected text.
        const QVariant v =
            pg.scalar(QStringLiteral("SELECT round(brexo_fis.media_creditos_proporcional(%1), 6)")
                          .arg(QString::fromLatin1(caso.chamada)));
        // A null result is turned into the word used by the table of cases, which keeps it
        // distinct from an average of 0.
        EXPECT_EQ(numeroCanonico(v.isNull() ? QStringLiteral("NULL") : v.toString()), caso.media)
            << caso.chamada;
    }
    // A type other than "B" or "R" must raise an error rather than return null, which the report
    // would show as a month without a factor.
    EXPECT_THROW(pg.scalar(QStringLiteral(
                     "SELECT brexo_fis.media_creditos_proporcional(1, 2026, '03', 1, 'X')")),
                 std::runtime_error);
}

} // namespace
