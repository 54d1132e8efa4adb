/*
 * Describes a SOAP service for freight trips to the contract registry. The tables list its
 * operations, types and arrays by name, and Registrar turns them into catalogue entries, adds the
 * members of the trip request, registers the interface and finally the catalogue itself. The
 * tables refer to each other by spelling alone, so a type renamed in one must be renamed wherever
 * an operation, an array or a member mentions it.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace ApisulLog {

namespace {
using Contratos::nsContrato;
using plat::soap::IS_NLBL;
using plat::soap::IS_OPTN;

// Data-contract namespaces of the service, by path.
constexpr const char* kModelo = "ApisulLog.Integracao.Modelo";
// Namespace of the reply types, apart from RetornoMensagem and RetornoInserePreSMP, which have
// their own below. Registrar also passes it on for the contract's records.
constexpr const char* kRetorno = "ApisulLog.Integracao.Modelo.Retorno";
// Holds request types such as BuscaSMPModeloIntegracao. Not all requests are here:
// SMPModeloIntegracao and ReprogramaSMPModeloIntegracao belong to kModelo.
constexpr const char* kChamada = "ApisulLog.Integracao.Modelo.Chamada";
constexpr const char* kModeloRetorno = "ApisulLog.Modelo.Retorno";
constexpr const char* kFiltro = "ApisulLog.Modelo.Filtro.SMPPlanoViagem";
// Holds the types whose names start with PreSMP, except PreSMPCarregamentoModeloIntegracao, which
// is in kModelo.
constexpr const char* kPreSMP = "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP";
constexpr const char* kNegocioRetorno = "ApisulLog.Negocio.Integracao.Modelo.Retorno";

// Every operation first takes the caller's token.
const Contratos::OperacaoDef kOperacoes[] = {
    {"InsereSMP", "token: integer; smp: SMPModeloIntegracao2", "RetornoInsereSMP2"},
    {"BuscaSMP", "token: integer; buscaSMPModeloIntegracao: BuscaSMPModeloIntegracao2",
     "RetornoBuscaSMP2"},
    {"BuscaListaSMP", "token: integer", "RetornoBuscaListaSMP2"},
    {"CancelaSMP", "token: integer; cancelaSMPModeloIntegracao: CancelaSMPModeloIntegracao2",
     "RetornoCancelaSMP2"},
    {"InserePontoSMP",
     "token: integer; listPontoSMP: ArrayOfSMPPontoModeloIntegracao; idSMP: int64",
     "RetornoInserePontoSMP2"},
    {"FinalizaSMP", "token: integer; finalizaSMPModeloIntegracao: FinalizaSMPModeloIntegracao2",
     "RetornoFinalizaSMP2"},
    {"BuscaTiposCarga",
     "token: integer; buscaTiposCargaModeloIntegracao: BuscaTiposCargaModeloIntegracao2",
     "RetornoBuscaTiposCarga2"},
    {"BuscaTipoCarga",
     "token: integer; buscaTipoCargaModeloIntegracao: BuscaTipoCargaModeloIntegracao2",
     "RetornoBuscaTipoCarga2"},
    {"BuscaSMPPlanoViagem",
     "token: integer; buscaSMPPlanoViagem: BuscaSMPPlanoViagemModeloIntegracao2",
     "RetornoBuscaSMPPlanoViagem2"},
    {"AtualizaPreSMPCarregamento",
     "token: integer; preSMPModeloIntegracao: PreSMPCarregamentoModeloIntegracao2",
     "RetornoAtualizaPreSMPCarregamento2"},
    {"ReprogramaSMP",
     "token: integer; reprogramacaoModeloIntegracao: ReprogramaSMPModeloIntegracao2",
     "RetornoReprogramaSMP2"},
    {"InserePreSMP", "token: integer; preSMP: PreSMPModeloIntegracao2", "RetornoInserePreSMP2"},
};

// XML type names in registration order, with their namespace and the type they extend.
struct TipoDef {
    const char* nome;
    const char* ns;
    // Name of another row, or nullptr when the type extends nothing.
    const char* base = nullptr;
};
// Each base stands above the types that extend it, so it is in the catalogue first. The longest
// chain is RetornoModelo, RetornoMensagemModelo, RetornoInsereSMP; keep that order when adding
// rows.
const TipoDef kTipos[] = {
    {"BaseModeloIntegracao", kModelo},
    {"SMPModeloIntegracao", kModelo, "BaseModeloIntegracao"},
    {"ReprogramaSMPModeloIntegracao", kModelo},
    {"SMPResumidaModeloIntegracao", kModelo},
    {"TipoCargaModeloIntegracao", kModelo},
    {"SMPPlanoViagemPontoInteresseModeloIntegracao", kModelo},
    {"PreSMPCarregamentoModeloIntegracao", kModelo},
    {"SMPPlanoViagemModeloIntegracao", kModelo},
    {"PreSMPModeloIntegracao", kPreSMP},
    {"PreSMPMotoristaModeloIntegracao", kPreSMP},
    {"PreSMPPontoCargaModeloIntegracao", kPreSMP},
    {"SMPPontoCargaModeloIntegracao", kModelo},
    {"Coordenada", kModelo},
    {"MotoristaModeloIntegracao", kModelo},
    {"RastreadorModeloIntegracao", kModelo},
    {"VeiculoModeloIntegracao", kModelo},
    {"PreSMPVeiculoModeloIntegracao", kPreSMP},
    {"PreSMPRastreadorModeloIntegracao", kPreSMP},
    {"SMPPontoDocumentoSMPModeloIntegracao", kModelo},
    {"SMPPontoModeloIntegracao", kModelo},
    {"SMPPontoReprogramacaoModeloIntegracao", kModelo},
    {"PreSMPPontoModeloIntegracao", kPreSMP},
    {"BuscaTiposCargaModeloIntegracao", kChamada},
    {"FinalizaSMPModeloIntegracao", kChamada},
    {"BuscaTipoCargaModeloIntegracao", kChamada},
    {"CancelaSMPModeloIntegracao", kChamada},
    {"BuscaSMPPlanoViagemModeloIntegracao", kChamada},
    {"FiltroBuscaSMPPlanoViagem", kFiltro},
    {"BuscaSMPModeloIntegracao", kChamada},
    {"RetornoMensagem", kModeloRetorno},
    {"RetornoModelo", kRetorno},
    {"RetornoMensagemModelo", kRetorno, "RetornoModelo"},
    {"RetornoInserePreSMP", kNegocioRetorno},
    {"RetornoReprogramaSMP", kRetorno},
    {"RetornoAtualizaPreSMPCarregamento", kRetorno},
    {"RetornoFinalizaSMP", kRetorno},
    {"RetornoInserePontoSMP", kRetorno},
    {"RetornoBuscaTiposCarga", kRetorno},
    {"RetornoBuscaSMPPlanoViagem", kRetorno},
    {"RetornoBuscaTipoCarga", kRetorno},
    {"RetornoCancelaSMP", kRetorno},
    {"RetornoInsereSMP", kRetorno, "RetornoMensagemModelo"},
    {"RetornoBuscaListaSMP", kRetorno},
    {"RetornoBuscaSMP", kRetorno},
};

// Arrays of the member class of the name after "ArrayOf".
const char* const kArranjos[] = {
    "ArrayOfPreSMPPontoModeloIntegracao",
    "ArrayOfPreSMPVeiculoModeloIntegracao",
    "ArrayOfPreSMPRastreadorModeloIntegracao",
    "ArrayOfPreSMPMotoristaModeloIntegracao",
    "ArrayOfPreSMPPontoCargaModeloIntegracao",
    "ArrayOfSMPPlanoViagemModeloIntegracao",
    "ArrayOfSMPPlanoViagemPontoInteresseModeloIntegracao",
    "ArrayOfSMPResumidaModeloIntegracao",
    "ArrayOfTipoCargaModeloIntegracao",
    "ArrayOfSMPPontoReprogramacaoModeloIntegracao",
    "ArrayOfMotoristaModeloIntegracao",
    "ArrayOfSMPPontoModeloIntegracao",
    "ArrayOfVeiculoModeloIntegracao",
    "ArrayOfRastreadorModeloIntegracao",
    "ArrayOfSMPPontoCargaModeloIntegracao",
    "ArrayOfSMPPontoDocumentoSMPModeloIntegracao",
    "ArrayOfCoordenada",
    "ArrayOfFiltroBuscaSMPPlanoViagem",
    "ArrayOfRetornoMensagem",
};
} // namespace

// Fills one local catalogue step by step; the interface and its records are registered from it, so
// types, arrays and members have to be in before those calls.
void Registrar() {
    Contratos::Catalogo catalogo(QStringLiteral("ApisulLog"));
    for (const TipoDef& t : kTipos)
        catalogo.classe(QString::fromLatin1(t.nome), {nsContrato(QString::fromLatin1(t.ns))},
                        {.base = t.base ? QString::fromLatin1(t.base) : QString()});
    // Adding 7 skips the letters of "ArrayOf", leaving the item's name: ArrayOfCoordenada holds
    // Coordenada. Nothing checks the prefix, so every entry of the table must start with it.
    for (const char* nome : kArranjos)
        catalogo.arranjo(QString::fromLatin1(nome), QString::fromLatin1(nome + 7));

    const int opcional = IS_OPTN;
    // Optional means the element may be left out; with IS_NLBL it may also be sent as an explicit
    // null. Below, strings and arrays allow both, while numbers and dates may only be left out,
    // except IdRota, the one number that may be null.
    const int opcionalNulo = IS_OPTN | IS_NLBL;
    // These are the members of the smp parameter of InsereSMP. They stand in alphabetical order,
    // the default element order of .NET data contracts, so a new member belongs in its
    // alphabetical place. Array rows also give the name of the element that wraps each item.
    catalogo.membros(
        QStringLiteral("SMPModeloIntegracao2"),
        {
            {"AnoSMP", "smallint", opcional},
            {"CNPJEmbarcador", "string", opcionalNulo},
            {"CNPJTransportadora", "string", opcionalNulo},
            {"DataInicioViagem", "TXSDateTime", opcional},
            {"DocumentoControle", "string", opcionalNulo},
            {"IdEmitenteEmbarcador", "integer", opcional},
            {"IdEmitenteTransportadora", "integer", opcional},
            {"IdRota", "integer", opcionalNulo},
            {"IdSMP", "int64", opcional},
            {"IdTipoOperacao", "smallint", opcional},
            {"Manifesto", "string", opcionalNulo},
            {"Motoristas", "ArrayOfMotoristaModeloIntegracao", opcionalNulo,
             "MotoristaModeloIntegracao"},
            {"NomeRota", "string", opcionalNulo},
            {"NomeSolicitante", "string", opcionalNulo},
            {"NumeroSMP", "integer", opcional},
            {"Observacao", "string", opcionalNulo},
            {"Pontos", "ArrayOfSMPPontoModeloIntegracao", opcionalNulo, "SMPPontoModeloIntegracao"},
            {"Rastreadores", "ArrayOfRastreadorModeloIntegracao", opcionalNulo,
             "RastreadorModeloIntegracao"},
            {"Status", "string", opcionalNulo},
            {"Veiculos", "ArrayOfVeiculoModeloIntegracao", opcionalNulo, "VeiculoModeloIntegracao"},
        });

    // The action is built from a template in which the placeholder stands for the operation's
    // name, so a new row in kOperacoes needs no action of its own. The returned id ties the
    // records below to this interface.
    const QUuid guid = Contratos::registrarInterface(
        {"ISMP", "5B2B023F-CFF0-626F-907F-6461A5C8AB92", "ApisulLog", Contratos::nsPadrao(),
         QStringLiteral("utf-8"), Contratos::nsPadrao() + QStringLiteral("ISMP/%operationName%"),
         plat::soap::SoapStyle::Document},
        kOperacoes, catalogo);
    Contratos::registrarRegistrosContrato(guid, catalogo, kOperacoes,
                                          nsContrato(QString::fromLatin1(kRetorno)));
    // Comes last, when classes, arrays and members are all in; further entries belong above it.
    catalogo.registrar();
}

} // namespace ApisulLog
