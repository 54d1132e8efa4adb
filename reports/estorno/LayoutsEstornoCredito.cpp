// The two layouts of the credit reversal on benefited outflows.
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/PecasLayout.h"

using namespace plat::report;
using namespace Estorno::Pecas;

namespace Estorno {

namespace {

// Runs before each kind header of the analytic layout prints: the product and ICMS columns
// (those marked ocultaNoFaturamento, with their subtotals) show only for the two
// "ICMS - INSUMOS" kinds (ORDER_TIPO 0 and 1).
void ppGroupHeaderBand5BeforePrint(Report& layout, const std::vector<Element*>& ocultaveis) {
    // A null kind reads as 0.
    const bool visivel = layout.pipeline().asFloat(QStringLiteral("ORDER_TIPO")) <= 1;
    // Visibility is set in both directions at each kind header, because the same elements serve
    // all kinds: ORDER_TIPO 2 hides them, and a later group with 0 must show them again. An
    // assignment made only when hiding would leave them hidden from then on.
    for (Element* e : ocultaveis)
        e->visible = visivel;
}

} // namespace

// Builds the sheet, then the frame, then the column table, then the footer. One table entry
// supplies the element names to both moldura and rodape, and the same fonts go to both.
std::unique_ptr<Report> criarRB_RelatorioSinteticoEstornoCredito() {
    auto r = novo("RB_RelatorioSinteticoEstornoCredito", "ppDBP_SinteticoEstornoCredito",
                  {.papel = PageSetup::Paper::A4,
                   .orientacao = QPageLayout::Landscape,
                   .margemInferior = 12.192,
                   .fechaConsulta = false});
    const ElementosCabecalho& nomes = relatorio(Forma::Sintetico, Tipo::EstornoCredito).cabecalho;
    const Fontes f;
    // The value moldura returns is handed to corpoSintetico as its topo, so the frame has to be
    // built before the body.
    const double topo = moldura(
        *r, nomes,
        QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético"), f);
    // The order of this list matters: the calls below refer to columns by position, counted from 0
    // (Mês) to 10 (Apropriado).
    const std::vector<Coluna> colunas{
        {.titulo = "Mês", .campo = "MES_EXTENSO", .alinhamento = kEsq, .largura = 22},
        {.titulo = "Saídas Beneficiadas", .campo = "SAIDA_BENEFICIADAS", .formato = &kMoeda},
        {.titulo = "Média", .campo = "MEDIA_SAIDAS", .formato = &kMoeda},
        {.titulo = "Saídas sem Retorno", .campo = "SAIDA_SEM_RETORNO", .formato = &kMoeda},
        {.titulo = "Média", .campo = "MEDIA_SEM_RETORNO", .formato = &kMoeda},
        {.titulo = "Escriturado", .campo = "ESCRITURADO", .formato = &kMoeda},
        {.titulo = "Devolução", .campo = "DEVOLUCAO", .formato = &kMoeda},
        {.titulo = "Crédito", .campo = "CREDITO", .formato = &kMoeda},
        // numeric(12,6), stored as a percentage
        {.titulo = "Fator",
         .campo = "FATOR",
         .formato = &kPercent2,
         .largura = 17,
         .maisLargo = "-1.000.000,00%"},
        {.titulo = "Estorno", .campo = "ESTORNO", .formato = &kMoeda},
        {.titulo = "Apropriado", .campo = "CREDITO_APROPRIADO", .formato = &kMoeda},
    };
    // Positions 1 to 4 run from Saídas Beneficiadas to the second Média, 5 to 7 from Escriturado
    // to Crédito, and 10 is Apropriado. The long list skips 0 (Mês), which is text, and 8 (Fator),
    // a percentage. Inserting or moving a column means renumbering all of these.
    corpoSintetico(*r, topo, colunas, {{"FATURAMENTO", 1, 4}, {"ICMS - INSUMOS", 5, 7}}, {0, 4, 7},
                   {1, 2, 3, 4, 5, 6, 7, 9, 10}, {{10, "Crédito"}});
    rodape(*r, nomes, f);
    return r;
}

// Follows the same frame, body, footer order as the synthetic layout, then hooks the kind header.
// The frame's height goes to the page header here, not to the body.
std::unique_ptr<Report> criarRB_RelatorioAnaliticosEstornoCredito() {
    auto r = novo("RB_RelatorioAnaliticosEstornoCredito", "ppDBP_AnaliticoEstornoCredito",
                  kFolhaAnalitica);
    const ElementosCabecalho& nomes = relatorio(Forma::Analitico, Tipo::EstornoCredito).cabecalho;
    const Fontes f{.titulo = 13,
                   .parametros = 7,
                   .codigo = 9,
                   .grupo = 8,
                   .tipo = 9,
                   .cabecalho = 8,
                   .detalhe = 7,
                   .total = 8};
    r->pageHeader().height =
        moldura(
            *r, nomes,
            QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico"),
            f) +
        1;
    // A local, non-const copy, since this layout appends a column of its own to the analytic ones.
    std::vector<Coluna> colunas = colunasAnaliticas();
    // Marked ocultaNoFaturamento, so it is hidden together with the ICMS columns when the kind is
    // not an "ICMS - INSUMOS" one.
    colunas.push_back({.titulo = "ICMS a Estornar",
                       .campo = "VALOR_ICMS_ESTORNAR",
                       .formato = &kMoeda,
                       .largura = 23,
                       .maisLargo = kValorMaisLargo,
                       .nomeTitulo = "ppLbl_ICMSEstornar",
                       .ocultaNoFaturamento = true});
    // The numbers are positions in colunas. Position 14 is the column pushed above only while
    // colunasAnaliticas() returns exactly 14 columns (0 to 13); a change there shifts these pairs.
    const std::vector<Element*> ocultaveis = corpoAnalitico(
        *r, f, colunas, {.mes = "ppGroup1", .tipo = "ppGroup2", .documento = "ppGroup3"},
        {{"Crédito", "CREDITO_APROPRIADO", &kMoeda},
         {"Fator", "FATOR", &kPercent2},
         {"ICMS Estornar", "ICMS_ESTORNAR", &kMoeda}},
        {{7, "DBCalc_VALOR_CONTABIL"},
         {10, "DBCalc_BASE_CALCULO_ICMS"},
         {13, "DBCalc_VALOR_ICMS"},
         {14, "DBCalc_VALOR_ICMS_ESTORNAR"}});
    rodape(*r, nomes, f);
    Report* raw = r.get();
    // The group is looked up by the name given as .tipo above, so corpoAnalitico must have run and
    // both names must stay equal. The handler captures the plain pointer because r itself is
    // returned; moving the unique_ptr leaves the Report at the same address. The element list is
    // captured by copy, as the local one ends with this function.
    r->group(QStringLiteral("ppGroup2"))->header().beforePrint = [raw, ocultaveis] {
        ppGroupHeaderBand5BeforePrint(*raw, ocultaveis);
    };
    return r;
}

} // namespace Estorno
