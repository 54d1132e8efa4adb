#pragma once
// The batch tool's database modes: --atualizar-banco installs or upgrades the plug-in's own
// objects; --verificar-banco tells whether the host database has everything the reports need.
// --versao-banco says whether the database needs --atualizar-banco (the package's
// post-installation step asks it). They return the tool's exit code.
#include <QSqlDatabase>

int atualizarBanco();
int verificarBanco();
int versaoBanco();
// One line on standard error when the host's plug-in objects are older than this build.
void avisarSeBancoAntigo(const QSqlDatabase& conexao);
