#pragma once
// The batch tool's own connection and what it reads first from it: the library's data module
// on a connection of the tool's, from settings that name a server (never libpq's defaults by
// accident), and the period typed on the command line, its year read against the server's.
#include "reports/estorno/Periodo.h"
#include "session/U_Datamodule_Library.h"
#include "tools/estorno-relatorio/Opcoes.h"

#include <memory>

// avisar: say once, on standard error, when the host's plug-in objects are older than the
// tool (a group's process of the close leaves that to the close).
std::unique_ptr<TDataModule_Library> abrirConexao(bool avisar = true);

// --ano and --mes of the options, once connected. Raises ErroDeArgumento.
Estorno::Periodo periodoDasOpcoes(const Opcoes& opcoes);
