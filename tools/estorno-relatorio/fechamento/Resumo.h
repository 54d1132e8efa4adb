#pragma once
// What the close leaves beside the groups for the fiscal manager: resumo.csv (one line per
// group and kind, the filed figure in cents, the group's EFD file last) and resumo.pdf (the
// same table and a bar per group and kind: one page for a few groups, further pages for
// many). Amounts come from exact decimals, never through floating point.
#include "reports/estorno/Periodo.h"
#include "tools/estorno-relatorio/fechamento/Grupos.h"
#include "tools/estorno-relatorio/fechamento/RegistroGrupo.h"

#include <QString>
#include <vector>

struct LinhaResumo {
    const Grupo* grupo;
    const Figura* figura;
    // With --pasta-efd: the group's applied EFD file (column EFD), and what its step said.
    QString efd;
    QString observacaoEfd;
};

// The notes of a line: the group's run's, and a word when another group's CNPJ has the same
// digits.
QString observacaoDoResumo(const LinhaResumo& l);

void escreverResumoCsv(const QString& arquivo, const std::vector<LinhaResumo>& linhas);
void escreverResumoPdf(const QString& arquivo, const Estorno::Periodo& periodo,
                       const std::vector<LinhaResumo>& linhas, const QString& usuario);
