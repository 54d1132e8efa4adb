#pragma once
// The report's shared pieces that need no window: the company and month lists, the
// choice of computation by form and kind, and the binding of the report parameters.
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

// One row of the dispatch table: which query, data source, pipeline and layout run for
// a position of "Opções" (0 analytic, other synthetic) and of "Tipo" (0 own consumption,
// other credit reversal).
struct Computacao {
    const char* query;
    const char* dataSource;
    const char* pipeline;
    const char* layout;
    bool analitico;
    bool estornoCredito;
    bool pipelineFechaConsulta;
};
const Computacao& escolherComputacao(int posicaoOpcoes, int posicaoTipo);
// The computation a layout (RB_...) shows; raises plat::Exception for an unknown name.
const Computacao& computacaoDoLayout(const QString& nomeLayout);
// The items of "Tipo" and of "Opções", in the order of their positions.
QStringList itensTipo();
QStringList itensOpcoes();

// The calendar year a typed year means, read as the 'RRRR' date mask reads it: a year of
// one or two digits is taken in the century nearest to the current year (0-49 and 50-99
// split at the current year's own half-century), any other year as it stands.
int anoCalendario(int digitado, int anoCorrente);

// How a computation's rows are read: one statement for each value of a parameter, in turn.
// An analytic computation of the whole year ("00") goes month by month, so that January's
// pages show after a twelfth of the work: own consumption by the month of the line's date
// (MES), credit reversal by the stored month (APURACAO_MES). Each statement sorts its rows by
// that month first and takes every figure within it, so the months' rows in turn are the
// year's rows. Anything else is one statement.
struct Leitura {
    QString parametro;
    QStringList valores;
};
Leitura leituraPorPartes(bool analitico, bool estornoCredito, const QString& mes);

// Binds CODIGO_EMPRESA and ANO as floating-point numbers and MES as text, and a statement's
// APURACAO_MES (the stored month to list) as "00": all of them.
void vincularParametros(plat::db::Query& query, double empresa, double ano, const QString& mes);

} // namespace Estorno
