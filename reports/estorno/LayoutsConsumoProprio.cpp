// The two layouts of the own-consumption reversal.
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/PecasLayout.h"

using namespace plat::report;
using namespace Estorno::Pecas;

namespace Estorno {

// moldura draws the frame and returns the height at which corpoSintetico goes on with the column
// headings, so the frame has to come first.
std::unique_ptr<Report> criarRB_RelatorioSintetico() {
    auto r = novo("RB_RelatorioSintetico", "ppDBPpl_Sintetico",
                  {.papel = PageSetup::Paper::A4,
                   .orientacao = QPageLayout::Portrait,
                   .margemInferior = 12.192,
                   .fechaConsulta = false});
    // The names come from the report's own table entry, the same one the header fill reads, so the
    // labels drawn here are those it looks up later.
    const ElementosCabecalho& nomes = relatorio(Forma::Sintetico, Tipo::ConsumoProprio).cabecalho;
    const Fontes f;
    const double topo =
        moldura(*r, nomes, QStringLiteral(" Relatório Sintético de Estornos Consumo Próprio"), f);
    const std::vector<Coluna> colunas{
        {.titulo = "Mês", .campo = "MES_EXTENSO", .alinhamento = kEsq, .largura = 22},
        {.titulo = "Consumo Próprio", .campo = "CONSUMO_PROPRIO", .formato = &kMoeda},
        {.titulo = "Total Faturamento", .campo = "FATURAMENTO", .formato = &kMoeda},
        {.titulo = "Escriturado", .campo = "ESCRITURADO", .formato = &kMoeda},
        {.titulo = "Devolução", .campo = "DEVOLUCAO", .formato = &kMoeda},
        {.titulo = "Crédito", .campo = "CREDITO", .formato = &kMoeda},
        {.titulo = "Fator", .campo = "FATOR", .formato = &kPercent3, .largura = 19},
        {.titulo = "ICMS a Estornar", .campo = "ICMS_ESTORNAR", .formato = &kMoeda},
    };
    // The numbers are column positions counted from 0: "Faturamento" spans 1 and 2, "ICMS -
    // INSUMOS" 3 to 5. The totals leave out 6, the factor, because monthly percentages do not add
    // up to a meaningful sum.
    corpoSintetico(*r, topo, colunas, {{"Faturamento", 1, 2}, {"ICMS - INSUMOS", 3, 5}},
                   {0, 2, 5, 6}, {1, 2, 3, 4, 5, 7}, {});
    rodape(*r, nomes, f);
    return r;
}

// The subtotals at the end pair a position in colunasAnaliticas() with an element name: 7, 10 and
// 13. Inserting a column before one of them means shifting these numbers too.
std::unique_ptr<Report> criarRB_RelatorioAnaliticos() {
    auto r = novo("RB_RelatorioAnaliticos", "ppDBPpl_Analitico", kFolhaAnalitica);
    const ElementosCabecalho& nomes = relatorio(Forma::Analitico, Tipo::ConsumoProprio).cabecalho;
    const Fontes f;
    // The page header is nothing but the frame plus 1 mm here, since the column headings belong to
    // the body.
    r->pageHeader().height =
        moldura(*r, nomes, QStringLiteral(" Relatório Analítico de Estornos Consumo Próprio"), f) +
        1;
    // Every kind of this report shows every column.
    corpoAnalitico(
        *r, f, colunasAnaliticas(),
        {.mes = "ppGroup_MesExtenso", .tipo = "ppGroupTipo", .documento = "ppGroupID_NOTA_FISCAL"},
        {{"Crédito", "CREDITO", &kMoeda},
         {"Fator", "FATOR", &kPercent3},
         {"ICMS Estornar", "ICMS_ESTORNAR", &kMoeda}},
        {{7, "ppDBCalc_VALOR_CONTABIL"},
         {10, "ppDBCalc_BASE_CALCULO_ICMS"},
         {13, "ppDBCalc_VALOR_ICMS"}});
    rodape(*r, nomes, f);
    return r;
}

} // namespace Estorno
