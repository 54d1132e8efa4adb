/*
 * Runs the registration function of each contract module in table order, then starts the JSON
 * units, and undoes it all on release. One flag guards against registering twice.
 */
#include "services/Servicos.h"

#include "services/ModulosContrato.h"
#include "services/UDeDadosParaJSON.h"
#include "services/uJSON.h"

#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace Servicos {

namespace {
bool g_registrados = false;

void (*const kModulos[])() = {
    WSCargas::Registrar,
    WSNFe::Registrar,
    WSCTe::Registrar,
    WSMDFe::Registrar,
    ApisulLog::Registrar,
    WSIntegracaoRavex::Registrar,
    WS_CEP::Registrar,
    WS_MDE::Registrar,
    WS_PamCard::Registrar,
    U_WSIntegracaoCTF::Registrar,
    InvoiceCareServices1::Registrar,
    U_AverbacaoSeguroATM::Registrar,
    WSIntegracaoSafeTrace::Registrar,
    U_RoterizacaoVisilogWS::Registrar,
};
} // namespace

void Registrar() {
    if (g_registrados)
        return;
    // Set before the modules run, so a nested call would return at once.
    g_registrados = true;
    for (auto registrar : kModulos)
        registrar();
    uJSON::Iniciar();
    UDeDadosParaJSON::Iniciar();
}

void Liberar() {
    // The JSON units go in the reverse of their starting order, before the registries are emptied.
    UDeDadosParaJSON::Finalizar();
    uJSON::Finalizar();
    plat::soap::InvRegistry().clear();
    plat::soap::RemClassRegistry().clear();
    g_registrados = false;
}

} // namespace Servicos
