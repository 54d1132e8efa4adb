#pragma once
// What the month close recorded for a company's CNPJ group, read by the report window to
// tell the user that a month on screen changed since it was closed.
#include "platform/report/Decimal.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace plat::report {
class DataPipeline;
}

namespace Estorno {

struct Relatorio;

struct FechamentoRegistrado {
    plat::report::Decimal valor; // the month's synthetic figure when it was closed
    QString data;                // "05/04/2026"
};

// The current close of a month for the CNPJ group of a company (:EMPRESA, :ANO, :MES as a
// number, :TIPO "CONSUMO", "CREDITO" or empty for both): one row per kind, with the close's
// id, date ("DATA"), date and time ("QUANDO"), user, folder, figure, rows and fingerprint.
// The one statement the window and the month close ask it with.
QStringList sqlFechamentoVigente();

// The current close of the month (mes "01" to "12") of the company's group for the report's
// kind; nothing for the whole year, a month never closed, or a database without the close's
// tables. One small statement on the alias's connection.
std::optional<FechamentoRegistrado>
fechamentoRegistrado(const Relatorio& relatorio, int empresa, int ano, const QString& mes,
                     const QString& banco = QStringLiteral("Data_Base"));

// The month figure from the rows a run has read: the synthetic figure summed over its rows,
// or the month figure every analytic line of own consumption carries. Nothing while the
// rows it needs are not all in, and for the credit reversal's analytic form (its lines carry
// no figure of the synthetic's).
std::optional<plat::report::Decimal> valorDoMes(const Relatorio& relatorio,
                                                plat::report::DataPipeline& linhas);

// "Atenção: o valor de 03/2026 mudou desde o fechamento de 05/04/2026", or empty when the
// figure is the one closed (to the cent).
QString avisoDeMudanca(const FechamentoRegistrado& fechamento, const plat::report::Decimal& atual,
                       int ano, const QString& mes);

} // namespace Estorno
