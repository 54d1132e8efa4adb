// Interfaces, operations and their records as registered at start-up.
#include "services/Contratos.h"
#include "services/Servicos.h"

#include "platform/soap/InvokableRegistry.h"

#include <gtest/gtest.h>

using namespace plat::soap;

namespace {

// Each test starts from Servicos::Registrar and reads the process-wide registry returned by
// InvRegistry. No test here adds to or changes that registry, so the tests can run in any order.
class Contratos_ : public ::testing::Test {
protected:
    // Runs before every test, so in one process Registrar is called many times. The exact totals
    // below, 16 interfaces and 283 operations, hold only if a repeated call leaves the earlier
    // registrations as they are instead of appending them again.
    void SetUp() override { Servicos::Registrar(); }
};

// Both prefixes end in a slash, so the tables append the next segment directly.
// Contratos::nsRavex() is joined with an explicit "/" instead; mixing up the two forms gives a
// doubled or missing slash and a failed comparison.
const QString kPadrao = QStringLiteral("http://tempuri.org/");
const QString kContrato = QStringLiteral("http://schemas.datacontract.org/2004/07/");

// One expected row of the registry. operacoes is only a count, and acao is the action template
// with its %operationName% placeholder still in place. The last columns are QString because many
// of their values are built by concatenation.
struct InterfaceEsperada {
    const char* nome;
    const char* modulo;
    const char* guid;
    int operacoes;
    QString ns;
    QString codificacao;
    QString acao;
    SoapStyle estilo;
};

// Compares the whole registry with a table, by position. A new interface needs a row at the place
// where it is registered, and a new operation changes both its row's count and the total at the
// end.
TEST_F(Contratos_, SixteenInterfacesInOrderWith283Operations) {
    const auto doc = SoapStyle::Document;
    const auto rpc = SoapStyle::Rpc;
    const QString utf8 = QStringLiteral("utf-8");
    const QString ravex = Contratos::nsRavex();
    // The action templates come in four shapes: namespace plus interface name (ICargas), namespace
    // alone (WsCopiaSoap), a urn joined with "#" (ISDMCep), and empty (the HttpGet and HttpPost
    // interfaces, WSTransacional and LeitorCarnesWS). Encoding is compared as text, so "utf-8" and
    // "UTF-8" are different values here, and WSTransacional has none.
    const InterfaceEsperada esperadas[] = {
        {"ICargas", "WSCargas", "84AE44A1-D31A-3469-0250-07F89224BC94", 101, kPadrao, utf8,
         kPadrao + "ICargas/%operationName%", doc},
        {"INFe", "WSNFe", "962A44B6-80C1-3A54-84D7-09A893F36BCC", 34, kPadrao, utf8,
         kPadrao + "INFe/%operationName%", doc},
        {"ICTe", "WSCTe", "34419398-8DEB-8BCA-3692-08ABF2F5E622", 42, kPadrao, utf8,
         kPadrao + "ICTe/%operationName%", doc},
        {"IMDFe", "WSMDFe", "5C66A51F-2581-396D-29FE-2EF0CA825275", 11, kPadrao, utf8,
         kPadrao + "IMDFe/%operationName%", doc},
        {"ISMP", "ApisulLog", "5B2B023F-CFF0-626F-907F-6461A5C8AB92", 12, kPadrao, utf8,
         kPadrao + "ISMP/%operationName%", doc},
        {"SiviraFullWebServiceSoap", "WSIntegracaoRavex", "E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99",
         27, ravex, utf8, ravex + "/%operationName%", doc},
        {"SiviraFullWebServiceHttpGet", "WSIntegracaoRavex", "B967EE7D-5068-8102-A688-E873E4CF59D9",
         11, ravex, utf8, "", rpc},
        {"SiviraFullWebServiceHttpPost", "WSIntegracaoRavex",
         "6C49A10C-1583-6431-6EDC-3E776CC236E0", 11, ravex, utf8, "", rpc},
        {"ISDMCep", "WS_CEP", "FBC15975-7967-BAC4-3087-4AD43087F34B", 9, "urn:U_SDM-ISDMCep", utf8,
         "urn:U_SDM-ISDMCep#%operationName%", rpc},
        {"ISDM", "WS_MDE", "6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181", 9, "urn:U_SDM-ISDM", utf8,
         "urn:U_SDM-ISDM#%operationName%", rpc},
        {"WSTransacional", "WS_PamCard", "A6A849BF-5D18-B19D-674A-39B261FB9539", 1,
         Contratos::nsPamCard(), "", "", doc},
        {"WsCopiaSoap", "U_WSIntegracaoCTF", "E69F53A7-E4D3-927F-A353-7E60B55C7EED", 2, kPadrao,
         utf8, kPadrao + "%operationName%", doc},
        {"InvoiceCareServicesSoap", "InvoiceCareServices1", "FD8528D2-28B5-6B58-DB7B-2B480F856475",
         2, kPadrao, utf8, kPadrao + "%operationName%", doc},
        {"ATMWebSvrPortType", "U_AverbacaoSeguroATM", "7B838219-78E4-EEC2-9CDB-E58C0CBE8435", 7,
         "urn:ATMWebSvr", "ISO-8859-1", "urn:ATMWebSvr#%operationName%", rpc},
        {"LeitorCarnesWS", "WSIntegracaoSafeTrace", "A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD", 1,
         Contratos::nsSafeTrace(), "UTF-8", "", doc},
        {"VisiLog_Rotas_PRO_WSSoap", "U_RoterizacaoVisilogWS",
         "9077118E-58D1-808B-0617-66BCB229FBDB", 3, kPadrao, utf8, kPadrao + "%operationName%",
         doc},
    };
    // Held by reference because the loop compares element addresses with what find returns; a
    // copied container would have other addresses.
    const auto& registradas = InvRegistry().interfaces();
    // Stops the test on a size mismatch, because the loop indexes the registered list with the
    // positions of the expected one and would otherwise read past its end.
    ASSERT_EQ(registradas.size(), std::size(esperadas));
    for (std::size_t i = 0; i < std::size(esperadas); ++i) {
        const InterfaceEsperada& e = esperadas[i];
        const InterfaceInfo& r = registradas[i];
        SCOPED_TRACE(e.nome);
        EXPECT_EQ(r.name, e.nome);
        EXPECT_EQ(r.module, e.modulo);
        // Compared as parsed identifiers, so letter case and braces do not matter. The table
        // writes them without braces, while the ICargas lookup in the next test uses them.
        EXPECT_EQ(r.guid, QUuid::fromString(QLatin1String(e.guid)));
        EXPECT_EQ(r.operations.size(), e.operacoes);
        EXPECT_EQ(r.ns, e.ns);
        EXPECT_EQ(r.encoding, e.codificacao);
        EXPECT_EQ(r.defaultAction, e.acao);
        EXPECT_EQ(r.style, e.estilo);
        // Both lookups, by identifier and by name, must return the very element stored in the
        // list. Pointer equality also shows that no two rows share a key, since the later one
        // would then resolve to the earlier or the reverse.
        EXPECT_EQ(InvRegistry().find(r.guid), &r);
        EXPECT_EQ(InvRegistry().find(r.name), &r);
    }
    // The sum of the counts in the table: 101 + 34 + 42 + 11 + 12 + 27 + 11 + 11 + 9 + 9 + 1 + 2 +
    // 2 + 7 + 1 + 3 = 283.
    EXPECT_EQ(InvRegistry().operationCount(), 283);
}

// Checks operation order at three positions and then the step from template to final action for
// each template shape in the table.
TEST_F(Contratos_, ICargasByGuidWithItsActions) {
    const InterfaceInfo* cargas = InvRegistry().find(
        QUuid::fromString(QStringLiteral("{84AE44A1-D31A-3469-0250-07F89224BC94}")));
    ASSERT_NE(cargas, nullptr);
    EXPECT_EQ(cargas->name, "ICargas");
    EXPECT_EQ(cargas->operations.size(), 101);
    EXPECT_EQ(cargas->ns, kPadrao);
    EXPECT_EQ(cargas->operations.front().name, "GerarEncaixeRetira");
    // Positions count from zero, so this is the 29th operation. Inserting an operation ahead of it
    // shifts the index even when the name lookups still work.
    EXPECT_EQ(cargas->operations[28].name, "AdicionarCarga");
    EXPECT_EQ(cargas->operations.back().name, "AtualizarPrevisaoEntrega");
    EXPECT_EQ(cargas->soapAction("AdicionarCarga"), "http://tempuri.org/ICargas/AdicionarCarga");

    // An empty template stays empty; the operation name is not used as a fallback action.
    EXPECT_EQ(InvRegistry()
                  .find(QStringLiteral("SiviraFullWebServiceHttpGet"))
                  ->soapAction("RetornarStatusVeiculo"),
              "");
    EXPECT_EQ(
        InvRegistry().find(QStringLiteral("SiviraFullWebServiceSoap"))->soapAction("Autenticar"),
        Contratos::nsRavex() + "/Autenticar");
    EXPECT_EQ(InvRegistry().find(QStringLiteral("ISDMCep"))->soapAction("ConsultaCep"),
              "urn:U_SDM-ISDMCep#ConsultaCep");
    EXPECT_EQ(InvRegistry().find(QStringLiteral("WsCopiaSoap"))->soapAction("RecuperarCopia"),
              "http://tempuri.org/RecuperarCopia");
}

// Method records must be present on every operation of the six listed interfaces and absent on all
// others. Parameter records are checked in one direction only: they must be empty outside the
// list, while inside it a missing one is not reported here.
TEST_F(Contratos_, OnlyTheDataContractInterfacesAndPamCardHaveRecords) {
    const QStringList comRegistros{"ICargas", "INFe", "ICTe", "IMDFe", "ISMP", "WSTransacional"};
    for (const InterfaceInfo& i : InvRegistry().interfaces()) {
        SCOPED_TRACE(i.name.toStdString());
        const bool deveTer = comRegistros.contains(i.name);
        for (const Operation& op : i.operations) {
            EXPECT_EQ(op.method.has_value(), deveTer) << op.name.toStdString();
            if (!deveTer) {
                EXPECT_TRUE(op.records.isEmpty()) << op.name.toStdString();
            }
        }
    }
}

// Every operation of the data-contract interfaces: method record "<op>Result" (optional,
// nillable), and the return element's record last, in the namespace of the result wrappers.
TEST_F(Contratos_, DataContractMethodAndReturnRecords) {
    // WSTransacional has records too but is left out, because its return element is called
    // "return" rather than being formed from the operation name. ParameterRecordsFollowTheirTypes
    // covers it.
    for (const char* nome : {"ICargas", "INFe", "ICTe", "IMDFe", "ISMP"}) {
        const InterfaceInfo* i = InvRegistry().find(QString::fromLatin1(nome));
        for (const Operation& op : i->operations) {
            SCOPED_TRACE((i->name + "." + op.name).toStdString());
            ASSERT_TRUE(op.method);
            // For AdicionarCarga the whole attribute text is [ReturnName="AdicionarCargaResult"].
            // The comparison is exact, so an extra attribute or a different spacing fails.
            EXPECT_EQ(op.method->attributes, "[ReturnName=\"" + op.name + "Result\"]");
            EXPECT_EQ(op.method->flags, IS_OPTN | IS_NLBL);
            ASSERT_FALSE(op.records.isEmpty());
            // Position matters: parameter records come first and the return element closes the
            // list, so a parameter record appended after it would break this.
            EXPECT_EQ(op.records.back().name, op.name + "Result");
            // ISMP is skipped because its result wrappers do not share one namespace. The two
            // checks after the loop show two different ones, for InsereSMP and InserePreSMP.
            if (i->name != "ISMP") {
                EXPECT_EQ(op.records.back().ns(), kContrato + "SGT.WebService");
            }
        }
    }
    const InterfaceInfo* smp = InvRegistry().find(QStringLiteral("ISMP"));
    EXPECT_EQ(smp->operation("InsereSMP")->record("InsereSMPResult")->ns(),
              kContrato + "ApisulLog.Integracao.Modelo.Retorno");
    EXPECT_EQ(smp->operation("InserePreSMP")->record("InserePreSMPResult")->ns(),
              kContrato + "ApisulLog.Negocio.Integracao.Modelo.Retorno");
}

// When existe is false the test expects no record for the parameter, and atributos and flags are
// not read. That differs from a record with empty attributes: numeroBooking has one, with only
// IS_NLBL set, while codigoBooking has none.
struct RegistroEsperado {
    const char* interface_;
    const char* operacao;
    const char* parametro;
    bool existe;
    QString atributos;
    int flags;
};

TEST_F(Contratos_, ParameterRecordsFollowTheirTypes) {
    const QString carga =
        "[Namespace=\"" + kContrato + "Dominio.ObjetosDeValor.WebService.Carga\"]";
    const QString enumeradores = "[Namespace=\"" + kContrato + "Dominio.Enumeradores\"]";
    const QString arrays =
        QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
    const QString modelo = kContrato + "ApisulLog.Integracao.Modelo";
    // The AverbarCarga rows can be read against its signature in SignaturesAsDeclared: integer
    // codigoBooking and TXSDecimal novoValorMercadoria have no record, string numeroBooking is
    // only nillable, and forma, of type FormaAverbacaoCTE, carries a namespace but no flag. Array
    // parameters add an ArrayItemName naming the element of each item, such as "int" or "TokenNF".
    const RegistroEsperado casos[] = {
        {"ICargas", "AdicionarCarga", "cargaIntegracao", true, carga, IS_NLBL},
        {"ICargas", "AtualizarCarga", "protocolo", true, carga, IS_NLBL},
        {"ICargas", "AverbarCarga", "forma", true, enumeradores, 0},
        {"ICargas", "AverbarCarga", "numeroBooking", true, "", IS_NLBL},
        {"ICargas", "AverbarCarga", "codigoBooking", false, "", 0},
        {"ICargas", "AverbarCarga", "novoValorMercadoria", false, "", 0},
        {"ICargas", "InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", false, "", 0},
        {"ICargas", "AgruparCargas", "ProtocoloCargas", true,
         "[Namespace=\"" + arrays + "\", ArrayItemName=\"int\"]", IS_NLBL},
        {"INFe", "IntegrarNotasFiscais", "TokensXMLNotasFiscais", true,
         "[Namespace=\"" + kContrato +
             "Dominio.ObjetosDeValor.WebService.NFe\", ArrayItemName=\"TokenNF\"]",
         IS_NLBL},
        {"INFe", "IntegrarNotasFiscais", "protocolo", true, carga, IS_NLBL},
        {"INFe", "EnviarArquivoXMLNFe", "arquivo", true,
         "[Namespace=\"http://schemas.microsoft.com/Message\"]", 0},
        {"INFe", "EnvioNFeColeta", "listaChaves", true,
         "[Namespace=\"" + arrays + "\", ArrayItemName=\"string\"]", IS_NLBL},
        {"INFe", "EnviarImagemCanhoto", "dataEntregaNotaCliente", false, "", 0},
        {"ICTe", "BuscarCTes", "tipoDocumentoRetorno", true,
         "[Namespace=\"" + kContrato + "Dominio.ObjetosDeValor.Embarcador.Enumeradores\"]", 0},
        {"ICTe", "BuscarCTes", "protocolo", true, carga, IS_NLBL},
        {"ICTe", "BuscarCTes", "inicio", false, "", 0},
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario", "statusMDFe", true, enumeradores, 0},
        {"ISMP", "InsereSMP", "smp", true, "[Namespace=\"" + modelo + "\"]", IS_NLBL},
        {"ISMP", "InsereSMP", "token", false, "", 0},
        {"ISMP", "InserePontoSMP", "listPontoSMP", true,
         "[Namespace=\"" + modelo + "\", ArrayItemName=\"SMPPontoModeloIntegracao\"]", IS_NLBL},
        {"ISMP", "InserePontoSMP", "idSMP", false, "", 0},
        {"ISMP", "InserePreSMP", "preSMP", true,
         "[Namespace=\"" + kContrato + "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP\"]",
         IS_NLBL},
        {"WSTransacional", "execute", "arg0", true, "", IS_UNQL},
        {"WSTransacional", "execute", "return", true, "[ArrayItemName=\"fields\"]", IS_UNQL},
    };
    for (const RegistroEsperado& c : casos) {
        SCOPED_TRACE(std::string(c.operacao) + "." + c.parametro);
        const Operation* op =
            InvRegistry().find(QString::fromLatin1(c.interface_))->operation(c.operacao);
        ASSERT_NE(op, nullptr);
        const ParamRecord* r = op->record(c.parametro);
        // Presence is settled first and ends the test on a mismatch. After it, a null record can
        // only mean the row expected none, so the attribute checks are skipped.
        ASSERT_EQ(r != nullptr, c.existe);
        if (r) {
            EXPECT_EQ(r->attributes, c.atributos);
            EXPECT_EQ(r->flags, c.flags);
        }
    }
    const Operation* execute =
        InvRegistry().find(QStringLiteral("WSTransacional"))->operation("execute");
    EXPECT_EQ(execute->method->attributes, "[ReturnName=\"return\"]");
    // Unlike the data-contract operations, this method record is unqualified rather than nillable,
    // as are its arg0 and return records.
    EXPECT_EQ(execute->method->flags, IS_OPTN | IS_UNQL);
}

TEST_F(Contratos_, SignaturesAsDeclared) {
    // Renders an operation as "name:type" items joined by spaces, then " -> " and the result type.
    // Only var and out parameters get a prefix. With no parameters the text starts with " -> ", as
    // for BuscarCargasPorTransportador; with no result it ends with it, as for AS_Execute.
    auto assinatura = [](const char* interface_, const char* operacao) {
        const Operation* op =
            InvRegistry().find(QString::fromLatin1(interface_))->operation(operacao);
        QStringList partes;
        for (const Parameter& p : op->params)
            partes << (p.direction == ParamDirection::InOut ? "var "
                       : p.direction == ParamDirection::Out ? "out "
                                                            : "") +
                          p.name + ":" + p.type;
        return partes.join(' ') + " -> " + op->result;
    };
    EXPECT_EQ(assinatura("ICargas", "AverbarCarga"),
              "protocoloIntegracaoCarga:integer codigoBooking:integer numeroBooking:string "
              "codigoOrdemServico:integer numeroOrgemServico:string forma:FormaAverbacaoCTE "
              "novoValorMercadoria:TXSDecimal -> RetornoOfboolean2");
    EXPECT_EQ(assinatura("ICargas", "BuscarCargasPorTransportador"),
              " -> RetornoOfArrayOfCargaVQbIXuKl2");
    EXPECT_EQ(assinatura("IMDFe", "SolicitarEmissaoMDFe"),
              "mdfeManual:MDFeManual2 -> RetornoOfProtocoloMDFeManualUBGeyIFJ2");
    EXPECT_EQ(assinatura("ISDMCep", "AS_GetRecords"),
              "ProviderName:widestring Count:integer Options:integer CommandText:widestring "
              "var Params:variant var OwnerData:variant out RecsOut:integer -> variant");
    EXPECT_EQ(assinatura("ISDM", "AS_Execute"),
              "ProviderName:widestring CommandText:widestring var Params:variant "
              "var OwnerData:variant -> ");
    EXPECT_EQ(assinatura("SiviraFullWebServiceSoap", "ImportarVendedor"),
              "Login:string Senha:string Vendedor:Pessoa -> Retorno2");
    EXPECT_EQ(assinatura("SiviraFullWebServiceHttpPost", "CancelarViagem"),
              "Login:string Senha:string IdViagem:string Identificador:string Cnpj:string "
              "Anomalia:string -> Retorno");
    EXPECT_EQ(assinatura("WSTransacional", "execute"), "arg0:requestTO -> responseTO");

    const Operation* averba =
        InvRegistry().find(QStringLiteral("ATMWebSvrPortType"))->operation("averbaATM");
    // Three leading parameters and then 46 more, 49 in all. Index 3 is therefore the first of the
    // 46, "Serie", and the last is "TipoDeViagem".
    ASSERT_EQ(averba->params.size(), 3 + 46);
    EXPECT_EQ(averba->params[3].name, "Serie");
    EXPECT_EQ(averba->params.back().name, "TipoDeViagem");
    for (const InterfaceInfo& i : InvRegistry().interfaces())
        if (i.name == "ATMWebSvrPortType" || i.name == "SiviraFullWebServiceHttpGet")
            for (const Operation& op : i.operations) {
                // Each operation of these two interfaces must take at least two parameters, all of
                // them text. The size check also keeps an operation with no parameters from
                // passing the loop below unnoticed.
                ASSERT_GE(op.params.size(), 2) << op.name.toStdString();
                for (const Parameter& p : op.params)
                    EXPECT_TRUE(p.type == "widestring" || p.type == "string")
                        << (op.name + "." + p.name).toStdString();
            }
}

TEST_F(Contratos_, CopyServiceCarriesItsLoginHeaderOnEveryOperation) {
    const InterfaceInfo* copia = InvRegistry().find(QStringLiteral("WsCopiaSoap"));
    // Must hold before front() is used, since that is undefined on an empty list.
    ASSERT_EQ(copia->headers.size(), 1);
    const HeaderClass& h = copia->headers.front();
    EXPECT_EQ(h.name, "SoapLogin");
    EXPECT_EQ(h.ns, kPadrao);
    // An empty method list goes with a header that is not tied to particular operations, and
    // required is false, so the header is optional. Naming methods here would narrow where it
    // applies.
    EXPECT_TRUE(h.methods.isEmpty());
    EXPECT_FALSE(h.required);
    EXPECT_EQ(h.cls->name(), "SoapLogin");
    EXPECT_TRUE(h.cls->isHeader());
    // The header belongs to this one interface; registering it for another would make that service
    // carry it as well.
    for (const InterfaceInfo& i : InvRegistry().interfaces()) {
        if (i.name != "WsCopiaSoap") {
            EXPECT_TRUE(i.headers.isEmpty()) << i.name.toStdString();
        }
    }
}

} // namespace
