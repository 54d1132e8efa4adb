#pragma once
// The batch tool's database modes: --atualizar-banco installs or upgrades the plug-in's own
// objects; --verificar-banco tells whether the host database has everything the reports need.
// Both return the tool's exit code.

int atualizarBanco();
int verificarBanco();
