#pragma once
// The report's four forms and kinds in one table: the computation each runs, its printed
// layout and the header elements its fill writes.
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
    // The parameter that reads a whole year one month at a time (see leituraPorPartes), or
    // nullptr: the year in one statement.
    const char* parametroDoMes;
    // The short statement read before the first month's (LeituraPorPartes), or nullptr, and
    // the columns (comma-separated) it leaves for the month's statement to fill in.
    const char* consultaInicial;
    const char* colunasTardias;
    // A statement read before each of the computation's statements, whose row gives the
    // figures it takes as parameters (plat::querysource::PartFigures), or nullptr.
    const char* consultaFiguras;
    // The column of the month's figure (synthetic: summed over the month's rows) or of a
    // document's part of it (analytic: summed over the document's lines).
    const char* colunaDoValor;
    // The kind as the batch tool names it ("consumo", "credito") and as the month close
    // records it ("CONSUMO", "CREDITO").
    const char* nomeTipo;
    const char* tipoRegistrado;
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

} // namespace Estorno
