/*
 * Registers INFe, a document-style interface for invoices, their delivery receipts and the images
 * of these. Its operation table mixes four full signatures with rows that give a name only.
 * Registrar runs in four steps that build on one another: the shared freight types enter the
 * catalogue, the interface is registered with table and catalogue, the contract's records follow
 * under the returned GUID, and the catalogue is registered at the end.
 */
#include "services/CatalogoFrete.h"
#include "services/ModulosContrato.h"

namespace WSNFe {

namespace {
// Operations of INFe in declaration order; the published contract holds the parameters of
// those declared by name only.
const Contratos::OperacaoDef kOperacoes[] = {
    Contratos::soNome("BuscarNotasFiscaisVinculadas"),
    Contratos::soNome("EnviarStreamImagemCanhoto"),
    Contratos::soNome("EnviarImagemCanhotoLeituraOCR"),
    {"EnviarImagemCanhoto",
     "latitude, longitude: string; usuario, canhoto: integer; tokenImagem: string; "
     "dataEntregaNotaCliente: TXSDateTime; chaveNFe: string; numeroNota, serieNota: integer; "
     "cnpjCpfEmissor: string",
     "RetornoOfboolean2"},
    Contratos::soNome("BuscarCargasAguardandoNotasFiscais"),
    Contratos::soNome("ConfirmarRecebimentoCargaAguardandoNotasFiscais"),
    {"EnviarArquivoXMLNFe", "arquivo: StreamBody", "RetornoOfstring2"},
    {"IntegrarNotasFiscais", "protocolo: Protocolos2; TokensXMLNotasFiscais: ArrayOfTokenNF",
     "RetornoOfboolean2"},
    Contratos::soNome("IntegrarNotasFiscaisComAverbacaoeValePedagio"),
    Contratos::soNome("IntegrarNotaFiscal"),
    Contratos::soNome("InformarCancelamentoNotaFiscal"),
    Contratos::soNome("IntegrarNotaFiscalPorPedido"),
    Contratos::soNome("SolicitarNotasFiscais"),
    Contratos::soNome("BuscarCanhotosAvulsos"),
    Contratos::soNome("BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario"),
    Contratos::soNome("ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario"),
    Contratos::soNome("ExcluirNotaFiscalPorChave"),
    Contratos::soNome("ExcluirNotaFiscal"),
    Contratos::soNome("RemoverNotaFiscal"),
    Contratos::soNome("InformarNotasFiscaisPorNumeroControle"),
    Contratos::soNome("InformarDadosContabeisNotaFiscal"),
    Contratos::soNome("IntegrarDadosNotasFiscais"),
    Contratos::soNome("EnviarStreamImagemOcorrencia"),
    Contratos::soNome("EnviarDigitalizacaoCanhoto"),
    Contratos::soNome("EnviarImagemOcorrencia"),
    Contratos::soNome("BuscarCanhotosNotasFiscaisDigitalizados"),
    Contratos::soNome("ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais"),
    Contratos::soNome("BuscarCanhoto"),
    Contratos::soNome("BuscarCanhotoPorChaveNFe"),
    Contratos::soNome("SolicitarCancelamentoDoPedido"),
    {"EnvioNFeColeta",
     "numeroOS, numeroContainer: string; taraContainer: TXSDecimal; listaLacres, listaChaves: "
     "ArrayOfstring",
     "RetornoOfboolean2"},
    Contratos::soNome("BuscarNotasPorNumeroCarga"),
    Contratos::soNome("EnviarXMLNotaFiscal"),
    Contratos::soNome("VincularNotaFiscal"),
};
} // namespace

void Registrar() {
    Contratos::Catalogo catalogo(QStringLiteral("WSNFe"));
    // The types have to be in place before the two registrations below, which both receive this
    // catalogue.
    Frete::definirTipos(catalogo, Frete::N);
    // EnviarImagemCanhoto shows how a signature reads: latitude and longitude are strings, usuario
    // and canhoto integers, and the list goes on through six more to cnpjCpfEmissor, ten
    // parameters in seven groups. The action for it is nsPadrao() followed by
    // INFe/EnviarImagemCanhoto.
    const QUuid guid = Contratos::registrarInterface(
        {"INFe", "962A44B6-80C1-3A54-84D7-09A893F36BCC", "WSNFe", Contratos::nsPadrao(),
         QStringLiteral("utf-8"), Contratos::nsPadrao() + QStringLiteral("INFe/%operationName%"),
         plat::soap::SoapStyle::Document},
        kOperacoes, catalogo);
    // Takes the same kOperacoes as the interface, so an operation added to the table reaches both
    // calls without further change here.
    Contratos::registrarRegistrosContrato(guid, catalogo, kOperacoes, Frete::nsRetorno());
    catalogo.registrar();
}

} // namespace WSNFe
