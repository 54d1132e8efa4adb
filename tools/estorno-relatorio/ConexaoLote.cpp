/*
 * Opens the session the reports run in and then reads the typed period with its help, so
 * abrirConexao has to come before periodoDasOpcoes.
 */
#include "tools/estorno-relatorio/ConexaoLote.h"

#include "platform/db/ConnectionSettings.h"
#include "session/U_FuncoesServidor.h"
#include "tools/estorno-relatorio/BancoLote.h"

std::unique_ptr<TDataModule_Library> abrirConexao(bool avisar) {
    plat::db::ConnectionSettings::load(QStringLiteral("estorno")).requireOrRaise();
    auto modulo = std::make_unique<TDataModule_Library>();
    DataModule_Library = modulo.get();
    modulo->Database1->open();
    if (avisar)
        avisarSeBancoAntigo(modulo->Database1->connection());
    return modulo;
}

Estorno::Periodo periodoDasOpcoes(const Opcoes& opcoes) {
    const auto ano = Estorno::Periodo::lerAno(opcoes.ano, DataHoraServidor().date().year());
    if (!ano)
        throw ErroDeArgumento(QStringLiteral("--ano deve ser um ano, como 2026"));
    // The month passes unchanged because lerOpcoes has already checked it; only the year had to
    // wait for the server.
    return {*ano, opcoes.mes};
}
