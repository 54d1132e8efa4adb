#pragma once
// The report's shared pieces that need no window: the company and month lists, the items
// of the kind and form choices, and the binding of the report parameters.
#include <QString>
#include <QStringList>

namespace plat::db {
class Query;
}

namespace Estorno {

// Companies the user may see: CODIGO_EMPRESA and RAZAO_SOCIAL as " 01 - NAME"
// (the code in two digits after a blank for the sign; "###" when it does not fit).
QStringList sqlEmpresas();
// "00" "<Todos>", then the twelve months (NUMERO, MES), named as the computations name them.
QStringList sqlMeses();

// The items of "Tipo" and of "Opções", in the order of their positions (Tipo and Forma of
// RelatoriosEstorno.h).
QStringList itensTipo();
QStringList itensOpcoes();

// The calendar year a typed year means, read as the 'RRRR' date mask reads it: a year of
// one or two digits is taken in the century nearest to the current year (0-49 and 50-99
// split at the current year's own half-century), any other year as it stands.
int anoCalendario(int digitado, int anoCorrente);
// The year a report runs for, as the window and the batch tool read a typed year: one or
// two digits in the century nearest the server's current year (asked only then).
int anoDoRelatorio(int digitado);

// Binds CODIGO_EMPRESA and ANO as floating-point numbers and MES as text, and a statement's
// APURACAO_MES (the stored month to list) as "00": all of them.
void vincularParametros(plat::db::Query& query, double empresa, double ano, const QString& mes);

} // namespace Estorno
