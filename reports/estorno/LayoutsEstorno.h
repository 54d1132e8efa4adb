#pragma once
// The report's four forms and kinds in one table (the computation each runs, its printed
// layout and what the header fill writes), the four layouts, and the header fill.
#include "platform/report/Report.h"

#include <QStringList>

#include <memory>
#include <span>

namespace Estorno {

// In the order of the window's "Opções" and "Tipo" (itensOpcoes(), itensTipo()).
enum class Forma { Analitico, Sintetico };
enum class Tipo { ConsumoProprio, EstornoCredito };

// Names of the header and footer elements the fill routine writes, per layout.
struct ElementosCabecalho {
    const char* logo;
    const char* empresa;
    const char* ano;
    const char* mes;
    const char* usuario;
};

// One of the four reports.
struct Relatorio {
    Forma forma;
    Tipo tipo;
    // The query component's name (Qr_...), which is also the name of its statement
    // (linhasConsulta).
    const char* consulta;
    // The parameter that reads a whole year one month at a time (see leituraPorPartes), or
    // nullptr: the year in one statement.
    const char* parametroDoMes;
    // A new layout (RB_...), not yet bound to rows.
    std::unique_ptr<plat::report::Report> (*criarLayout)();
    ElementosCabecalho cabecalho;
};

const Relatorio& relatorio(Forma forma, Tipo tipo);
// By the positions of "Opções" (0 analytic, other synthetic) and of "Tipo" (0 own
// consumption, other credit reversal).
const Relatorio& escolherRelatorio(int posicaoOpcoes, int posicaoTipo);
// All four, for those that go through every one.
std::span<const Relatorio, 4> relatorios();

// How a report's rows are read: one statement for each value of a parameter, in turn. An
// analytic report of the whole year ("00") goes month by month, so that January's pages
// show after a twelfth of the work: own consumption by the month of the line's date (MES),
// credit reversal by the stored month (APURACAO_MES). Each statement sorts its rows by that
// month first and takes every figure within it, so the months' rows in turn are the year's
// rows. Anything else is one statement of MES.
struct Leitura {
    QString parametro;
    QStringList valores;
};
Leitura leituraPorPartes(const Relatorio& relatorio, const QString& mes);

std::unique_ptr<plat::report::Report> criarRB_RelatorioSintetico();
std::unique_ptr<plat::report::Report> criarRB_RelatorioAnaliticos();
std::unique_ptr<plat::report::Report> criarRB_RelatorioSinteticoEstornoCredito();
std::unique_ptr<plat::report::Report> criarRB_RelatorioAnaliticosEstornoCredito();

// The header fill every layout runs when it starts: the session company's logo (loaded
// once per layout: a failed load is not retried), the three parameter texts as the window
// shows them, and the database user. The same texts, with the report's kind and form,
// become the run's parameters (listed beside exported rows).
struct Cabecalho {
    QString empresa;
    QString ano;
    QString mes;
    QString usuario;
};
// The part that asks the server (the user, and the logo into the layout): done before the
// report's rows start coming, as the connection serves nothing else while they come.
Cabecalho lerCabecalho(const Relatorio& relatorio, plat::report::Report& layout,
                       const QString& textoEmpresa, const QString& textoAno,
                       const QString& textoMes);
void preencherCabecalho(const Relatorio& relatorio, plat::report::Report& layout,
                        const Cabecalho& cabecalho);
// Both, for rows that are not coming from the same connection meanwhile.
void preencherCabecalho(const Relatorio& relatorio, plat::report::Report& layout,
                        const QString& textoEmpresa, const QString& textoAno,
                        const QString& textoMes);

// The credit-reversal analytic layout shows product and ICMS columns only for the two
// "ICMS - INSUMOS" kinds (ORDER_TIPO 0 and 1); runs before each kind header prints.
void ppGroupHeaderBand5BeforePrint(plat::report::Report& layout);

} // namespace Estorno
