/*
 * Registers IMDFe, a document-style interface of eleven operations on MDFe documents, two with a
 * full signature and nine by name. Registrar builds the catalogue from the shared freight types,
 * registers the interface, then the contract's records under the GUID it gets back, and the
 * catalogue last.
 */
#include "services/CatalogoFrete.h"
#include "services/ModulosContrato.h"

namespace WSMDFe {

namespace {
// Operations of IMDFe in declaration order; the published contract holds the parameters of
// those declared by name only.
const Contratos::OperacaoDef kOperacoes[] = {
    Contratos::soNome("BuscarMDFes"),
    Contratos::soNome("BuscarMDFesPorCarga"),
    Contratos::soNome("BuscarMDFesPorPeriodo"),
    Contratos::soNome("BuscarMDFePorProtocolo"),
    Contratos::soNome("SolicitarEncerramentoMDFePorChaveCTe"),
    Contratos::soNome("EnviarArquivoXMLMDFe"),
    Contratos::soNome("ConsultaStatusMDFePorChaveCTe"),
    {"SolicitarEmissaoMDFe", "mdfeManual: MDFeManual2", "RetornoOfProtocoloMDFeManualUBGeyIFJ2"},
    Contratos::soNome("BuscarMDFesPorMDFeManual"),
    Contratos::soNome("EnviarMDFeAquaviario"),
    {"AtualizarSituacaoMDFeAquaviario",
     "chaveMDFe: string; statusMDFe: StatusMDFe; protocolo: string; dataEvento: TXSDateTime; "
     "mensagemRetornoSefaz, motivo: string",
     "RetornoOfboolean2"},
};
} // namespace

void Registrar() {
    Contratos::Catalogo catalogo(QStringLiteral("WSMDFe"));
    Frete::definirTipos(catalogo, Frete::M);
    // The signature of AtualizarSituacaoMDFeAquaviario repeats string because groups keep the
    // parameter order: chaveMDFe, statusMDFe and protocolo need three groups although the first
    // and third share a type.
    const QUuid guid = Contratos::registrarInterface(
        {"IMDFe", "5C66A51F-2581-396D-29FE-2EF0CA825275", "WSMDFe", Contratos::nsPadrao(),
         QStringLiteral("utf-8"), Contratos::nsPadrao() + QStringLiteral("IMDFe/%operationName%"),
         plat::soap::SoapStyle::Document},
        kOperacoes, catalogo);
    Contratos::registrarRegistrosContrato(guid, catalogo, kOperacoes, Frete::nsRetorno());
    catalogo.registrar();
}

} // namespace WSMDFe
