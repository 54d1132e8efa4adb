#pragma once
// The report's four forms and kinds in one table (the computation each runs, its printed
// layout and what the header fill writes), the four layouts, and the header fill.
#include "platform/report/Report.h"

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

std::unique_ptr<plat::report::Report> criarRB_RelatorioSintetico();
std::unique_ptr<plat::report::Report> criarRB_RelatorioAnaliticos();
std::unique_ptr<plat::report::Report> criarRB_RelatorioSinteticoEstornoCredito();
std::unique_ptr<plat::report::Report> criarRB_RelatorioAnaliticosEstornoCredito();

// The header fill every layout runs when it starts: the session company's logo (loaded
// once per layout: a failed load is not retried), the three parameter texts as the window
// shows them, and the database user, read anew on every run. The same texts, with the
// report's kind and form, become the run's parameters (listed beside exported rows).
void preencherCabecalho(const Relatorio& relatorio, plat::report::Report& layout,
                        const QString& textoEmpresa, const QString& textoAno,
                        const QString& textoMes);

// The credit-reversal analytic layout shows product and ICMS columns only for the two
// "ICMS - INSUMOS" kinds (ORDER_TIPO 0 and 1); runs before each kind header prints.
void ppGroupHeaderBand5BeforePrint(plat::report::Report& layout);

} // namespace Estorno
