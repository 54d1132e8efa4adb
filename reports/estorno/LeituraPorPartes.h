#pragma once
// How a report's rows are read: one statement for each value of a parameter, in turn.
#include "reports/estorno/RelatoriosEstorno.h"

#include <QString>
#include <QStringList>
#include <memory>

class QObject;

namespace plat::db {
class Query;
}

namespace Estorno {

// An analytic report of the whole year ("00") goes month by month, so that January's pages
// show after a twelfth of the work: own consumption by the month of the line's date (MES),
// credit reversal by the stored month (APURACAO_MES). Each statement sorts its rows by that
// month first and takes every figure within it, so the months' rows in turn are the year's
// rows. Anything else is one statement of MES.
// An analytic report first reads a short statement (inicio) whose rows are the first part's
// first rows without the month's figures (colunasTardias), so that page 1 shows before the
// first part's statement has sorted its month; the first part then fills those in.
// A computation whose statement takes figures read first (Relatorio::consultaFiguras) has them
// read before each statement: by the reader in parts (consultaDeFiguras), or by
// prepararConsulta for a reading in one statement.
struct Leitura {
    QString parametro;
    QStringList valores;
    QString inicio;
    QStringList colunasTardias;
};
Leitura leituraPorPartes(const Relatorio& relatorio, const QString& mes);

// A query of the figures statement, or null for a computation without one; its parameters
// are bound from the computation's query as each part is read.
std::unique_ptr<plat::db::Query> consultaDeFiguras(const Relatorio& relatorio,
                                                   QObject* dono = nullptr);

// The computation's statement in query, bound to the company, year and month
// (vincularParametros), with the figures it takes read and bound: ready to open as one
// statement.
void prepararConsulta(plat::db::Query& query, const Relatorio& relatorio, double empresa,
                      double ano, const QString& mes);

} // namespace Estorno
