#pragma once
// The CNPJ group as the reports read it: the companies whose trimmed CNPJ is the same text
// (a company listed twice is one company); a company with an empty CNPJ is a group of its
// own. Two CNPJs written two ways ("44.555.666/0001-81", "44555666000181") are two groups,
// as they are for the reports' statements.
#include <QList>
#include <QString>
#include <vector>

namespace Estorno {

struct GrupoCnpj {
    QString cnpj;        // trimmed, as stored; empty for a company of its own
    QList<int> empresas; // every company of the group, whatever the user may see, in order
    int codigo() const { return empresas.first(); }
    QString listaEmpresas() const; // "1,3"
};

// Every group of the host's companies, by lowest code. One statement on the alias's
// connection.
std::vector<GrupoCnpj> gruposCnpj(const QString& banco = QStringLiteral("Data_Base"));

} // namespace Estorno
