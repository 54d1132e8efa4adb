/*
 * Describes the XML types of four freight web-service modules from tables that they share.
 * definirTipos receives one module's mask, walks the enumerations, classes and arrays, and hands
 * the rows that match to the caller's catalogue. Row order is part of the data: it numbers classes
 * that have the same XML name in different namespaces, and arrays refer to them by that number.
 * uri turns a row's Ns value into a namespace through kCaminhos, while numeroDoArranjo separates
 * an array's plain name from its number.
 */
#include "services/CatalogoFrete.h"

#include <QHash>

namespace Frete {

namespace {

// Data-contract namespaces of the freight platform, by path.
enum Ns {
    // Entries take their value from their position, starting at 0, and that value is the index
    // into kCaminhos. An entry inserted, removed or moved here needs the same change at the same
    // place there. Otherwise the types that use the entries after it silently get a neighbour's
    // namespace, because the code still compiles.
    Dov,
    DovCTe,
    DovMDFe,
    // One of three namespaces that hold enumerations, next to EmbEnumeradores and
    // DominioEnumeradores. Its path ends in the singular Enumerador, the other two in
    // Enumeradores. Escolaridade and EstadoCivil belong to this one.
    DovEnumerador,
    // From here through EmbUsuarios, values 4 to 23, the paths lie under
    // Dominio.ObjetosDeValor.Embarcador. Several of their last parts occur again under WebService,
    // so take care to choose the right branch in a row: EmbPedido and WsPedido each have their own
    // class called Pedido.
    EmbCTe,
    EmbCarga,
    // Its path continues that of EmbCarga, but it is a namespace of its own. XML namespaces are
    // compared as whole strings, so a type declared here, such as Distribuicao, does not match
    // under EmbCarga.
    EmbCargaMontagemCarga,
    EmbConfiguracaoContabil,
    EmbDocumentos,
    EmbEnumeradores,
    EmbEscrituracao,
    EmbFilial,
    EmbFinanceiro,
    EmbFrete,
    EmbFrota,
    EmbICMS,
    EmbISS,
    EmbLocalidade,
    EmbLogistica,
    EmbNFe,
    EmbPedido,
    EmbPessoas,
    EmbProdutos,
    EmbUsuarios,
    // From here through WsRest, values 24 to 36, the paths lie under
    // Dominio.ObjetosDeValor.WebService. This first one is the bare path; it holds Anexo and the
    // page types, whose names start with PaginacaoOf.
    Ws,
    WsCTe,
    WsCarga,
    // This entry and WsCargaResumo are paths below WebService.Carga, as their names suggest.
    WsCargaAgrupamento,
    WsCargaResumo,
    // Unlike the two entries above, this is not below Carga: the path is
    // WebService.CargaCancelamento, a single last part. The entry names alone do not show where
    // the dots fall, so check kCaminhos before adding one.
    WsCargaCancelamento,
    WsCarregamentoEncaixeRetira,
    WsGestaoPatio,
    WsMDFe,
    WsNFe,
    WsOcorrencia,
    WsPedido,
    WsRest,
    // Sits directly under Dominio, outside ObjetosDeValor. Enumerations such as TipoPessoa and
    // StatusMDFe use it; mixing it up with EmbEnumeradores would put them in the wrong namespace.
    DominioEnumeradores,
    // The only path outside the Dominio tree. The reply classes, whose names start with RetornoOf,
    // are declared in it, and nsRetorno gives it to callers.
    SgtWebService,
};

// Indexed by Ns, with 39 paths for 39 entries: EmbPedido is 20, and element 20 is
// "Dominio.ObjetosDeValor.Embarcador.Pedido". The size comes from the strings alone and nothing
// compares it with the enum, so an Ns entry without a path would make uri read past the end.
const char* const kCaminhos[] = {
    "Dominio.ObjetosDeValor",
    "Dominio.ObjetosDeValor.CTe",
    "Dominio.ObjetosDeValor.MDFe",
    "Dominio.ObjetosDeValor.Enumerador",
    "Dominio.ObjetosDeValor.Embarcador.CTe",
    "Dominio.ObjetosDeValor.Embarcador.Carga",
    "Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga",
    "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil",
    "Dominio.ObjetosDeValor.Embarcador.Documentos",
    "Dominio.ObjetosDeValor.Embarcador.Enumeradores",
    "Dominio.ObjetosDeValor.Embarcador.Escrituracao",
    "Dominio.ObjetosDeValor.Embarcador.Filial",
    "Dominio.ObjetosDeValor.Embarcador.Financeiro",
    "Dominio.ObjetosDeValor.Embarcador.Frete",
    "Dominio.ObjetosDeValor.Embarcador.Frota",
    "Dominio.ObjetosDeValor.Embarcador.ICMS",
    "Dominio.ObjetosDeValor.Embarcador.ISS",
    "Dominio.ObjetosDeValor.Embarcador.Localidade",
    "Dominio.ObjetosDeValor.Embarcador.Logistica",
    "Dominio.ObjetosDeValor.Embarcador.NFe",
    "Dominio.ObjetosDeValor.Embarcador.Pedido",
    "Dominio.ObjetosDeValor.Embarcador.Pessoas",
    "Dominio.ObjetosDeValor.Embarcador.Produtos",
    "Dominio.ObjetosDeValor.Embarcador.Usuarios",
    "Dominio.ObjetosDeValor.WebService",
    "Dominio.ObjetosDeValor.WebService.CTe",
    "Dominio.ObjetosDeValor.WebService.Carga",
    "Dominio.ObjetosDeValor.WebService.Carga.Agrupamento",
    "Dominio.ObjetosDeValor.WebService.Carga.Resumo",
    "Dominio.ObjetosDeValor.WebService.CargaCancelamento",
    "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira",
    "Dominio.ObjetosDeValor.WebService.GestaoPatio",
    "Dominio.ObjetosDeValor.WebService.MDFe",
    "Dominio.ObjetosDeValor.WebService.NFe",
    "Dominio.ObjetosDeValor.WebService.Ocorrencia",
    "Dominio.ObjetosDeValor.WebService.Pedido",
    "Dominio.ObjetosDeValor.WebService.Rest",
    "Dominio.Enumeradores",
    "SGT.WebService",
};

// Gives the full namespace of an entry by looking up its path and passing it to nsContrato. The
// index is not checked, so ns must be one of the enumerators, never a number cast to Ns.
QString uri(Ns ns) {
    return Contratos::nsContrato(QString::fromLatin1(kCaminhos[ns]));
}

// Classes: XML name, the modules that declare it, namespace. A name listed again for a module
// is a namesake there in a further namespace, numbered in the order of the rows.
struct ClasseDef {
    // The XML name as the service spells it, in plain ASCII, because definirTipos reads it as
    // Latin-1. The odd endings of names such as PaginacaoOfint and RetornoOfCargaVQbIXuKl are part
    // of the name and must be kept letter by letter.
    const char* nome;
    // A bit mask: a row belongs to each module whose bit is set, and it is used when it shares a
    // bit with the mask given to definirTipos.
    unsigned modulos;
    // The same name may appear in several rows of one module only with different namespaces; the
    // pair of name and namespace is what tells the classes apart.
    Ns ns;
};
// Namesakes are counted separately for each module, because rows of other modules are skipped. For
// C, Motorista is WsCarga, then EmbCargaMontagemCarga, then WsGestaoPatio; for T it is WsCarga,
// then DovCTe. Add a new namesake below the existing ones of its name: placed above them, it would
// shift their numbers and make arrays hold a different class without any error. The order between
// different names does not affect the numbers.
const ClasseDef kClasses[] = {
    // WSCargas, WSNFe, WSCTe, WSMDFe
    {"Certificado", CNTM, EmbPessoas},
    {"Proprietario", CNTM, EmbFrota},
    {"TipoComunicacaoRastreador", CNTM, EmbFrota},
    {"Marca", CNTM, EmbFrota},
    {"MesoRegiao", CNTM, EmbLocalidade},
    {"Banco", CNTM, EmbFinanceiro},
    {"GrupoPessoa", CNTM, EmbPessoas},
    {"Veiculo", CNTM, WsCarga},
    {"Veiculo", C, EmbFrota},
    {"Motorista", CNTM, WsCarga},
    {"Motorista", T, DovCTe},
    {"Motorista", C, EmbCargaMontagemCarga},
    {"Motorista", C, WsGestaoPatio},
    {"SegmentoVeiculo", CNTM, EmbFrota},
    {"TecnologiaRastreador", CNTM, EmbFrota},
    {"Equipamento", CNTM, EmbFrota},
    {"Modelo", CNTM, EmbFrota},
    {"CentroResultado", CNTM, EmbFinanceiro},
    {"CentroResultado", C | T, EmbConfiguracaoContabil},
    {"RetornoOfboolean", CNTM, SgtWebService},
    {"RetornoOfstring", CNTM, SgtWebService},
    {"Empresa", CNTM, EmbPessoas},
    {"Empresa", C | N, Dov},
    {"Empresa", M, DovMDFe},
    {"DadosBancarios", CNTM, EmbFinanceiro},
    {"Regiao", CNTM, EmbLocalidade},
    {"Localidade", CNTM, EmbLocalidade},
    {"Pais", CNTM, EmbLocalidade},
    {"Pessoa", CNTM, EmbPessoas},
    {"EnderecoDadosComplementares", CNTM, EmbLocalidade},
    {"Endereco", CNTM, EmbLocalidade},
    {"TerminalPorto", CNTM, EmbPedido},
    {"Porto", CNTM, EmbPedido},
    {"Anexo", CNTM, Ws},
    {"MotoristaContato", CNTM, EmbPessoas},
    {"Navio", CNTM, EmbPedido},
    {"Schedule", CNTM, EmbPedido},
    {"Viagem", CNTM, EmbPedido},
    {"TipoOperacao", CNTM, EmbPedido},
    {"UnidadeDeMedida", CNTM, EmbProdutos},
    {"ModeloVeicular", CNTM, EmbCarga},
    {"DivisaoCapacidadeModeloVeicular", CNTM, EmbCarga},
    // WSCargas, WSNFe, WSCTe
    {"Protocolos", C, Dov},
    {"Protocolos", N | T, WsCarga},
    {"Protocolos", C, WsCarga},
    {"Pedido", C, EmbPedido},
    {"Pedido", N | T, WsCarga},
    {"Pedido", C, WsCarga},
    {"Pedido", C, WsPedido},
    {"Pedido", C, EmbCargaMontagemCarga},
    {"NotaFiscal", C | N | T, WsNFe},
    {"NotaFiscal", N, EmbNFe},
    {"NotaFiscal", C, EmbPedido},
    {"NotaFiscal", C, WsRest},
    {"Componente", C | N | T, EmbFrete},
    {"ComponenteAdicional", C | N | T, EmbFrete},
    {"TipoContainer", C | N | T, EmbPedido},
    {"Container", C | N | T, EmbPedido},
    {"ICMS", C | N | T, EmbICMS},
    {"FreteValor", C | N | T, EmbFrete},
    {"ISS", C | N | T, EmbISS},
    // WSCargas, WSNFe, WSMDFe
    {"ValePedagio", C, WsCarga},
    {"ValePedagio", N | M, DovMDFe},
    // WSCargas, WSCTe
    {"PaginacaoOfint", C | T, Ws},
    {"RetornoOfPaginacaoOfint51p1vPsU", C | T, SgtWebService},
    {"InformacaoModal", C | T, WsCTe},
    {"InformacaoCarga", C | T, WsCTe},
    {"Duplicata", C | T, WsCTe},
    {"ModalDutoviario", C | T, WsCTe},
    {"CTeComplementar", C | T, WsCTe},
    {"CTeComplementar", T, EmbCTe},
    {"CTeAnulacao", C | T, WsCTe},
    {"CTeSubstituicao", C | T, WsCTe},
    {"ModalAquaviarioContainerDocumento", C | T, WsCTe},
    {"ModalAquaviarioContainer", C | T, WsCTe},
    {"ModalRodoviario", C | T, WsCTe},
    {"Observacao", C | T, WsCTe},
    {"Observacao", C | T, DovCTe},
    {"CTe", C | T, WsCTe},
    {"CTe", C | T, EmbCTe},
    {"ContaContabil", C | T, EmbConfiguracaoContabil},
    {"CTeAnteriorNota", C | T, WsCTe},
    {"CTeAnterior", C | T, WsCTe},
    {"DocumentosCTe", C | T, WsCTe},
    {"ModalMultimodal", C | T, WsCTe},
    {"ModalFerroviarioFerrovia", C | T, WsCTe},
    {"NFe", C | T, WsCTe},
    {"ModalMultimodalContainerDocumento", C | T, WsCTe},
    {"ModalMultimodalContainer", C | T, WsCTe},
    {"ModalFerroviario", C | T, WsCTe},
    {"ModalAereo", C | T, WsCTe},
    {"DocumentoAnteriorPapel", C | T, WsCTe},
    {"DocumentoAnterior", C | T, WsCTe},
    {"ModalAquaviarioBalsa", C | T, WsCTe},
    {"ModalAquaviario", C | T, WsCTe},
    {"ModalAereoManuseio", C | T, WsCTe},
    {"QuantidadeCarga", C | T, WsCTe},
    {"ProdutoPerigoso", C | T, WsCTe},
    {"OutroDocumento", C | T, WsCTe},
    {"Seguro", C | T, WsCTe},
    {"UnidadeMedida", C | T, WsCTe},
    // WSCargas, WSNFe
    {"FinalidadeProduto", C | N, EmbProdutos},
    {"MarcaProduto", C | N, EmbProdutos},
    {"Lote", C | N, EmbProdutos},
    {"Filiais", C | N, EmbFilial},
    {"Organizacao", C | N, EmbFilial},
    {"TipoCargaEmbarcador", C | N, EmbCarga},
    {"PlanoDeConta", C | N, EmbFinanceiro},
    {"LinhaSeparacao", C | N, EmbProdutos},
    {"Volume", C | N, EmbNFe},
    {"NotaFiscalContabilizacao", C | N, EmbEscrituracao},
    {"EnderecoProduto", C | N, EmbProdutos},
    {"RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU", C | N, SgtWebService},
    {"RetornoOfint", C | N, SgtWebService},
    {"Filial", C | N, EmbFilial},
    {"Filial", C, WsCarga},
    {"Canhoto", C | N, EmbDocumentos},
    {"RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", C | N, SgtWebService},
    {"PaginacaoOfProtocolosVQbIXuKl", C | N, Ws},
    {"PropostaComercial", C | N, EmbPedido},
    {"CargaPedidoProduto", C | N, EmbCarga},
    {"Transbordo", C | N, EmbCarga},
    {"CentroCusto", C | N, EmbFinanceiro},
    {"Averbacao", C | N, WsCarga},
    {"ProdutoDivisaoCapacidade", C | N, EmbProdutos},
    {"TipoEmbalagem", C | N, EmbProdutos},
    {"Produto", C | N, EmbProdutos},
    {"Produto", C, WsPedido},
    // WSCargas
    {"BookingPortage", C, WsPedido},
    {"BookingContainer", C, WsPedido},
    {"CanalEntrega", C, EmbPedido},
    {"CanalVenda", C, EmbPedido},
    {"InformacoesAdicionais", C, WsPedido},
    {"TipoDT", C, EmbCarga},
    {"UnidadeNegocio", C, EmbPedido},
    {"Documento", C, WsCarga},
    {"EnvioCancelamentoCTe", C, WsCargaCancelamento},
    {"AtualizacaoStatusEtapa", C, WsCarga},
    {"Agrupador", C, WsCargaAgrupamento},
    {"CodigosIntegracao", C, WsCargaResumo},
    {"PortoViagem", C, WsPedido},
    {"NavioViagem", C, WsCarga},
    {"InLand", C, WsPedido},
    {"ViaTransporte", C, EmbPedido},
    {"BookingContainerDetails", C, WsPedido},
    {"BookingStatusMaritme", C, WsPedido},
    {"BookingStatusAir", C, WsPedido},
    {"Especie", C, EmbProdutos},
    {"Despachante", C, EmbPessoas},
    {"EmbarqueContainer", C, WsCarga},
    {"CargaIntegracaoCompleta", C, WsCarga},
    {"DocumentoTransporte", C, WsCarga},
    {"Justificativa", C, WsCargaCancelamento},
    {"BlocosPedidosCarregamento", C, EmbCargaMontagemCarga},
    {"TipoPercurso", C, EmbLogistica},
    {"BlocoCarregamento", C, EmbCargaMontagemCarga},
    {"BlocoCarregamento", C, WsCarga},
    {"AlteracaoPedido", C, WsPedido},
    {"PaginacaoOfProtocolosoGuvdyq5", C, Ws},
    {"RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU", C, SgtWebService},
    {"RetornoOfArrayOfDocumentacaooGuvdyq5", C, SgtWebService},
    {"RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU", C, SgtWebService},
    {"PaginacaoOfModeloVeicularYCIsJlsP", C, Ws},
    {"RetornoOfProtocolosVQbIXuKl", C, SgtWebService},
    {"RetornoOfArrayOfCargaSituacaoVQbIXuKl", C, SgtWebService},
    {"RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl", C, SgtWebService},
    {"RetornoOfArrayOfCargaIntegracaoVQbIXuKl", C, SgtWebService},
    {"RetornoOfCargaCancelamentoVQbIXuKl", C, SgtWebService},
    {"RetornoOfAgrupamentoCargaYCIsJlsP", C, SgtWebService},
    {"PaginacaoOfRetornoAlteracaoPedidoR2jBdO9H", C, Ws},
    {"RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU", C, SgtWebService},
    {"RetornoOfCargaVQbIXuKl", C, SgtWebService},
    {"PaginacaoOfValePedagioVQbIXuKl", C, Ws},
    {"RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU", C, SgtWebService},
    {"RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU", C, SgtWebService},
    {"RetornoOfCargapqvO6z3K", C, SgtWebService},
    {"RetornoOfArrayOfstringuHEDJ7Dj", C, SgtWebService},
    {"RetornoOfArrayOfCargaCancelamentog6I2ue_Sm", C, SgtWebService},
    {"RetornoOfCarregamentoPreCargaYCIsJlsP", C, SgtWebService},
    {"EnvioCancelamentoCarga", C, WsCargaCancelamento},
    {"EnvioCancelamentoAverbacaoCTe", C, WsCargaCancelamento},
    {"JustificativaCancelamento", C, WsCargaCancelamento},
    {"Carga", C, WsCarga},
    {"Carga", C, EmbCarga},
    {"RetornoOfArrayOfCargaVQbIXuKl", C, SgtWebService},
    {"RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU", C, SgtWebService},
    {"PaginacaoOfTipoOperacaoYCIsJlsP", C, Ws},
    {"RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU", C, SgtWebService},
    {"CargaCancelamento", C, WsCargaCancelamento},
    {"CargaCancelamento", C, EmbCarga},
    {"Stage", C, WsPedido},
    {"Roteirizacao", C, EmbLogistica},
    {"PedidoAgrupamento", C, WsCargaAgrupamento},
    {"CargaFilhaAguardandoIntegracao", C, WsCargaAgrupamento},
    {"CargaSituacao", C, WsCarga},
    {"CargaAgrupadaAguardandoIntegracao", C, WsCargaAgrupamento},
    {"CargaPreCalculoFreteDadosPedido", C, WsCarga},
    {"CargaPreCalculoFrete", C, WsCarga},
    {"CargaRotaFrete", C, WsCarga},
    {"PracaValePedagio", C, WsCarga},
    {"BookingPortageCargoDetails", C, WsPedido},
    {"BookingPortageRoutingInformation", C, WsPedido},
    {"BookingPortageFreight", C, WsPedido},
    {"DadosTransporte", C, WsCarga},
    {"RetornoBooking", C, WsPedido},
    {"AjusteDatasPedido", C, WsPedido},
    {"Fronteira", C, EmbLocalidade},
    {"SubareaCliente", C, EmbLogistica},
    {"Cliente", C, EmbPessoas},
    {"DadosTransporteMaritimo", C, WsCarga},
    {"RetornoAlteracaoPedido", C, WsPedido},
    {"Documentacao", C, WsCarga},
    {"FreteRota", C, EmbFrete},
    {"CargaDocumentos", C, WsCarga},
    {"RetornoOfArrayOfProtocolosVQbIXuKl", C, SgtWebService},
    {"BookingStatus", C, WsPedido},
    {"Booking", C, WsPedido},
    {"PostagemCorreios", C, WsCarga},
    {"CargaAtualizacaoRolagem", C, WsCarga},
    {"Carregamento", C, EmbCargaMontagemCarga},
    {"Carregamento", C, WsCarregamentoEncaixeRetira},
    {"Distribuicao", C, EmbCargaMontagemCarga},
    {"TipoDetalhe", C, EmbPedido},
    {"FaixaTemperatura", C, EmbCarga},
    {"EmpresaResponsavel", C, EmbPessoas},
    {"Doca", C, EmbLogistica},
    {"CargaIntegracao", C, WsCarga},
    {"PaginacaoOfTipoCargaEmbarcadorYCIsJlsP", C, Ws},
    {"RateioFreteProdutoComponentes", C, EmbFrete},
    {"RateioFreteProduto", C, EmbFrete},
    {"RetornoOfArrayOfRateioFreteProdutoknUzgH84", C, SgtWebService},
    {"Deposito", C, EmbLogistica},
    {"PerfilAcesso", C, EmbUsuarios},
    {"AgrupamentoCarga", C, WsCargaAgrupamento},
    {"EDINotfis", C, EmbDocumentos},
    {"RetornoOfArrayOfEDINotfisYCIsJlsP", C, SgtWebService},
    {"FreteNegociadoAprovador", C, EmbFrete},
    {"FreteNegociado", C, EmbFrete},
    {"CarregamentoPreCarga", C, WsCarregamentoEncaixeRetira},
    {"PaginacaoOfCarregamentoYCIsJlsP", C, Ws},
    {"Funcionario", C, EmbUsuarios},
    // WSNFe
    {"PaginacaoOfNotaFiscal6G1AQy_Sx", N, Ws},
    {"PaginacaoOfCanhoto6G1AQy_Sx", N, Ws},
    {"PaginacaoOfCanhotoAvulso6G1AQy_Sx", N, Ws},
    {"PaginacaoOfDadosNotaFiscalgj5B5PAD", N, Ws},
    {"DadosNotaFiscal", N, WsNFe},
    {"RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU", N, SgtWebService},
    {"RetornoOfCanhotoNotaFiscal6G1AQy_Sx", N, SgtWebService},
    {"RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU", N, SgtWebService},
    {"RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU", N, SgtWebService},
    {"RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU", N, SgtWebService},
    {"CanhotoNotaFiscal", N, WsNFe},
    {"CanhotoAvulso", N, WsNFe},
    {"TokenNF", N, WsNFe},
    {"NotaFiscalChave", N, WsNFe},
    // WSCTe
    {"CamposCCe", T, WsCTe},
    {"DadosDoMercante", T, WsCTe},
    {"RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU", T, SgtWebService},
    {"PaginacaoOfCTepIzbOyUQ", T, Ws},
    {"PaginacaoOfCTeComplementarpIzbOyUQ", T, Ws},
    {"RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU", T, SgtWebService},
    {"PaginacaoOfCTeAverbacaopIzbOyUQ", T, Ws},
    {"RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU", T, SgtWebService},
    {"FaturasCTe", T, WsCTe},
    {"RequestAnulacaoGerencial", T, WsCTe},
    {"RetornoIntegracaoPagamento", T, WsCTe},
    {"PaginacaoOfCTeFaturapIzbOyUQ", T, Ws},
    {"RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU", T, SgtWebService},
    {"RetornoOfDocumentosCTepIzbOyUQ", T, SgtWebService},
    {"RetornoOfFaturasCTepIzbOyUQ", T, SgtWebService},
    {"PaginacaoOfTitulopIzbOyUQ", T, Ws},
    {"RetornoOfCTepIzbOyUQ", T, SgtWebService},
    {"RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU", T, SgtWebService},
    {"RetornoOfArrayOfSituacaoCTepIzbOyUQ", T, SgtWebService},
    {"RetornoOfCTe_S2VakUsz", T, SgtWebService},
    {"CTeAverbacao", T, WsCTe},
    {"CCe", T, DovCTe},
    {"CampoCCe", T, DovCTe},
    {"Faturas", T, WsCTe},
    {"CTeFatura", T, WsCTe},
    {"Titulo", T, EmbFinanceiro},
    {"SituacaoCTe", T, WsCTe},
    {"DadosCTes", T, WsCTe},
    {"Ocorrencia", T, WsOcorrencia},
    {"ApoliceSeguro", T, EmbCTe},
    {"Seguradora", T, EmbCTe},
    {"RetornoOfArrayOfDadosAverbacao_S2VakUsz", T, SgtWebService},
    {"DadosAverbacao", T, WsCTe},
    {"TokenCte", T, WsCTe},
    // WSMDFe
    {"CIOT", M, WsMDFe},
    {"PaginacaoOfMDFeUBGeyIFJ", M, Ws},
    {"ProtocoloMDFeManual", M, WsMDFe},
    {"MDFe", M, WsMDFe},
    {"RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU", M, SgtWebService},
    {"RetornoOfStatusMDFeCgwIm_SdB", M, SgtWebService},
    {"RetornoOfMDFeUBGeyIFJ", M, SgtWebService},
    {"RetornoOfProtocoloMDFeManualUBGeyIFJ", M, SgtWebService},
    {"MDFeAquaviario", M, WsMDFe},
    {"MDFeManual", M, WsMDFe},
};

// Arrays: name, modules, and which namesake of the item class the array holds (by default
// the one its number says: ArrayOfPedido3 holds the third Pedido). The item is the name
// after "ArrayOf" without that number; a numbered array is registered under the plain name.
struct ArranjoDef {
    // Has to start with "ArrayOf", of which definirTipos cuts seven letters to find the item,
    // unless the name is one of those it handles as simple types. Digits at the end are read as a
    // number and not as part of the item's name.
    const char* nome;
    // The same kind of mask as in ClasseDef. A name may appear twice when its masks do not
    // overlap, as ArrayOfMotorista2 does for C and for T, so that each module sees a single row.
    unsigned modulos;
    // Counts from 1, so 0 is free to mean "not given". Set it only where the array's number and
    // the position of its class differ, since the number in the name is used otherwise.
    int namesake = 0;
};
// The same row can hold different classes in different modules, because the number is resolved
// within the module: ArrayOfNotaFiscal2 holds the EmbPedido class for C and the EmbNFe class for
// N. For C, ArrayOfMotorista2 and ArrayOfMotorista3 are crossed: the first holds the third
// Motorista, the second holds the second. Hence their explicit values. An item need not be a class
// either: DiaSemana is an enumeration.
const ArranjoDef kArranjos[] = {
    // WSCargas, WSNFe, WSCTe, WSMDFe
    {"ArrayOfVeiculo", CNTM},
    {"ArrayOfMotorista", CNTM},
    {"ArrayOfDadosBancarios", CNTM},
    {"ArrayOfTipoOperacao", CNTM},
    {"ArrayOfModeloVeicular", CNTM},
    {"ArrayOfEquipamento", CNTM},
    {"ArrayOfAnexo", CNTM},
    {"ArrayOfstring", CNTM},
    {"ArrayOfSchedule", CNTM},
    {"ArrayOfDivisaoCapacidadeModeloVeicular", CNTM},
    {"ArrayOfMotoristaContato", CNTM},
    // WSCargas, WSNFe, WSCTe
    {"ArrayOfNotaFiscal", C | N | T},
    {"ArrayOfContainer", C | N | T},
    {"ArrayOfComponenteAdicional", C | N | T},
    // WSCargas, WSCTe
    {"ArrayOfPedido", C | T},
    {"ArrayOfMotorista2", C, 3},
    {"ArrayOfMotorista2", T},
    {"ArrayOfDocumentoAnteriorPapel", C | T},
    {"ArrayOfDocumentoAnterior", C | T},
    {"ArrayOfModalAquaviarioContainer", C | T},
    {"ArrayOfSeguro", C | T},
    {"ArrayOfQuantidadeCarga", C | T},
    {"ArrayOfProdutoPerigoso", C | T},
    {"ArrayOfModalAquaviarioContainerDocumento", C | T},
    {"ArrayOfOutroDocumento", C | T},
    {"ArrayOfNFe", C | T},
    {"ArrayOfObservacao", C | T},
    {"ArrayOfCTe", C | T},
    {"ArrayOfContaContabil", C | T},
    {"ArrayOfObservacao2", C | T},
    {"ArrayOfCTeAnteriorNota", C | T},
    {"ArrayOfCTe2", C | T},
    {"ArrayOfCTeAnterior", C | T},
    {"ArrayOfDocumentosCTe", C | T},
    {"ArrayOfModalMultimodalContainer", C | T},
    {"ArrayOfModalMultimodalContainerDocumento", C | T},
    {"ArrayOfModalFerroviarioFerrovia", C | T},
    {"ArrayOfModalAereoManuseio", C | T},
    {"ArrayOfModalAquaviarioBalsa", C | T},
    // WSCargas, WSNFe
    {"ArrayOfProtocolos", C | N},
    {"ArrayOfOrganizacao", C | N},
    {"ArrayOfFiliais", C | N},
    {"ArrayOfVolume", C | N},
    {"ArrayOfProduto", C | N},
    {"ArrayOfNotaFiscal2", C | N},
    {"ArrayOfLote", C | N},
    {"ArrayOfCargaPedidoProduto", C | N},
    {"ArrayOfTransbordo", C | N},
    {"ArrayOfProdutoDivisaoCapacidade", C | N},
    // WSCargas
    {"ArrayOfDocumentacao", C},
    {"ArrayOfCarga", C},
    {"ArrayOfPracaValePedagio", C},
    {"ArrayOfCargaPreCalculoFreteDadosPedido", C},
    {"ArrayOfCargaIntegracao", C},
    {"ArrayOfCargaAgrupadaAguardandoIntegracao", C},
    {"ArrayOfCargaFilhaAguardandoIntegracao", C},
    {"ArrayOfCargaSituacao", C},
    {"ArrayOfPedidoAgrupamento", C},
    {"ArrayOfRoteirizacao", C},
    {"ArrayOfAtualizacaoStatusEtapa", C},
    {"ArrayOfPedido2", C},
    {"ArrayOfStage", C},
    {"ArrayOfCargaCancelamento", C},
    {"ArrayOfDocumento", C},
    {"ArrayOfPedido3", C},
    {"ArrayOfEnvioCancelamentoCTe", C},
    {"ArrayOfEnvioCancelamentoAverbacaoCTe", C},
    {"ArrayOfRetornoAlteracaoPedido", C},
    {"ArrayOfBlocoCarregamento", C},
    {"ArrayOfBlocosPedidosCarregamento", C},
    {"ArrayOfVeiculo2", C},
    {"ArrayOfDiaSemana", C},
    {"ArrayOfanyType", C},
    {"ArrayOfMotorista3", C, 2},
    {"ArrayOfSubareaCliente", C},
    {"ArrayOfNotaFiscal3", C},
    {"ArrayOfPostagemCorreios", C},
    {"ArrayOfProtocolos2", C},
    {"ArrayOfDistribuicao", C},
    {"ArrayOfBlocoCarregamento2", C},
    {"ArrayOfTipoCargaEmbarcador", C},
    {"ArrayOfRateioFreteProdutoComponentes", C},
    {"ArrayOfRateioFreteProduto", C},
    {"ArrayOfPedido4", C},
    {"ArrayOfProduto2", C},
    {"ArrayOfEDINotfis", C},
    {"ArrayOfFreteNegociadoAprovador", C},
    {"ArrayOfCarregamento", C},
    // WSNFe
    {"ArrayOfNotaFiscalChave", N},
    {"ArrayOfCanhoto", N},
    {"ArrayOfCanhotoAvulso", N},
    {"ArrayOfTokenNF", N},
    {"ArrayOfDadosNotaFiscal", N},
    // WSCTe
    {"ArrayOfCampoCCe", T},
    {"ArrayOfCTeComplementar", T},
    {"ArrayOfCTeAverbacao", T},
    {"ArrayOfCTeFatura", T},
    {"ArrayOfTitulo", T},
    {"ArrayOfSituacaoCTe", T},
    {"ArrayOfFaturas", T},
    {"ArrayOfDadosAverbacao", T},
    {"ArrayOfTokenCte", T},
    // WSMDFe
    {"ArrayOfCIOT", M},
    {"ArrayOfMDFe", M},
    {"ArrayOfTerminalPorto", M},
    // WSCargas, WSMDFe
    {"ArrayOfValePedagio", C | M},
    // WSCargas, WSCTe, WSMDFe
    {"ArrayOfint", C | T | M},
    // WSNFe, WSCTe, WSMDFe
    {"StreamBody", N | T | M},
};

// Enumerations: name, modules, namespace, members in ordinal order, and the XML name of one
// renamed because a class of its modules took its name.
struct EnumeracaoDef {
    // The name used in the catalogue, unique among the enumerations and classes of a module. Where
    // a class already has the name, the row takes another one and puts the real one in nomeXml.
    const char* nome;
    // Two rows may describe the same XML enumeration for different modules, as UnidadeMedida and
    // UnidadeMedida2 do, provided that no module is in both masks.
    unsigned modulos;
    Ns ns;
    // Names separated by spaces, so no member can contain one. A member's position is its ordinal,
    // so inserting or sorting names changes the ordinals of those that follow: in DiaSemana,
    // Domingo comes first and Sabado seventh. Spellings go out as they stand, including those that
    // look odd.
    const char* membros;
    // Stays nullptr when the catalogue name and the XML name are the same.
    const char* nomeXml = nullptr;
};
// The namespace has to be given in each row, since similar names are spread over three of them:
// TipoCanhoto is in EmbEnumeradores, TipoPessoa in DominioEnumeradores and TipoParentesco in
// DovEnumerador. UnidadeMedida shows the renaming: C and T have a class of that name in WsCTe, so
// their enumeration is listed as UnidadeMedida2 with its XML name beside it, while N and M have no
// such class and keep the plain name.
const EnumeracaoDef kEnumeracoes[] = {
    {"AcondicionamentoCarga", C, EmbEnumeradores,
     "NaoDefinido Paletizado Estivado Pendurado Granel Outros"},
    {"ClassificacaoNFe", C | N, EmbEnumeradores,
     "Todos SemClassificacao Revenda NaoRevenda NFEletronicos GrandesVolumes MateriaPrima Retira "
     "VM"},
    {"DiaSemana", C, EmbEnumeradores, "Domingo Segunda Terca Quarta Quinta Sexta Sabado"},
    {"DirecaoViagemMultimodal", CNTM, EmbEnumeradores, "Todos Norte Sul Leste Oeste"},
    {"Escolaridade", CNTM, DovEnumerador,
     "SemInstrucaoFormal EnsinoFundamental EnsinoMedio EnsinoSuperior PosGraduacao Mestrado "
     "Doutorado"},
    {"EstadoCivil", CNTM, DovEnumerador, "Outros Solteiro Casado Divorciado Desquitado Viuvo"},
    {"FerroviaResponsavel", C | T, DominioEnumeradores, "FerroviaOrigem FerroviaDestino"},
    {"FormaAverbacaoCTE", C | N | T, DominioEnumeradores, "Definitiva Provisoria"},
    {"FretePrepaid", C, EmbEnumeradores, "Collect Prepaid PrepaidAbroad"},
    {"IndicadorIE", CNTM, DominioEnumeradores,
     "ContribuinteICMS ContribuinteIsento NaoContribuinte"},
    {"IndicativoColetaEntrega", C, EmbEnumeradores, "NaoInformado Coleta Entrega"},
    {"InformacaoManuseio", C | T, DominioEnumeradores,
     "Im01 Im02 Im03 Im04 Im05 Im06 Im07 Im08 Im09 Im10 Im11 Im12 Im13 Im14 Im15 Im99"},
    {"IntegradoraAverbacao", T, EmbEnumeradores, "NaoDefinido ATM Quorum PortoSeguro ELT Senig"},
    {"ModalidadePagamentoFrete", C | N, EmbEnumeradores, "Pago A_Pagar Outros NaoDefinido"},
    {"ModalPropostaMultimodal", CNTM, EmbEnumeradores,
     "Nenhum PortoPorta PortaPorto PortaPorta PortoPorto"},
    {"ModeloNotaFiscal", C | T, DominioEnumeradores, "NFModelo01Avulsa Produtor"},
    {"ModoCompraValePedagioTarget", CNTM, EmbEnumeradores,
     "CartaoTarget PedagioTagViaFacil PedagioTagVeloe PedagioTagMoveMais"},
    {"OpcaoSimNao", C | T, DominioEnumeradores, "Nao Sim Todos"},
    {"OrgaoEmissorRG", CNTM, DovEnumerador,
     "Nenhum SSP CNH MMA DIC POF IFP POM IPF SES MAE MEX SJS SJ SPTC SECC SEJUSP"},
    {"PagamentoMaritimo", C, EmbEnumeradores, "NaoDefinido Collect Prepaid PrepaidAbroad"},
    {"ParametroRateioFormula", CNTM, EmbEnumeradores,
     "todos peso distancia porNotaFiscal ValorMercadoria porCTe porValorCTe MetroCubico "
     "porFracionadaTonelada porFracionadaMetroCubico PesoLiquido Volume"},
    {"RegimeTributario", CNTM, EmbEnumeradores,
     "NaoInformado SimplesNacional LucroReal LucroPresumido"},
    {"ResponsavelSeguro", T, EmbEnumeradores, "Transportador Embarcador"},
    {"RetornoSolicitacaoCancelamento", C | N, EmbEnumeradores,
     "Cancelada EmCancelamento CancelamentoRejeitado AguardandoAprovacao"},
    {"SeguradoraAverbacao", T, EmbEnumeradores, "NaoDefinido ATM Bradesco PortoSeguro ELT Senig"},
    {"SituacaoAlteracaoPedido", C, EmbEnumeradores,
     "AguardandoAprovacao AguardandoAprovacaoTransportador Aprovada Reprovada"},
    {"SituacaoAverbacaoFechamento", T, EmbEnumeradores, "Todas EmAberto EmFechamento Finalizada"},
    {"SituacaoCancelamentoCarga", C, EmbEnumeradores,
     "AgConfirmacao EmCancelamento Cancelada RejeicaoCancelamento Anulada Reprovada "
     "AgCancelamentoMDFe AgCancelamentoAverbacaoMDFe AgCancelamentoCTe AgCancelamentoAverbacaoCTe "
     "AgIntegracao FinalizandoCancelamento AgAprovacaoSolicitacao SolicitacaoReprovada"},
    {"SituacaoCanhoto", C | N, EmbEnumeradores,
     "Todas Pendente Justificado RecebidoFisicamente Extraviado EntregueMotorista EnviadoCliente "
     "RecebidoCliente Cancelado"},
    {"SituacaoCarga", C, EmbEnumeradores,
     "NaLogistica Nova CalculoFrete AgTransportador AgNFe PendeciaDocumentos AgImpressaoDocumentos "
     "ProntoTransporte EmTransporte LiberadoPagamento Encerrada Cancelada AgIntegracao "
     "EmTransbordo Anulada Todas PermiteCTeManual"},
    {"SituacaoCTeSefaz", C | T, DominioEnumeradores,
     "Autorizada Cancelada Denegada Rejeitada Pendente Enviada Inutilizada EmDigitacao "
     "EmCancelamento EmInutilizacao Anulado AguardandoAssinatura AguardandoAssinaturaCancelamento "
     "AguardandoAssinaturaInutilizacao AguardandoEmissaoEmail AguardandoNFSe ContingenciaFSDA "
     "AnuladoGerencialmente"},
    {"SituacaoDigitalizacaoCanhoto", C | N, EmbEnumeradores,
     "Todas PendenteDigitalizacao AgAprovocao Digitalizado DigitalizacaoRejeitada Cancelada"},
    {"SituacaoDocumento", T, EmbEnumeradores, "NaoLocalizado Aprovado Rejeitado Inconsistente"},
    {"SituacaoFatura", T, EmbEnumeradores,
     "EmAntamento Fechado Cancelado Liquidado EmFechamento EmCancelamento SemRegraAprovacao "
     "AguardandoAprovacao AprovacaoRejeitada"},
    {"SituacaoFilial", C | N, EmbEnumeradores,
     "SemSitaucao RecibidoDeMRDR RequisitoDeCompra PrecoPadraoEstimado ProntoTodosUsuarios "
     "IntencaoDescontinuar EmDescontinuacao Descontinuado DesativadoCriadoComErro"},
    {"SituacaoNFeSefaz", C | N, EmbEnumeradores, "Autorizada Cancelada Denegada"},
    {"SituacaoRetornoFreteRota", C, EmbEnumeradores,
     "Todos FreteValido TabelaNaoEncontrada NaoEncontrouTipoCarga NaoEncontrouModeloVeicularCarga "
     "MaisQueUmaTabelaParaRota"},
    {"SituacaoTrackingDocumentacao", C, EmbEnumeradores, "Todos SemRegistros TodosRegistros"},
    {"StatusAverbacaoCTe", C | T, DominioEnumeradores,
     "Pendente Sucesso Cancelado Enviado AgEmissao AgCancelamento Rejeicao Todos"},
    {"StatusCCe", T, DominioEnumeradores, "EmDigitacao Pendente Enviado Autorizado Rejeicao"},
    {"StatusEXP", C, EmbEnumeradores,
     "NaoDefinido AguardandoDistrib PEGerado EXPCancelada PEParcialGerado EXPEXPParcialDistrib "
     "Distrib PVGerado"},
    {"StatusMDFe", C | T | M, DominioEnumeradores,
     "Todos EmDigitacao Pendente Enviado Autorizado EmEncerramento Encerrado EmCancelamento "
     "Cancelado Rejeicao EmitidoContingencia AguardandoCompraValePedagio "
     "EventoInclusaoMotoristaEnviado"},
    {"StatusNfe", N, DominioEnumeradores, "Autorizado Cancelado"},
    {"StatusPedidoEmbarcador", C, EmbEnumeradores,
     "Todos NaoDefinido Aberto BloqueadoPorRegra BloqueadoPorVerba AguardandoSalesForce Liberado "
     "Encerrado"},
    {"StatusTitulo", T, EmbEnumeradores,
     "Todos EmAberto Atrazada Quitada Cancelado EmNegociacao Bloqueado"},
    {"TipoAmbiente", C | T, DominioEnumeradores, "Nenhum Producao Homologacao"},
    {"TipoArea", C, EmbEnumeradores, "Raio Poligono Ponto"},
    {"TipoAverbacaoCTe", C | T, DominioEnumeradores, "Autorizacao Cancelamento"},
    {"TipoCalculoCargaFracionada", C, EmbEnumeradores, "Nenhum Tonelada MetroCubito"},
    {"TipoCampoCCe", T, DominioEnumeradores, "Texto Inteiro Decimal Selecao Data"},
    {"TipoCancelamentoCarga", C, EmbEnumeradores, "Cancelamento Anulacao"},
    {"TipoCanhoto", C | N, EmbEnumeradores, "Todos NFe Avulso CTeSubcontratacao CTe"},
    {"TipoCarroceria", CNTM, DominioEnumeradores,
     "NaoAplicavel Aberta FechadaBau Graneleira PortaContainer Utilitario Sider Todos"},
    {"TipoCobrancaMultimodal", CNTM, EmbEnumeradores,
     "Nenhum BLLongoCurso NotaFiscalServico CTeRodoviario CTeMultimodal CTEAquaviario"},
    // Members name the platform's partners and shippers; not carried by this library.
    {"TipoComercial", C, EmbEnumeradores, ""},
    {"TipoComponenteFrete", C | N | T, EmbEnumeradores,
     "TODOS ICMS PEDAGIO DESCARGA FRETE ADVALOREM ISS OUTROS ValorKM ValorKMExcedente CLIENTE "
     "PISCONFIS INCONSISTENTE"},
    {"TipoCompraValePedagio", N | M, EmbEnumeradores, "Nenhum Cartao Tag Cupom"},
    {"TipoContaBanco", CNTM, DovEnumerador, "Nenhum Corrente Poupança Salario"},
    {"TipoCTE", C | T, DominioEnumeradores, "Todos Normal Complemento Anulacao Substituto"},
    {"TipoDocumentoAnulacao", C | T, DominioEnumeradores, "NFe CTe CTouNF"},
    {"TipoDocumentoAverbacao", C | N, EmbEnumeradores, "Conhecimento OrdemServico"},
    {"TipoDocumentoCTe", C | T, DominioEnumeradores, "NFe NF Outros"},
    {"TipoDocumentoRetorno", T | M, EmbEnumeradores, "Nenhum PDF XML Todos"},
    {"TipoEmbarcacao", CNTM, DominioEnumeradores,
     "Nenhum Alvarenga Barcaca BarcacaPropulsada Cargueiro CatamaraMisto CatamaraPassageiros "
     "ChataCargueira ChataGraneleira ChataMista ChataTanque Empurrador Estimulacao FerryBoat "
     "Flotel Flutuante CabreaGuindaste LanchaMista LanchaPassageiros LanchaPratico "
     "ManuseioDeEspias Pesquisa Rebocador Suprimento Transbordador CargaPesada Frigorifico Glp "
     "Graneleiro MineroPetroleiro MultiProposito NavioCisterna Passageiros Petroleiro "
     "PortaConteiner TanqueQuimico RoRo Draga Outros Balsa Dsv Swath Rov Ahts Ut4000 Ut750 Rsv "
     "TanqueGlp PatrolVessel TanqueGnl LançamentoDeLinhas BarcoAMotor BalsaMotorizada Mpsv "
     "Pesqueiro Psv"},
    {"TipoEmissaoCTeDocumentos", CNTM, EmbEnumeradores,
     "NaoInformado EmitePorPedidoAgrupado EmitePorNotaFiscalAgrupada EmitePorNotaFiscalIndividual "
     "EmitePorPedidoIndividual EmitePorNotaFiscalAgrupadaEntrePedidos"},
    {"TipoFavorecidoCIOT", CNTM, EmbEnumeradores, "Transportador Motorista"},
    {"TipoFilial", C | N, EmbEnumeradores, "Filial Matriz Agencia"},
    {"TipoIMO", C, EmbEnumeradores, "Todos ApenasIMO TodosDocumentos"},
    {"TipoImpressao", C | T, DominioEnumeradores, "Retrato Paisagem"},
    {"TipoInclusaoPedagioBaseCalculoICMS", C | N | M, EmbEnumeradores,
     "UsarPadrao SempreIncluir NuncaIncluir"},
    // Members name the platform's partners and shippers; not carried by this library.
    {"TipoIntegracao", C, EmbEnumeradores, ""},
    {"TipoModal", C | T, DominioEnumeradores,
     "Todos Rodoviario Aereo Aquaviario Ferroviario Dutoviario Multimodal"},
    {"TipoModalMDFe", M, DominioEnumeradores, "Todos Rodoviario Aquaviario"},
    {"TipoModeloVeicularCarga", CNTM, EmbEnumeradores,
     "SemModeloVeicular Todos Geral Reboque Tracao"},
    {"TipoMotorista", CNTM, EmbEnumeradores, "Todos Proprio Terceiro"},
    {"TipoNotaFiscalIntegrada", N, EmbEnumeradores, "Faturamento RemessaPallet"},
    {"TipoOperacaoNotaFiscal", C | N, EmbEnumeradores, "Entrada Saida"},
    {"TipoOutroDocumento", C | T, DominioEnumeradores, "Declaracao Dutoviario Outros"},
    {"TipoPagamento", C | N | T, DominioEnumeradores, "Pago A_Pagar Outros"},
    {"TipoPagamentoCIOT", CNTM, EmbEnumeradores, "SemPgto Cartao Deposito Transferencia"},
    {"TipoParentesco", CNTM, DovEnumerador,
     "Nenhum Outro Pai Mae Filhos Irmao Avo Neto Tio Sobrinho Bisavo Bisneto Primo Trisavo Trineto "
     "TioAvo SobrinhoNeto Esposo"},
    {"TipoPedido", C, EmbEnumeradores, "Entrega Coleta Reentrega"},
    {"TipoPessoa", CNTM, DominioEnumeradores, "Fisica Juridica"},
    {"TipoProbe", C, EmbEnumeradores, "NaoDefinido Probe Termografo"},
    {"TipoPropostaFeeder", C | N | T, EmbEnumeradores, "Mercosul Alianca HSBR Outros"},
    {"TipoPropostaMultimodal", CNTM, EmbEnumeradores,
     "Nenhum CargaFechada CargaFracionada Feeder VAS TakePayFeeder TAkePayCabotagem "
     "NoShowCabotagem FaturamentoContabilidade"},
    {"TipoPropriedadeContainer", C | N | T, EmbEnumeradores, "Nenhum Proprio Soc"},
    {"TipoPropriedadeVeiculo", CNTM, DominioEnumeradores, "Proprio Terceiros"},
    {"TipoProprietarioVeiculo", CNTM, DominioEnumeradores, "TACAgregado TACIndependente Outros"},
    {"TipoRateioProdutos", C, EmbEnumeradores, "Nenhum Peso Valor"},
    {"TipoRodado", CNTM, DominioEnumeradores,
     "NaoAplicavel Truck Toco CavaloMecanico VAN Utilitario Outros"},
    {"TipoSeguro", C | T, DominioEnumeradores,
     "Remetente Expedidor Recebedor Destinatario Emitente_CTE Tomador_Servico"},
    {"TipoServico", C | T, DominioEnumeradores,
     "Normal SubContratacao Redespacho RedIntermediario ServVinculadoMultimodal "
     "TransporteDePessoas TransporteDeValores ExcessoDeBagagem"},
    {"TipoServicoCarga", C | N, EmbEnumeradores,
     "Normal SubContratada NormalESubContratada Redespacho RedespachoIntermediario SVMProprio "
     "SVMTerceiro Feeder NaoInformado"},
    {"TipoServicoMultimodal", CNTM, EmbEnumeradores,
     "Nenhum Normal Subcontratacao RedespachoIntermediario VinculadoMultimodalTerceiro "
     "VinculadoMultimodalProprio Redespacho"},
    {"TipoTipoSubareaCliente", C, EmbEnumeradores,
     "Portaria Patio Estacionamento Balanca Carregamento Descarregamento"},
    {"TipoTomador", C | N | T, DominioEnumeradores,
     "NaoInformado Remetente Expedidor Recebedor Destinatario Intermediario Outros"},
    {"TipoTrackingDocumentacao", C, EmbEnumeradores, "Todos Cabotagem Feeder"},
    {"TipoTrafego", C | T, DominioEnumeradores, "Proprio Mutuo Rodoferroviario Rodoviario"},
    {"TipoUltimoPontoRoteirizacao", C, EmbEnumeradores,
     "Todos Retornando AteOrigem PontoMaisDistante"},
    {"TipoVeiculo", CNTM, DominioEnumeradores, "Tracao Reboque"},
    {"UnidadeDeMedidaCTeAereo", C | T, DominioEnumeradores,
     "Quilograma QuilogramaBruto Litros TI Unidades"},
    {"UnidadeMedida", N | M, DominioEnumeradores, "M3 KG TON UN LT MMBTU M3_ST"},
    {"UnidadeMedida2", C | T, DominioEnumeradores, "M3 KG TON UN LT MMBTU M3_ST", "UnidadeMedida"},
    {"UsoMaterial", C | N, EmbEnumeradores, "Revenda ContinuacaoProcessamento Consumo Imobilizado"},
    {"Vazio", C, EmbEnumeradores, "Todos Ida Volta"},
};

// Trailing digits of a numbered array ("ArrayOfPedido3" -> 3); 1 for none.
int numeroDoArranjo(const QString& nome, QString* semNumero) {
    // Walks back from the end over the digits, leaving fim just after the last character that is
    // not one. For "ArrayOfPedido3", 14 characters long, fim goes from 14 to 13, semNumero becomes
    // "ArrayOfPedido" and the rest, "3", is the number. A name without digits is copied whole.
    qsizetype fim = nome.size();
    // The test on fim comes first and keeps the index valid, so an empty name or one made only of
    // digits ends at 0 instead of reading before the start.
    while (fim > 0 && nome[fim - 1].isDigit())
        --fim;
    *semNumero = nome.left(fim);
    // Returning 1 for a plain name makes ArrayOfPedido mean the first Pedido without a special
    // case in the caller. A run of digits too long for an int would give 0, the result of toInt on
    // failure.
    return fim == nome.size() ? 1 : nome.mid(fim).toInt();
}

} // namespace

// Adds the types of one module to catalogo: enumerations first, then classes, then arrays, so that
// an array's item is already there when the array names it. Pass the mask of a single module. With
// two at once, their namesakes would be counted together, and a number such as the 2 in
// ArrayOfMotorista2 could point to another class. A mask that matches no row adds nothing.
void definirTipos(Contratos::Catalogo& catalogo, unsigned modulo) {
    using plat::soap::ValueKind;
    // Each matching row becomes one enumeration. Members are decoded as UTF-8, not Latin-1 like
    // the names, because some have accents, such as Poupança in TipoContaBanco. Skipping empty
    // parts keeps a doubled space between two names from adding a nameless member and shifting the
    // ordinals after it.
    for (const EnumeracaoDef& e : kEnumeracoes)
        if (e.modulos & modulo)
            catalogo.enumeracao(
                QString::fromLatin1(e.nome), uri(e.ns),
                QString::fromUtf8(e.membros).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                e.nomeXml ? QString::fromLatin1(e.nomeXml) : QString());

    // Namespaces of each XML name, gathered over its rows, in the order names first appear.
    QStringList ordem;
    // Maps each name to its namespaces in row order. A QHash has no dependable order when walked,
    // so ordem keeps the names beside it and makes the registration follow the table.
    QHash<QString, QStringList> namespaces;
    // Collects first and registers afterwards, because classe takes all namespaces of a name in
    // one call, while the rows of one name need not be adjacent.
    for (const ClasseDef& c : kClasses) {
        // Skipping rows of other modules here, before anything is counted, is what makes the
        // numbering start anew for each module.
        if (!(c.modulos & modulo))
            continue;
        const QString nome = QString::fromLatin1(c.nome);
        // Has to be tested before the append below, since operator[] creates the entry; tested
        // after it, no name would ever reach ordem, and no class would be registered.
        if (!namespaces.contains(nome))
            ordem << nome;
        // Appending keeps the table's order, which is the namesake number: for C, Pedido collects
        // EmbPedido, WsCarga, WsPedido and EmbCargaMontagemCarga, numbers 1 to 4.
        namespaces[nome] << uri(c.ns);
    }
    // One call for each name, with its whole list. Position 1 in the list is the class that an
    // array without a number refers to.
    for (const QString& nome : ordem)
        catalogo.classe(nome, namespaces.value(nome));

    // Four names are simple arrays and are caught by name before the general case. Any other row
    // goes through the name split, so a new array of a built-in type needs a branch of its own
    // here.
    for (const ArranjoDef& a : kArranjos) {
        if (!(a.modulos & modulo))
            continue;
        const QString nome = QString::fromLatin1(a.nome);
        // The item "string" is a built-in type with no row in kClasses or kEnumeracoes, so the
        // general branch would name an item that this function never registers. The same holds for
        // int and anyType below.
        if (nome == QLatin1String("ArrayOfstring")) {
            catalogo.arranjoSimples(nome, Contratos::nsArrays(), ValueKind::Text);
        } else if (nome == QLatin1String("ArrayOfint")) {
            catalogo.arranjoSimples(nome, Contratos::nsArrays(), ValueKind::Integer);
        } else if (nome == QLatin1String("ArrayOfanyType")) {
            // The items can be of any type, so they are kept as variants and not converted to a
            // single kind.
            catalogo.arranjoSimples(nome, Contratos::nsArrays(), ValueKind::Variant);
        } else if (nome == QLatin1String("StreamBody")) {
            // This name does not start with "ArrayOf": cutting seven letters would leave "ody" as
            // the item. It is registered as bytes and, unlike the other three, in the message
            // namespace.
            catalogo.arranjoSimples(nome, Contratos::nsMensagem(), ValueKind::Byte);
        } else {
            QString semNumero;
            // Also fills semNumero, which the next call uses for both the item and the XML name,
            // so this has to run first.
            const int numero = numeroDoArranjo(nome, &semNumero);
            // For ArrayOfMotorista2 in module C the number is 2 and semNumero is
            // "ArrayOfMotorista". The item is therefore Motorista, the row's 3 wins over the 2,
            // and the XML name is the plain one. In module T the row gives no namesake, so the 2
            // stands and selects the DovCTe class. For ArrayOfVeiculo the number is 1, the first
            // Veiculo is taken and no separate XML name is passed.
            catalogo.arranjo(nome, semNumero.mid(7), a.namesake ? a.namesake : numero,
                             numero > 1 ? semNumero : QString());
        }
    }
}

// Lets code outside this unit use the reply namespace without access to Ns or kCaminhos, which are
// local to it. Since it reads the same entry as the RetornoOf rows, a changed path reaches both.
QString nsRetorno() {
    return uri(SgtWebService);
}

} // namespace Frete
