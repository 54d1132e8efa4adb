/*
 * Registers one service under three interfaces: a document-style SOAP binding with 27 operations,
 * and HTTP GET and POST bindings that share a table of eleven. Static tables hold the operations,
 * the classes and the arrays, and Registrar walks them to fill a single catalogue that the three
 * interfaces share. Where a result type exists in two forms, the SOAP table names the one ending
 * in 2 and the HTTP table the plain one, so the suffix in an operation row matters.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace WSIntegracaoRavex {

namespace {
using Contratos::OperacaoDef;

// SOAP binding: every operation starts with the caller's login and password.
const OperacaoDef kOperacoesSoap[] = {
    {"sgrImportarProgramacao",
     "Login, Senha, CNPJUnidade: string; IdUnidade: integer; programacao: programacao",
     "sgrAdicionarProgramacaoResult"},
    {"sgrAdicionarProgramacao",
     "Login, Senha, CNPJUnidade: string; IdUnidade: integer; programacao: programacao",
     "sgrAdicionarProgramacaoResult"},
    {"sgrEditarProgramacao",
     "Login, Senha, CNPJUnidade: string; IdUnidade: integer; programacao: programacao",
     "sgrEditarProgramacaoResult"},
    {"sgrCancelaProgramacao",
     "Login, Senha, CNPJUnidade: string; IdUnidade: integer; cdProgramacao, cdMotivoCancelaProg, "
     "dsDetalhamentoCancela, dsEmail: string",
     "sgrCancelaProgramacaoResult2"},
    {"sgrRetornaReservasCliente",
     "Login, Senha, CNPJUnidade: string; IdUnidade: integer; dtInicial, dtFinal: TXSDateTime",
     "sgrRetornaReservasClienteResult2"},
    {"Autenticar", "Login, Senha: string", "Retorno2"},
    {"ImportarViagem", "Login, Senha: string; Viagem: Viagem", "Retorno2"},
    {"ImportarViagemFaturada", "Login, Senha: string; Viagem: Viagem", "Retorno2"},
    {"ImportarVendedor", "Login, Senha: string; Vendedor: Pessoa", "Retorno2"},
    {"ImportarGerente", "Login, Senha: string; Gerente: Pessoa", "Retorno2"},
    {"ImportarSupervisor", "Login, Senha: string; Supervisor: Pessoa", "Retorno2"},
    {"ImportarPromotor", "Login, Senha: string; Promotor: Pessoa", "Retorno2"},
    {"ImportarMotorista", "Login, Senha: string; Motorista: Motorista", "Retorno2"},
    {"ImportarCliente", "Login, Senha: string; Cliente: Cliente", "Retorno2"},
    {"ImportarTransportadora", "Login, Senha: string; Transportadora: Transportadora", "Retorno2"},
    {"ImportarProduto", "Login, Senha: string; Produto: Produto", "Retorno2"},
    {"ImportarRoteiroViagem", "Login, Senha: string; Roteiro: RoteiroViagem", "Retorno2"},
    {"ImportarViagemPlanejada", "Login, Senha: string; ViagemPlanejada: ViagemPlanejada",
     "Retorno2"},
    {"GravarLog", "Login, Senha, Texto, Arquivo: string", ""},
    {"RetornarViagemDevolucao",
     "Login, Senha, CNPJEmissor: string; viagemFechadas, viagensCanceladas: boolean; "
     "periodoHoras: integer",
     "ArrayOfRetornoDevolucao2"},
    {"RetornarAnomalias",
     "Login, Senha, CNPJEmissor: string; viagemFechadas, viagensCanceladas: boolean; "
     "periodoHoras: integer",
     "ArrayOfAnomalia2"},
    {"RetornarNFsEntregues",
     "Login, Senha, CNPJEmissor: string; viagemFechadas: boolean; periodoHoras: integer",
     "ArrayOfNotaEntregue2"},
    {"CancelarViagem",
     "Login, Senha: string; IdViagem: integer; Identificador, Cnpj, Anomalia: string", "Retorno2"},
    {"CancelarViagemPlanejada",
     "Login, Senha: string; IdViagem: integer; Identificador, Anomalia: string", "Retorno2"},
    {"ConsultaIndicadores",
     "Login, Senha: string; IdUnidade: integer; TipoRetorno, CNPJTransportadora: string; "
     "InicioPeriodo, FimPeriodo: TXSDateTime",
     "ArrayOfIndicadores"},
    {"RetornarStatusVeiculo", "Login, Senha, Placa: string", "StatusVeiculo2"},
    {"ConsultarPlacaDisponivel", "Login, Senha, Placa: string", "StatusVeiculo2"},
};

// The HTTP GET and POST bindings: the same eleven operations, every parameter a text.
const OperacaoDef kOperacoesHttp[] = {
    {"sgrCancelaProgramacao",
     "Login, Senha, CNPJUnidade, IdUnidade, cdProgramacao, cdMotivoCancelaProg, "
     "dsDetalhamentoCancela, dsEmail: string",
     "sgrCancelaProgramacaoResult"},
    {"sgrRetornaReservasCliente",
     "Login, Senha, CNPJUnidade, IdUnidade, dtInicial, dtFinal: string",
     "sgrRetornaReservasClienteResult"},
    {"Autenticar", "Login, Senha: string", "Retorno"},
    {"GravarLog", "Login, Senha, Texto, Arquivo: string", ""},
    {"RetornarViagemDevolucao",
     "Login, Senha, CNPJEmissor, viagemFechadas, viagensCanceladas, periodoHoras: string",
     "ArrayOfRetornoDevolucao"},
    {"CancelarViagem", "Login, Senha, IdViagem, Identificador, Cnpj, Anomalia: string", "Retorno"},
    {"RetornarAnomalias",
     "Login, Senha, CNPJEmissor, viagemFechadas, viagensCanceladas, periodoHoras: string",
     "ArrayOfAnomalia"},
    {"RetornarNFsEntregues", "Login, Senha, CNPJEmissor, viagemFechadas, periodoHoras: string",
     "ArrayOfNotaEntregue"},
    {"RetornarStatusVeiculo", "Login, Senha, Placa: string", "StatusVeiculo"},
    {"ConsultarPlacaDisponivel", "Login, Senha, Placa: string", "StatusVeiculo"},
    {"CancelarViagemPlanejada", "Login, Senha, IdViagem, Identificador, Anomalia: string",
     "Retorno"},
};

// XML type names in registration order; most are single classes.
struct TipoDef {
    // Converted with fromLatin1, so a name has to stay within Latin-1.
    const char* nome;
    // Unica is the default, so a row that gives just a name becomes a single class. Par leads to a
    // class declared in two forms, such as Retorno and Retorno2, and ParNaBase does the same with
    // elementoNaBase switched on.
    enum { Unica, Par, ParNaBase } forma = Unica;
};
// The four Par rows are results that both kinds of binding return: Retorno is the HTTP result of
// Autenticar and Retorno2 its SOAP result. sgrAdicionarProgramacaoResult appears in the SOAP table
// alone, so one class is enough. ReturnDataset is the sole row of the ParNaBase form.
const TipoDef kTipos[] = {
    {"sgrRetornaReservasClienteResult", TipoDef::Par},
    {"ReturnDataset", TipoDef::ParNaBase},
    {"sgrRetornaReservasCliente"},
    {"sgrAdicionarProgramacaoResult"},
    {"Retorno", TipoDef::Par},
    {"Table1"},
    {"sgrCancelaProgramacaoResult", TipoDef::Par},
    {"sgrEditarProgramacaoResult"},
    {"programacao"},
    {"DestinatarioProgramacao"},
    {"Viagem"},
    {"Anomalia"},
    {"CoordenadaRoteiro"},
    {"Indicadores"},
    {"RoteiroViagem"},
    {"ViagemPlanejada"},
    {"EntregaPlanejada"},
    {"StatusVeiculo", TipoDef::Par},
    {"ItemAnomalia"},
    {"NotaEntregue"},
    {"Pessoa"},
    {"Motorista"},
    {"Item"},
    {"Entrega"},
    {"NotaFiscal"},
    {"RetornoDevolucao"},
    {"ItemDevolucao"},
    {"Cliente"},
    {"Transportadora"},
    {"Produto"},
};

// Arrays of the single classes; the numbered ones are registered under the plain name.
struct ArranjoDef {
    // Catalogue name, the one an operation row uses when it returns the array.
    const char* nome;
    // Name of the element class, which has to be one of the names in kTipos.
    const char* item;
    // Left null when the catalogue name serves as it is; set when the catalogue name carries a
    // suffix that the XML name lacks.
    const char* nomeXml = nullptr;
};
// Three arrays come in two forms, like the paired classes: ArrayOfAnomalia2 is the SOAP result of
// RetornarAnomalias and ArrayOfAnomalia the HTTP one, both with Anomalia items. Giving
// ArrayOfAnomalia2 its XML name keeps the 2, which tells the two entries apart in the catalogue,
// out of the XML.
const ArranjoDef kArranjos[] = {
    {"ArrayOfEntrega", "Entrega"},
    {"ArrayOfTable1", "Table1"},
    {"ArrayOfDestinatarioProgramacao", "DestinatarioProgramacao"},
    {"ArrayOfAnomalia2", "Anomalia", "ArrayOfAnomalia"},
    {"ArrayOfAnomalia", "Anomalia"},
    {"ArrayOfItemAnomalia", "ItemAnomalia"},
    {"ArrayOfCoordenadaRoteiro", "CoordenadaRoteiro"},
    {"ArrayOfEntregaPlanejada", "EntregaPlanejada"},
    {"ArrayOfNotaEntregue2", "NotaEntregue", "ArrayOfNotaEntregue"},
    {"ArrayOfNotaEntregue", "NotaEntregue"},
    {"ArrayOfIndicadores", "Indicadores"},
    {"ArrayOfNotaFiscal", "NotaFiscal"},
    {"ArrayOfItem", "Item"},
    {"ArrayOfItemDevolucao", "ItemDevolucao"},
    {"ArrayOfRetornoDevolucao2", "RetornoDevolucao", "ArrayOfRetornoDevolucao"},
    {"ArrayOfRetornoDevolucao", "RetornoDevolucao"},
};
} // namespace

// Fills the catalogue in dependency order, classes, then arrays, then members, before the
// interfaces receive it.
void Registrar() {
    const QString ns = Contratos::nsRavex();
    Contratos::Catalogo catalogo(QStringLiteral("WSIntegracaoRavex"));
    for (const TipoDef& t : kTipos) {
        const QString nome = QString::fromLatin1(t.nome);
        Contratos::OpcoesClasse opcoes;
        // True for ReturnDataset alone. The options matter only on the paired branch, since
        // classeUnica is called without them.
        opcoes.elementoNaBase = t.forma == TipoDef::ParNaBase;
        // Retorno goes to classe and yields the pair, while Viagem goes to classeUnica and yields
        // one class.
        if (t.forma == TipoDef::Unica)
            catalogo.classeUnica(nome, ns);
        else
            catalogo.classe(nome, {ns}, opcoes);
    }
    // The item classes are already in the catalogue when the arrays name them, because the loop
    // above has run. For ArrayOfNotaEntregue2 the last argument is ArrayOfNotaEntregue; for the
    // thirteen rows without an XML name it is a null QString.
    for (const ArranjoDef& a : kArranjos)
        catalogo.arranjo(QString::fromLatin1(a.nome), QString::fromLatin1(a.item), 1,
                         a.nomeXml ? QString::fromLatin1(a.nomeXml) : QString());
    // The data set's schema travels as an XML document held by reference.
    for (const char* dataset : {"ReturnDataset", "ReturnDataset2"})
        catalogo.membros(QString::fromLatin1(dataset), {{"schema", "xml", plat::soap::IS_REF}});

    const QString utf8 = QStringLiteral("utf-8");
    // A slash is added between namespace and operation name here, so the action for Autenticar is
    // ns followed by /Autenticar.
    Contratos::registrarInterface(
        {"SiviraFullWebServiceSoap", "E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99", "WSIntegracaoRavex",
         ns, utf8, ns + QStringLiteral("/%operationName%"), plat::soap::SoapStyle::Document},
        kOperacoesSoap, catalogo);
    // The GET and POST registrations differ in interface name and GUID but share table, namespace
    // and style, so an operation added to kOperacoesHttp shows up in both.
    Contratos::registrarInterface({"SiviraFullWebServiceHttpGet",
                                   "B967EE7D-5068-8102-A688-E873E4CF59D9", "WSIntegracaoRavex", ns,
                                   utf8, QString(), plat::soap::SoapStyle::Rpc},
                                  kOperacoesHttp, catalogo);
    Contratos::registrarInterface({"SiviraFullWebServiceHttpPost",
                                   "6C49A10C-1583-6431-6EDC-3E776CC236E0", "WSIntegracaoRavex", ns,
                                   utf8, QString(), plat::soap::SoapStyle::Rpc},
                                  kOperacoesHttp, catalogo);
    // Runs once, after the three interfaces, as they share this one catalogue.
    catalogo.registrar();
}

} // namespace WSIntegracaoRavex
