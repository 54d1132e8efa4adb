#pragma once
// A single run of the batch tool: one report as PDF, CSV or XLSX, or the month's E111 line.
#include "tools/estorno-relatorio/Opcoes.h"

Saida executarRelatorio(const Opcoes& opcoes);
Saida executarLinhaE111(const Opcoes& opcoes);
