#pragma once
// The close's EFD step: with --pasta-efd, the ERP's EFD ICMS/IPI file of each group's CNPJ and
// month applied (both kinds' E111 at once, as the EFD commands do) and written into the
// group's folder, after every group's figures are in and before the summary and the manifest,
// so that both list it.
#include "reports/estorno/Periodo.h"
#include "tools/estorno-relatorio/Opcoes.h"
#include "tools/estorno-relatorio/fechamento/Grupos.h"

#include <QString>
#include <map>
#include <vector>

struct EfdDoFechamento {
    QString arquivo;    // "<group>/EFD-<the ERP's name>", in the month's folder; empty: none
    QString observacao; // for the summary: what was applied, or why there is no file
};

// Fills porGrupo (by the group's code) and returns Saida::Ok; a group without a file of its
// month in the folder, or with nothing to reverse, is only noted. A file refused, or an error,
// stops the close: returns its code, with the message said, and the close writes nothing.
Saida aplicarEfdsDoFechamento(const std::vector<Grupo>& grupos, const Estorno::Periodo& periodo,
                              const QString& pastaMes, const Opcoes& opcoes,
                              std::map<int, EfdDoFechamento>& porGrupo);
