#pragma once
// The report's four printed layouts, with what goes with them: the table of the four
// reports (RelatoriosEstorno.h), the month-by-month reading (LeituraPorPartes.h) and the
// header fill (CabecalhoEstorno.h). The layouts of each kind are built in their own file
// (LayoutsConsumoProprio.cpp, LayoutsEstornoCredito.cpp) from the pieces of PecasLayout.h.
#include "platform/report/Report.h"
#include "reports/estorno/CabecalhoEstorno.h"
#include "reports/estorno/LeituraPorPartes.h"
#include "reports/estorno/RelatoriosEstorno.h"

#include <memory>

namespace Estorno {

// Own consumption.
std::unique_ptr<plat::report::Report> criarRB_RelatorioSintetico();
std::unique_ptr<plat::report::Report> criarRB_RelatorioAnaliticos();
// Credit reversal on benefited outflows.
std::unique_ptr<plat::report::Report> criarRB_RelatorioSinteticoEstornoCredito();
std::unique_ptr<plat::report::Report> criarRB_RelatorioAnaliticosEstornoCredito();

} // namespace Estorno
