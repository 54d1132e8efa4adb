#pragma once
// How a report's rows are read: one statement for each value of a parameter, in turn.
#include "reports/estorno/RelatoriosEstorno.h"

#include <QString>
#include <QStringList>

namespace Estorno {

// An analytic report of the whole year ("00") goes month by month, so that January's pages
// show after a twelfth of the work: own consumption by the month of the line's date (MES),
// credit reversal by the stored month (APURACAO_MES). Each statement sorts its rows by that
// month first and takes every figure within it, so the months' rows in turn are the year's
// rows. Anything else is one statement of MES.
// An analytic report first reads a short statement (inicio) whose rows are the first part's
// first rows without the month's figures (colunasTardias), so that page 1 shows before the
// first part's statement has sorted its month; the first part then fills those in.
struct Leitura {
    QString parametro;
    QStringList valores;
    QString inicio;
    QStringList colunasTardias;
};
Leitura leituraPorPartes(const Relatorio& relatorio, const QString& mes);

} // namespace Estorno
