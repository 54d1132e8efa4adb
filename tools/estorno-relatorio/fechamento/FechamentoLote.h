#pragma once
// The month close of the batch tool: every report of every CNPJ group the user may see,
// written whole into one folder or not at all, and recorded in the plug-in's tables; and the
// later check of a closed month against what was recorded. The parts: Grupos (which groups),
// Execucao (a process per group and kind), GrupoDoFechamento (what such a process does),
// Replica (reading from a standby), Resumo and Manifesto (what the folder holds besides the
// groups), RegistroBanco (the record) and Pastas (folder and record agreeing after a crash).
// Each returns the tool's exit code; database and file errors are raised as plat::Exception.
#include "tools/estorno-relatorio/Opcoes.h"

Saida executarFechamento(const Opcoes& opcoes);
Saida executarConferir(const Opcoes& opcoes);
// One group and kind, run by the close in a process of its own.
Saida executarGrupoDoFechamento(const Opcoes& opcoes);
