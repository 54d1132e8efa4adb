/*
 * Registers ICTe, a document-style interface for operations on CTe freight documents. Two kinds of
 * rows sit in the operation table: four carry a full signature, and the rest only a name made by
 * soNome. Registrar fills a catalogue with the shared freight types, registers the interface with
 * the table and that catalogue, uses the returned GUID to register the records of the contract,
 * and finishes by registering the catalogue.
 */
#include "services/CatalogoFrete.h"
#include "services/ModulosContrato.h"

namespace WSCTe {

namespace {
// Operations of ICTe in declaration order; the published contract holds the parameters of
// those declared by name only.
const Contratos::OperacaoDef kOperacoes[] = {
    Contratos::soNome("BuscarAverbacaoCTes"),
    {"BuscarCTes",
     "protocolo: Protocolos2; tipoDocumentoRetorno: TipoDocumentoRetorno; inicio, limite: integer",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    Contratos::soNome("BuscarCTesTk"),
    Contratos::soNome("BuscarCTesPorCarga"),
    Contratos::soNome("BuscarCTesPorOcorrencia"),
    Contratos::soNome("BuscarCTesPorBoleto"),
    Contratos::soNome("BuscarCTesPorPeriodo"),
    Contratos::soNome("BuscarCTesPorPeriodoTk"),
    Contratos::soNome("BuscarCTesComplementaresAguardandoIntegracao"),
    Contratos::soNome("ConfirmarIntegracaoCTeComplementar"),
    Contratos::soNome("GerarCCe"),
    Contratos::soNome("EnviarCCe"),
    Contratos::soNome("ConfirmarRecebimentoCancelamentoCTeComplementar"),
    Contratos::soNome("BuscarCTePorProtocolo"),
    Contratos::soNome("InformarPrevisaoPagamentoCTe"),
    Contratos::soNome("ConfirmarPagamentoCTe"),
    Contratos::soNome("BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta"),
    Contratos::soNome("BuscarTitulosPorPeriodo"),
    Contratos::soNome("BuscarCTeCanceladoPorProtocolo"),
    Contratos::soNome("ConfirmarConsultaCTeCancelado"),
    Contratos::soNome("BuscarOutrosDocsPorPeriodo"),
    Contratos::soNome("BuscarFaturaCTes"),
    {"QuitarTituloCTe",
     "codigoTitulo: integer; dataPagamento, observacao: string; valorAcrescimo, valorDesconto: "
     "TXSDecimal",
     "RetornoOfboolean2"},
    Contratos::soNome("BuscarFaturasCTePorProtocolo"),
    Contratos::soNome("BuscarNotaFiscal"),
    Contratos::soNome("BuscarCTesFaturadosPendenteDeIntegracao"),
    Contratos::soNome("ConfirmarIntegracaoCTeFaturado"),
    {"VerificarSituacaoCTe", "chavesCTe: ArrayOfstring", "RetornoOfArrayOfSituacaoCTepIzbOyUQ2"},
    Contratos::soNome("EnviarArquivoXMLCTe"),
    {"AnularCTe",
     "protocoloCTe: integer; dataEventoDesacordo: string; valorCTeSustituicao: TXSDecimal; "
     "cnpjTomador, observacaoCTeAnulacao, observacaoCTeSustituicao: string",
     "RetornoOfboolean2"},
    Contratos::soNome("IntegrarDadosCTesAnteriores"),
    Contratos::soNome("IntegrarCTesAnteriores"),
    Contratos::soNome("ReemitirCTesRejeitados"),
    Contratos::soNome("RetornarIntegracaoPagamento"),
    Contratos::soNome("BuscarCTePorChave"),
    Contratos::soNome("EnviarCTeAnterior"),
    Contratos::soNome("EnviarDadosAverbacao"),
    Contratos::soNome("BuscarDadosAverbacao"),
    Contratos::soNome("SalvarDadosDoMercante"),
    Contratos::soNome("IntegrarDadosCTeAnteriores"),
    Contratos::soNome("RealizarAnulacaoGerencial"),
    Contratos::soNome("EnviarCTe"),
};
} // namespace

void Registrar() {
    Contratos::Catalogo catalogo(QStringLiteral("WSCTe"));
    // The type definitions come from the shared freight catalogue, which the WSMDFe and WSNFe
    // modules also call, each with its own constant. A change made there for one service can
    // therefore reach the others.
    Frete::definirTipos(catalogo, Frete::T);
    // In a signature, names before a colon share its type and semicolons part the groups:
    // QuitarTituloCTe takes codigoTitulo as an integer, dataPagamento and observacao as strings,
    // and valorAcrescimo and valorDesconto as TXSDecimal, five parameters in all. BuscarCTes gets
    // the action nsPadrao() followed by ICTe/BuscarCTes.
    const QUuid guid = Contratos::registrarInterface(
        {"ICTe", "34419398-8DEB-8BCA-3692-08ABF2F5E622", "WSCTe", Contratos::nsPadrao(),
         QStringLiteral("utf-8"), Contratos::nsPadrao() + QStringLiteral("ICTe/%operationName%"),
         plat::soap::SoapStyle::Document},
        kOperacoes, catalogo);
    // This call takes the same table and catalogue as the registration above, plus the GUID it
    // returned, so it can only come after it.
    Contratos::registrarRegistrosContrato(guid, catalogo, kOperacoes, Frete::nsRetorno());
    catalogo.registrar();
}

} // namespace WSCTe
