/*
 * Describes one SOAP service to the invocation registry. The data types go into a catalogue first,
 * the interface is then registered with its one operation and that catalogue, and the GUID
 * returned by that step keys the method and parameter details added afterwards. The catalogue
 * itself is registered last.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace WS_PamCard {

void Registrar() {
    using namespace plat::soap;
    const QString ns = Contratos::nsPamCard();
    Contratos::Catalogo catalogo(QStringLiteral("WS_PamCard"));
    catalogo.classeUnica(QStringLiteral("requestTO"), ns);
    catalogo.classeUnica(QStringLiteral("fieldTO"), ns);
    // responseTO is an array of fieldTO and serves both ways: as the result of execute and as the
    // type of the request's fields member below.
    catalogo.arranjo(QStringLiteral("responseTO"), QStringLiteral("fieldTO"));
    catalogo.membros(QStringLiteral("requestTO"),
                     {
                         {"context", "string", IS_OPTN | IS_UNQL},
                         {"fields", "responseTO", IS_OPTN | IS_UNBD | IS_NLBL | IS_UNQL, "fields"},
                     });
    catalogo.membros(QStringLiteral("fieldTO"), {
                                                    {"key", "string", IS_OPTN | IS_UNQL},
                                                    {"value", "string", IS_OPTN | IS_UNQL},
                                                });

    const std::vector<Contratos::OperacaoDef> operacoes = {
        {"execute", "arg0: requestTO", "responseTO"}};
    const QUuid guid =
        Contratos::registrarInterface({"WSTransacional", "A6A849BF-5D18-B19D-674A-39B261FB9539",
                                       "WS_PamCard", ns, QString(), QString(), SoapStyle::Document},
                                      operacoes, catalogo);
    // Elements of this service are unqualified; the result is the list of fields.
    auto& reg = InvRegistry();
    const QString execute = QStringLiteral("execute");
    const QString retorno = QStringLiteral("return");
    reg.registerMethodInfo(guid, execute, {},
                           attributeText({{QStringLiteral("ReturnName"), retorno}}),
                           IS_OPTN | IS_UNQL);
    reg.registerParamInfo(guid, execute, QStringLiteral("arg0"), {}, {}, IS_UNQL);
    // The result is registered under the name return, and its array items are called fields, the
    // same name the request's member uses.
    reg.registerParamInfo(
        guid, execute, retorno, {},
        attributeText({{QStringLiteral("ArrayItemName"), QStringLiteral("fields")}}), IS_UNQL);
    catalogo.registrar();
}

} // namespace WS_PamCard
