/*
 * Registers a document-style SOAP interface of three operations that exchange nothing but strings,
 * the dates and the lot included, so its type catalogue stays empty.
 */
#include "services/Contratos.h"
#include "services/ModulosContrato.h"

namespace U_RoterizacaoVisilogWS {

namespace {
const Contratos::OperacaoDef kOperacoes[] = {
    {"getRotas", "SeacAut, Lote, status, codRota, date: string", "string"},
    {"deletePedidosLote", "SeacAut, Lote, Justificativa: string", "string"},
    {"getRotasPer", "SeacAut, Lote, status, codRota, dateI, dateF: string", "string"},
};
} // namespace

void Registrar() {
    const QString ns = Contratos::nsPadrao();
    const Contratos::Catalogo semTipos(QStringLiteral("U_RoterizacaoVisilogWS"));
    // The action is the namespace directly followed by the operation name; no separator is added
    // between them here.
    Contratos::registrarInterface(
        {"VisiLog_Rotas_PRO_WSSoap", "9077118E-58D1-808B-0617-66BCB229FBDB",
         "U_RoterizacaoVisilogWS", ns, QStringLiteral("utf-8"),
         ns + QStringLiteral("%operationName%"), plat::soap::SoapStyle::Document},
        kOperacoes, semTipos);
}

} // namespace U_RoterizacaoVisilogWS
