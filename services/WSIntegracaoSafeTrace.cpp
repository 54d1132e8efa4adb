/*
 * Registers a document-style SOAP interface with a single operation, named xml, that takes three
 * widestring parameters and returns one.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace WSIntegracaoSafeTrace {

namespace {
// The operation and its first parameter are both called xml; these are contract names, not types.
const Contratos::OperacaoDef kOperacoes[] = {
    {"xml", "xml, codigoEmpresa, senha: widestring", "widestring"},
};
} // namespace

void Registrar() {
    const Contratos::Catalogo semTipos(QStringLiteral("WSIntegracaoSafeTrace"));
    Contratos::registrarInterface({"LeitorCarnesWS", "A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD",
                                   "WSIntegracaoSafeTrace", Contratos::nsSafeTrace(),
                                   QStringLiteral("UTF-8"), QString(),
                                   plat::soap::SoapStyle::Document},
                                  kOperacoes, semTipos);
}

} // namespace WSIntegracaoSafeTrace
