#pragma once
// The groups a close or a check covers: the CNPJ groups of the companies asked for (or of
// every company the user may see), each only when the user may see every company in it, and
// the folder each gets in the month's folder.
#include "reports/estorno/GrupoCnpj.h"

#include <QList>
#include <QString>
#include <vector>

struct Grupo : Estorno::GrupoCnpj {
    // The CNPJ's digits, or "empresa-N" for an empty one; "<digits>-empresa-N" when another
    // group's CNPJ has the same digits (written another way), so that each keeps its own.
    QString pasta;
    bool mesmosDigitos = false;
};

// Raises ErroDeArgumento for a company that does not exist, a group with a company the user
// may not see (naming them), or no company at all.
std::vector<Grupo> gruposDoFechamento(const QList<int>& pedidas);

// The group's companies and CNPJ as the summary and the messages show them.
QString descreverGrupo(const Grupo& g);
