// The own-consumption reversal, synthetic and analytic, on a small set of lines that shows
// where each line counts.
#include "tests/reports_sql/ConsultasTeste.h"

namespace {

// Company 1 and its CNPJ sibling 2 (line 12); company 3 and the companies without a CNPJ
// (4, 6) have lines of their own. Arguments of teste.saida: id, company, issue, exit,
// order category, material, state, accounting value, ICMS base, ICMS[, status]; of
// teste.entrada: id, company, issue, entry, entry category, material, value, base, ICMS.
const char* const kLinhas = R"(
-- January: a sale issued on the 31st that leaves on 1 February counts in January
SELECT teste.saida(1, 1, '2026-01-31', '2026-02-01', 10, 100, 'SP', 1000, 1000, 180);
-- February: a purchase return issued on 31 January that leaves on 1 February
SELECT teste.saida(2, 1, '2026-01-31', '2026-02-01', 30, 300, 'SP', 500, 500, 90);
-- March: a sale in the last second of the last day counts in March, one at midnight of
-- 1 April in April
SELECT teste.saida(3, 1, '2026-03-31 23:59:59', '2026-03-31 23:59:59', 10, 100, 'SP', 300, 300, 54);
SELECT teste.saida(4, 1, '2026-04-01 00:00:00', '2026-04-01', 10, 100, 'SP', 7000, 7000, 1260);
SELECT teste.saida(5, 1, '2026-03-10', '2026-03-10', 20, 100, 'SP', 60, 60, 10.8);
SELECT teste.saida(6, 1, '2026-03-11', '2026-03-11', 10, 100, 'SP', 111, 111, 19.98, 'C');
SELECT teste.saida(7, 1, '2026-03-11', '2026-03-11', 10, 100, 'SP', 222, 222, 39.96, 'G');
SELECT teste.saida(8, 1, '2026-03-11', '2026-03-11', 10, 100, 'SP', 333, 333, 59.94, NULL);
-- May: booked credit 120 (issued in April), billing 400 + 100 of company 2, own consumption 125
SELECT teste.entrada(101, 1, '2026-04-29', '2026-05-02', 50, 300, 800, 800, 120);
SELECT teste.entrada(102, 1, '2026-05-03', '2026-05-03', 50, 300, 300, 0, 50);
SELECT teste.entrada(103, 1, '2026-05-04', '2026-05-04', 50, 301, 400, 400, 70);
SELECT teste.entrada(104, 1, '2026-05-05', '2026-05-05', 60, 300, 900, 900, 999);
SELECT teste.entrada(105, 1, '2026-05-06', '2026-05-06', 50, 300, 100, 100, 18, 'C');
SELECT teste.saida(9, 1, '2026-05-07', '2026-05-07', 30, 300, 'SP', 200, 0, 40);
SELECT teste.saida(10, 1, '2026-05-08', '2026-05-08', 30, 301, 'SP', 150, 150, 30);
SELECT teste.saida(11, 1, '2026-05-09', '2026-05-09', 10, 100, 'RJ', 400, 0, 0);
SELECT teste.saida(12, 2, '2026-05-10', '2026-05-10', 10, 100, 'SP', 100, 100, 18);
SELECT teste.saida(13, 1, '2026-05-11', '2026-05-11', 20, 100, 'SP', 125, 125, 22.5);
-- June: own consumption above billing, returns above the booked credit
SELECT teste.saida(14, 1, '2026-06-01', '2026-06-01', 20, 100, 'SP', 300, 300, 54);
SELECT teste.saida(15, 1, '2026-06-02', '2026-06-02', 10, 100, 'SP', 200, 200, 36);
SELECT teste.entrada(106, 1, '2026-06-03', '2026-06-03', 50, 300, 1000, 1000, 100);
SELECT teste.saida(16, 1, '2026-06-04', '2026-06-04', 30, 300, 'SP', 800, 800, 160);
-- other companies
SELECT teste.saida(17, 3, '2026-05-12', '2026-05-12', 10, 100, 'SP', 5000, 5000, 900);
SELECT teste.saida(18, 4, '2026-05-12', '2026-05-12', 20, 100, 'SP', 777, 777, 139.86);
SELECT teste.saida(19, 6, '2026-05-12', '2026-05-12', 10, 100, 'SP', 888, 888, 159.84);
SELECT teste.entrada(107, 4, '2026-05-12', '2026-05-12', 50, 300, 100, 100, 18);
)";

using Mes = std::map<QString, QString>;

// The seven figures of a month without lines. Expected months name just what differs from this,
// and comZeros fills in the rest, so a figure that should have stayed at zero is compared too and
// not passed over.
const Mes kZeros = {{"CONSUMO_PROPRIO", "0"}, {"FATURAMENTO", "0"}, {"ESCRITURADO", "0"},
                    {"DEVOLUCAO", "0"},       {"CREDITO", "0"},     {"FATOR", "0"},
                    {"ICMS_ESTORNAR", "0"}};

// The months of company 1's CNPJ group that differ from zero.
const std::map<QString, Mes> kMesesGrupo1 = {
    {"01", {{"FATURAMENTO", "1000"}}},
    {"02", {{"DEVOLUCAO", "90"}, {"CREDITO", "-90"}}},
    {"03", {{"CONSUMO_PROPRIO", "60"}, {"FATURAMENTO", "300"}, {"FATOR", "20"}}},
    {"04", {{"FATURAMENTO", "7000"}}},
    {"05",
     {{"CONSUMO_PROPRIO", "125"},
      {"FATURAMENTO", "500"},
      {"ESCRITURADO", "120"},
      {"CREDITO", "120"},
      {"FATOR", "25"},
      {"ICMS_ESTORNAR", "30"}}},
    {"06",
     {{"CONSUMO_PROPRIO", "300"},
      {"FATURAMENTO", "200"},
      {"ESCRITURADO", "100"},
      {"DEVOLUCAO", "160"},
      {"CREDITO", "-60"},
      {"FATOR", "150"},
      {"ICMS_ESTORNAR", "-90"}}},
};

// Starts from a copy of kZeros and overwrites the figures given. January of company 1,
// {"FATURAMENTO": "1000"}, becomes that billing and six zeros; an empty map gives a month of seven
// zeros. A key misspelt in the argument is added as an eighth column to compare rather than
// replacing one.
Mes comZeros(const Mes& diferentes) {
    Mes m = kZeros;
    for (const auto& [k, v] : diferentes)
        m[k] = v;
    // By now the map holds the seven keys of kZeros, whatever the caller left out.
    return m;
}

// Each test starts with the lines of kLinhas in place, spread over January to June 2026. Tests
// that add lines of their own use September or October, where these cannot mix with them; a line
// added to kLinhas in those months would change their results.
class ConsumoProprio : public ConsultasTeste {
protected:
    // The register comes first and the lines after it: loading cadastro.sql starts the data
    // afresh, so lines inserted before it would not be there for the test.
    void SetUp() override {
        carregar(QStringLiteral("cadastro.sql"));
        admin(QString::fromUtf8(kLinhas));
    }
};

// Runs the synthetic computation for the whole year and compares every month, zeros included. June
// shows the signs: own consumption 300 over billing 200 gives factor 150, credit 100 - 160 gives
// -60, and the reversal is 150% of that, -90. In March the factor is 60 / 300 = 20, but with no
// credit there is nothing to reverse. Sales 6, 7 and 8, with status C, G or null, add nothing.
TEST_F(ConsumoProprio, SyntheticMonthsOfTheCnpjGroup) {
    // The map holds the months that differ from zero; a month left out is expected to be there
    // with zeros, not to be missing from the result.
    struct Caso {
        double empresa;
        std::map<QString, Mes> meses;
    } casos[] = {
        {1, kMesesGrupo1},
        {2, kMesesGrupo1}, // the sibling's trimmed CNPJ is the same
        {3, {{"05", {{"FATURAMENTO", "5000"}}}}},
        {4, {}},  // empty CNPJ: nothing, not even its own lines
        {5, {}},  // null CNPJ
        {6, {}},  // blank CNPJ, also no match for company 4's empty one
        {99, {}}, // no such company
    };
    // Names are padded with blanks to nine characters, the length of FEVEREIRO, and are compared
    // untrimmed. The Ç of March is one character but two bytes in UTF-8, so these texts have to be
    // read with fromUtf8 for the padding to come out right.
    const char* const nomes[] = {"JANEIRO  ", "FEVEREIRO", "MARÇO    ", "ABRIL    ",
                                 "MAIO     ", "JUNHO    ", "JULHO    ", "AGOSTO   ",
                                 "SETEMBRO ", "OUTUBRO  ", "NOVEMBRO ", "DEZEMBRO "};
    for (const Caso& caso : casos) {
        const Tabela t = executar(kSintetico, caso.empresa, QStringLiteral("00"));
        // Stops the test here if the count is wrong, because the loop below reads rows 0 to 11 by
        // position. Companies without a usable CNPJ, and even number 99, which does not exist,
        // still get twelve rows.
        ASSERT_EQ(t.linhas.size(), 12) << "company " << caso.empresa;
        // Row m must be month m + 1, so the loop checks the order of the rows along with their
        // figures.
        for (int m = 0; m < 12; ++m) {
            // Two digits in base ten, filled with a zero on the left: m = 0 gives "01" and m = 11
            // gives "12", the form of MES and of the map's keys.
            const QString mes = QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(t.valor(m, "MES"), mes);
            EXPECT_EQ(t.valor(m, "MES_EXTENSO"), QString::fromUtf8(nomes[m]));
            const auto it = caso.meses.find(mes);
            // A month that is not in the map is compared with seven zeros. For company 4 this
            // shows that its own-consumption line of 777 in May is left out of its own report.
            esperarLinha(t, m, comZeros(it == caso.meses.end() ? Mes{} : it->second),
                         "company " + std::to_string(int(caso.empresa)) + " month " +
                             mes.toStdString());
        }
    }
}

// Runs the four computations with the same key, since they must agree on what it means. The key is
// text: "05" names May while "5" names no month, yet "0" counts as the whole year just as "00"
// does.
TEST_F(ConsumoProprio, MonthKeyChoosesTheYearOrOneMonth) {
    // The expected months come in three forms: an empty list stands for the whole year, the word
    // "none" for a result without rows, and a month's key for that month alone.
    struct Caso {
        std::optional<QString> mes;
        QStringList meses;
    } casos[] = {
        {QStringLiteral("00"), {}},      // all twelve
        {QStringLiteral(""), {}},        // empty key: all twelve
        {std::nullopt, {}},              // missing key: all twelve
        {QStringLiteral("0"), {}},       // read as the number 0
        {QStringLiteral("05"), {"05"}},  // one month
        {QStringLiteral("5"), {"none"}}, // not a month's key: no month
        {QStringLiteral("13"), {"none"}},
    };
    for (const Caso& caso : casos) {
        const std::string contexto =
            "month key " + (caso.mes ? '"' + caso.mes->toStdString() + '"' : "null");
        const Tabela sintetico = executar(kSintetico, 1, caso.mes);
        const Tabela analitico = executar(kAnalitico, 1, caso.mes);
        // nothing apportioned yet: zeros per month, no classified line
        const Tabela credito = executar(kSinteticoCredito, 1, caso.mes);
        // Checked for every key, because no classified line is stored in this fixture: the
        // analytic credit computation has no zero rows to show, unlike its synthetic counterpart.
        EXPECT_EQ(executar(kAnaliticoCredito, 1, caso.mes).linhas.size(), 0);
        if (caso.meses.isEmpty()) {
            EXPECT_EQ(sintetico.linhas.size(), 12) << contexto;
            // The lines of the group that count, by month: 1 + 1 + 2 + 1 + 6 + 4 = 15. Months
            // without lines do not appear here, while the synthetic result keeps a row for them.
            EXPECT_EQ(analitico.linhas.size(), 15) << contexto;
            // Twelve and not twenty-four, although company 2 belongs to the group: the zero rows
            // are made for the chosen company alone.
            EXPECT_EQ(credito.linhas.size(), 12) << contexto;
        } else if (caso.meses.first() == QLatin1String("none")) {
            EXPECT_EQ(sintetico.linhas.size(), 0) << contexto;
            EXPECT_EQ(analitico.linhas.size(), 0) << contexto;
            EXPECT_EQ(credito.linhas.size(), 0) << contexto;
        } else {
            // The row is read by position just below, so a missing one has to end the test here.
            ASSERT_EQ(credito.linhas.size(), 1) << contexto;
            esperarLinha(credito, 0,
                         {{"MES", caso.meses.first()},
                          {"CODIGO_EMPRESA", "1"},
                          {"CREDITO", "0"},
                          {"FATOR", "0"},
                          {"ESTORNO", "0"}},
                         contexto);
            ASSERT_EQ(sintetico.linhas.size(), 1) << contexto;
            EXPECT_EQ(sintetico.valor(0, "MES"), caso.meses.first());
            // The lookup with at() throws for a month that kMesesGrupo1 does not hold, so a new
            // one-month case has to name one of its months, January to June.
            esperarLinha(sintetico, 0, comZeros(kMesesGrupo1.at(caso.meses.first())), contexto);
            // Six is May's count (documents 13, 11, 12, 101, 103 and 10). Together with the total
            // on the next line it shows that no line of another month came along. A case for a
            // different month would need its own count here.
            EXPECT_EQ(analitico.linhasCom("MES", caso.meses.first()).size(), 6) << contexto;
            EXPECT_EQ(analitico.linhas.size(), 6) << contexto;
        }
    }
}

TEST_F(ConsumoProprio, AnalyticListsTheLinesInOrderWithTheSyntheticMonthFigures) {
    const Tabela t = executar(kAnalitico, 1, QStringLiteral("00"));
    // month, kind, document: own consumption, billing, booked credit, returns; then by issue date
    const QStringList esperadas = {"01 1 1",  "02 4 2",  "03 0 5",  "03 1 3",   "04 1 4",
                                   "05 0 13", "05 1 11", "05 1 12", "05 2 101", "05 2 103",
                                   "05 4 10", "06 0 14", "06 1 15", "06 2 106", "06 4 16"};
    // Each row is reduced to month, kind and document, and the rows are kept in the order
    // received. In May, sale 11 of the 9th precedes sale 12 of the 10th although they belong to
    // different companies, so the company does not come before the issue date in the order.
    QStringList obtidas;
    for (int i = 0; i < t.linhas.size(); ++i)
        obtidas << t.valor(i, "MES") + ' ' + t.valor(i, "ORDER_TIPO") + ' ' +
                       t.valor(i, "DOCUMENTO");
    // One joined text compares count, content and order at once, and a failure prints both
    // complete lists.
    EXPECT_EQ(obtidas.join(", ").toStdString(), esperadas.join(", ").toStdString());

    // The synthetic result serves as the reference for the figures, so the two computations are
    // held to the same values without writing them here again.
    const Tabela sintetico = executar(kSintetico, 1, QStringLiteral("00"));
    for (int i = 0; i < t.linhas.size(); ++i) {
        // The whole-year result has its twelve rows in month order, so the month gives the row:
        // "05" is row 4. With a one-month key this position would be wrong.
        const int m = t.valor(i, "MES").toInt() - 1;
        // These belong to the month and not to the line, and so repeat: the six lines of May each
        // carry credit 120, factor 25 and reversal 30. Adding them up over the lines would count
        // them several times.
        for (const char* c : {"MES_EXTENSO", "CREDITO", "FATOR", "ICMS_ESTORNAR"})
            EXPECT_EQ(numeroCanonico(t.valor(i, c)), numeroCanonico(sintetico.valor(m, c)))
                << "row " << i << " " << c;
    }

    // Asking value() for the first match gives -1 when the document is not listed, where indexing
    // an empty list would be out of bounds.
    const int entradaDeAbril = t.linhasCom("DOCUMENTO", "101").value(0, -1);
    // Issued on 29 April and entered on 2 May: the month follows the entry date, while the issue
    // date is still shown as it was. The rate of 18 is not worked out from the amounts, as 120 on
    // a base of 800 would be 15.
    esperarLinha(t, entradaDeAbril,
                 {{"TIPO", "ICMS - INSUMOS Escriturado"},
                  {"MES", "05"},
                  {"DATA_EMISSAO", "2026-04-29 00:00:00"},
                  {"SEQUENCIAL_CATEGORIA_PEDIDO", "50"},
                  {"DESCRICAO_CATEGORIA_PEDIDO", "Matéria-prima"},
                  {"CATEGORIA", "11"},
                  {"ALIQUOTA_ICMS", "18"},
                  {"ALIQUOTA_REDUCAO_ICMS", "0"},
                  {"VALOR_ICMS", "120"}},
                 "incoming line issued in April");
    // an excluded material is listed with its own ICMS, though it adds 0 to the credit
    esperarLinha(t, t.linhasCom("DOCUMENTO", "103").value(0, -1),
                 {{"VALOR_ICMS", "70"}, {"CODIGO_MATERIAL", "301"}, {"CREDITO", "120"}},
                 "excluded incoming material");
    // Material 301 is excluded for returns too: the line shows its ICMS of 30, while May's
    // DEVOLUCAO in kMesesGrupo1 stays at 0.
    esperarLinha(
        t, t.linhasCom("DOCUMENTO", "10").value(0, -1),
        {{"TIPO", "ICMS - INSUMOS Devolução"}, {"VALOR_ICMS", "30"}, {"BASE_CALCULO_ICMS", "150"}},
        "excluded returned material");
    // The query ran for company 1, but the line keeps the code of the company that issued it. Its
    // 100 is part of May's billing of 500.
    esperarLinha(
        t, t.linhasCom("DOCUMENTO", "12").value(0, -1),
        {{"CODIGO_EMPRESA", "2"}, {"TIPO", "Total Faturamento"}, {"VALOR_CONTABIL", "100"}},
        "line of the CNPJ sibling");
    esperarLinha(t, t.linhasCom("DOCUMENTO", "5").value(0, -1),
                 {{"TIPO", "Faturamento - Consumo Próprio"},
                  {"CODIGO_PRODUTO", "1000"},
                  {"DESCRICAO_PRODUTO", "Biscoito"},
                  {"ESPECIE", "NFE"},
                  {"SERIE", "1"}},
                 "own-consumption line");

    // Company 4 has an outflow and an incoming line in May, but its CNPJ is empty. The analytic
    // result is then without rows, where the synthetic one shows twelve months of zeros.
    EXPECT_EQ(executar(kAnalitico, 4, QStringLiteral("00")).linhas.size(), 0);
    // Sale 17 alone: company 3 has a CNPJ of its own, so nothing of company 1's group reaches it.
    EXPECT_EQ(executar(kAnalitico, 3, QStringLiteral("00")).linhas.size(), 1);
}

// Lines of one product in one document tie on every key of the report's order; the other
// columns shown order them (here the amount), whatever order the host stored them in.
TEST_F(ConsumoProprio, LinesThatTieOnTheReportsKeysComeInTheOrderOfTheirOtherColumns) {
    // One document gets four items that differ in item number and amounts. The series runs from 4
    // down to 1, so they are stored as 400, 300, 200, 100, the reverse of the order expected; rows
    // merely returned as stored would fail the test.
    admin(QStringLiteral(R"(
INSERT INTO brexo_fis.nota_fiscal_saida
       (id_nota_fiscal, codigo_empresa, documento, especie, serie, data_emissao, data_saida,
        situacao_nfe, uf_cliente)
VALUES (60, 1, 60, 'NFE', '1', '2026-10-05', '2026-10-05', 'A', 'SP');
INSERT INTO brexo_fis.item_nota_fiscal_saida
       (id_nota_fiscal, sequencial_item, sequencial_categoria_pedido, codigo_material,
        codigo_produto, descricao, valor_contabil, base_calculo_icms, valor_icms)
SELECT 60, i, 10, 100, 1000, 'Biscoito', 100 * i, 100 * i, 18 * i
  FROM generate_series(4, 1, -1) i;
)"));
    // October has no line in kLinhas, so the four items are the whole result.
    const Tabela t = executar(kAnalitico, 1, QStringLiteral("10"));
    QStringList valores;
    for (int i = 0; i < t.linhas.size(); ++i)
        valores << numeroCanonico(t.valor(i, "VALOR_CONTABIL"));
    EXPECT_EQ(valores.join(' ').toStdString(), "100 200 300 400");
}

// São Paulo also listed in the interstate region (rule item 2 bills sales there).
const char* const kUfEmDuasRegioes =
    "ALTER TABLE brexo_mat.estado DROP CONSTRAINT IF EXISTS estado_pkey CASCADE;"
    "INSERT INTO brexo_mat.estado VALUES ('SP', 'São Paulo (interestadual)', 2)";

// A line counts once for every combination of rule rows that matches it, and only of the
// tables its own kind joins.
TEST_F(ConsumoProprio, LineCountsOncePerMatchingCombinationOfRules) {
    // Each case changes the rule tables with regras, adds its line or lines, and names the
    // synthetic column to check with its expected sum. The analytic row count stands apart from
    // the sum because a line can be listed and still add nothing.
    struct Caso {
        const char* nome;
        const char* regras;
        const char* linha;
        const char* coluna;
        const char* soma;
        int linhasAnaliticas;
    } casos[] = {
        {"material with two products", "",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 10, 200, 'SP', 100, 100, 18)",
         "FATURAMENTO", "200", 2},
        {"billing rule listed twice",
         "INSERT INTO brexo_fis.estorno_faturamento_efetivo (sequencial_item_grupo_icms) VALUES "
         "(1)",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 10, 100, 'SP', 100, 100, 18)",
         "FATURAMENTO", "200", 2},
        {"two rule items for one group, category and region",
         "INSERT INTO brexo_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms,"
         " sequencial_categoria_pedido, destino) VALUES (5, 1, 20, 1);"
         "INSERT INTO brexo_fis.estorno_consumo_proprio (sequencial_item_grupo_icms) VALUES (5)",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 20, 100, 'SP', 100, 100, 18)",
         "CONSUMO_PROPRIO", "200", 2},
        {"own consumption outside the rule's region", "",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 20, 100, 'RJ', 100, 100, 18)",
         "CONSUMO_PROPRIO", "0", 0},
        {"category without a listed rule", "",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 40, 100, 'SP', 100, 100, 18)",
         "FATURAMENTO", "0", 0},
        {"return category listed twice, the second excluding the material",
         "INSERT INTO brexo_fis.estorno_categoria_devolucao (id_estorno_cat_devolucao,"
         " sequencial_categoria_pedido) VALUES (2, 30);"
         "INSERT INTO brexo_fis.estorno_proprio_material_dev (id_estorno_cat_devolucao, "
         "codigo_material)"
         " VALUES (2, 300), (2, 300)",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 30, 300, 'SP', 500, 500, 90)",
         "DEVOLUCAO", "90", 2},
        {"return category listed twice, both excluding the material",
         "INSERT INTO brexo_fis.estorno_categoria_devolucao (id_estorno_cat_devolucao,"
         " sequencial_categoria_pedido) VALUES (2, 30);"
         "INSERT INTO brexo_fis.estorno_proprio_material_dev (id_estorno_cat_devolucao, "
         "codigo_material)"
         " VALUES (2, 301)",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 30, 301, 'SP', 500, 500, 90)",
         "DEVOLUCAO", "0", 2},
        {"booked-credit category listed twice",
         "INSERT INTO brexo_fis.estorno_categoria_escriturada (id_estorno_cat_escriturada,"
         " sequencial_categoria_entrada) VALUES (2, 50)",
         "SELECT teste.entrada(150, 1, '2026-09-01', '2026-09-01', 50, 300, 500, 500, 90)",
         "ESCRITURADO", "180", 2},
        {"incoming line without a material", "",
         "SELECT teste.entrada(150, 1, '2026-09-01', '2026-09-01', 50, NULL, 500, 500, 90)",
         "ESCRITURADO", "90", 1},
        // the registers may repeat rows: the host's keys do not forbid it
        {"customer's UF in two regions: a return still counts once", kUfEmDuasRegioes,
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 30, 300, 'SP', 500, 500, 90)",
         "DEVOLUCAO", "90", 1},
        {"customer's UF in two regions: billing once per region with a listed rule",
         kUfEmDuasRegioes,
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 10, 100, 'SP', 100, 100, 18)",
         "FATURAMENTO", "200", 2},
        {"customer's UF listed twice in its region: own consumption twice",
         "ALTER TABLE brexo_mat.estado DROP CONSTRAINT IF EXISTS estado_pkey CASCADE;"
         "INSERT INTO brexo_mat.estado VALUES ('SP', 'São Paulo', 1)",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 20, 100, 'SP', 100, 100, 18)",
         "CONSUMO_PROPRIO", "200", 2},
        {"company of the CNPJ group listed twice: its lines count once",
         "ALTER TABLE brexo_fis.empresa DROP CONSTRAINT IF EXISTS empresa_pkey CASCADE;"
         "INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social, cgc)"
         " VALUES (2, 'Alfa Distribuição Ltda.', '11.111.111/0001-11')",
         "SELECT teste.saida(50, 2, '2026-09-01', '2026-09-01', 30, 300, 'SP', 500, 500, 90)",
         "DEVOLUCAO", "90", 1},
        {"return category row listed twice",
         "ALTER TABLE brexo_fis.estorno_categoria_devolucao"
         " DROP CONSTRAINT IF EXISTS estorno_categoria_devolucao_pkey CASCADE;"
         "INSERT INTO brexo_fis.estorno_categoria_devolucao (id_estorno_cat_devolucao,"
         " sequencial_categoria_pedido) VALUES (1, 30)",
         "SELECT teste.saida(50, 1, '2026-09-01', '2026-09-01', 30, 301, 'SP', 500, 500, 90);"
         "SELECT teste.saida(51, 1, '2026-09-01', '2026-09-01', 30, 300, 'SP', 500, 500, 90)",
         "DEVOLUCAO", "180", 4},
    };
    // The month is September in every case, clear of the fixture's own lines.
    for (const Caso& caso : casos) {
        // Needed for each case: ids such as 50, 150 and rule id 2 are used again, and some cases
        // drop a primary key or repeat register rows, which would multiply the lines of the cases
        // that follow.
        carregar(QStringLiteral("cadastro.sql")); // starts afresh
        if (*caso.regras)
            admin(QString::fromUtf8(caso.regras));
        admin(QString::fromUtf8(caso.linha));
        const Tabela sintetico = executar(kSintetico, 1, QStringLiteral("09"));
        ASSERT_EQ(sintetico.linhas.size(), 1) << caso.nome;
        // The sum follows the matches: a sale of 100 with its billing rule listed twice gives 200.
        // An exclusion is judged for each category row: material 300 excluded under the second of
        // two gives 90 + 0 = 90, and listing that exclusion twice adds no further line.
        EXPECT_EQ(numeroCanonico(sintetico.valor(0, caso.coluna)), caso.soma) << caso.nome;
        // Excluded matches are still listed: with both category rows excluding material 301 the
        // sum is 0 and the lines are 2. In the last case two documents meet two category rows,
        // giving 4 lines, of which the two of material 300 add 90 each, 180.
        EXPECT_EQ(executar(kAnalitico, 1, QStringLiteral("09")).linhas.size(),
                  caso.linhasAnaliticas)
            << caso.nome;
    }
}

} // namespace
