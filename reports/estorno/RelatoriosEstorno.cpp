/*
 * Holds one constant table that describes the four reports and hands out references into it. A
 * report is found by its form and kind, either as enum values or as positions chosen in the
 * window, which are first mapped to those values. Each entry joins a query, its reading options,
 * the function that creates the layout and the names of the elements to fill, so these have to be
 * changed together.
 */
#include "reports/estorno/RelatoriosEstorno.h"

#include "reports/estorno/LayoutsEstorno.h"

namespace Estorno {

namespace {

// The four reports, by form, then kind.
const Relatorio kRelatorios[] = {
    {.forma = Forma::Analitico,
     .tipo = Tipo::ConsumoProprio,
     .consulta = "Qr_RelatorioAnalitico",
     .parametroDoMes = "MES",
     .consultaInicial = "Qr_RelatorioAnaliticoInicio",
     .colunasTardias = "CREDITO,FATOR,ICMS_ESTORNAR",
     .consultaFiguras = nullptr,
     .colunaDoValor = "VALOR_ICMS",
     .nomeTipo = "consumo",
     .tipoRegistrado = "CONSUMO",
     .criarLayout = criarRB_RelatorioAnaliticos,
     .cabecalho = {.logo = "ppImg_Empresa",
                   .empresa = "ppLbl_SinteticoEmpresa",
                   .ano = "ppLbl_SinteticoAnoCalendario",
                   .mes = "ppLbl_SinteticoMes",
                   .usuario = "ppLbl_SinteticoNomeUsuario"}},
    {.forma = Forma::Analitico,
     .tipo = Tipo::EstornoCredito,
     .consulta = "Qr_RelatorioAnaliticoEstornoCredito",
     .parametroDoMes = "APURACAO_MES",
     .consultaInicial = "Qr_RelatorioAnaliticoEstornoCreditoInicio",
     .colunasTardias = "SAIDA_BENEFICIADAS,MEDIA_SAIDAS,SAIDA_SEM_RETORNO,MEDIA_SEM_RETORNO,"
                       "ESCRITURADO,DEVOLUCAO,CREDITO,FATOR,ICMS_ESTORNAR,CREDITO_APROPRIADO",
     // The host's function that gives the averages would keep the lines from the workers.
     .consultaFiguras = "Qr_RelatorioAnaliticoEstornoCreditoMedias",
     .colunaDoValor = "VALOR_ICMS_ESTORNAR",
     .nomeTipo = "credito",
     .tipoRegistrado = "CREDITO",
     .criarLayout = criarRB_RelatorioAnaliticosEstornoCredito,
     .cabecalho = {.logo = "ppImg_AnaliticoEstornoEmpresa",
                   .empresa = "ppLbl_AnaliticoEstornoEmpresa",
                   .ano = "ppLbl_AnaliticoEstornoAnoCalendario",
                   .mes = "ppLbl_AnaliticoEstornoMes",
                   .usuario = "ppLbl_AnaliticoEstornoNomeUsuario"}},
    {.forma = Forma::Sintetico,
     .tipo = Tipo::ConsumoProprio,
     .consulta = "Qr_RelatorioSintetico",
     .parametroDoMes = nullptr,
     .consultaInicial = nullptr,
     .colunasTardias = nullptr,
     .consultaFiguras = nullptr,
     .colunaDoValor = "ICMS_ESTORNAR",
     .nomeTipo = "consumo",
     .tipoRegistrado = "CONSUMO",
     .criarLayout = criarRB_RelatorioSintetico,
     .cabecalho = {.logo = "ppImage1",
                   .empresa = "ppLbEmpresa",
                   .ano = "ppLbl_AnoCalendario",
                   .mes = "ppLbl_Mes",
                   .usuario = "ppLbl_NomeUsuario"}},
    {.forma = Forma::Sintetico,
     .tipo = Tipo::EstornoCredito,
     .consulta = "Qr_RelatorioSinteticoEstornoCredito",
     .parametroDoMes = nullptr,
     .consultaInicial = nullptr,
     .colunasTardias = nullptr,
     .consultaFiguras = nullptr,
     .colunaDoValor = "ESTORNO",
     .nomeTipo = "credito",
     .tipoRegistrado = "CREDITO",
     .criarLayout = criarRB_RelatorioSinteticoEstornoCredito,
     .cabecalho = {.logo = "ppImg_SinteticoEstornoEmpresa",
                   .empresa = "ppLbl_SinteticoEstornoEmpresa",
                   .ano = "ppLbl_SinteticoEstornoAnoCalendario",
                   .mes = "ppLbl_SinteticoEstornoMes",
                   .usuario = "ppLbl_SinteticoEstornoNomeUsuario"}},
};

} // namespace

// The index is computed, not searched, so the table must stay ordered by form and then kind, in
// the order of the enums. Sintetico with EstornoCredito gives 1 * 2 + 1 = 3, the last entry. A new
// kind would change the factor 2 as well.
const Relatorio& relatorio(Forma forma, Tipo tipo) {
    return kRelatorios[int(forma) * 2 + int(tipo)];
}

// Position 0 picks the first choice and anything else the second, so a position of -1 gives the
// synthetic form or the credit reversal rather than an error.
const Relatorio& escolherRelatorio(int posicaoOpcoes, int posicaoTipo) {
    return relatorio(posicaoOpcoes == 0 ? Forma::Analitico : Forma::Sintetico,
                     posicaoTipo == 0 ? Tipo::ConsumoProprio : Tipo::EstornoCredito);
}

// The span views the static table, so it and the references from relatorio stay valid while the
// program runs. Its fixed extent of 4 also guards the table's size: with a fifth entry this
// conversion no longer compiles.
std::span<const Relatorio, 4> relatorios() {
    return kRelatorios;
}

} // namespace Estorno
