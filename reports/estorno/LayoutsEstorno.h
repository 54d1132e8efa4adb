#pragma once
// The four printed layouts of the report and the routine that fills their headers.
#include "platform/report/Report.h"

#include <memory>

namespace Estorno {

// Names of the header and footer elements the fill routine writes, per layout.
struct ElementosCabecalho {
    const char* logo;
    const char* empresa;
    const char* ano;
    const char* mes;
    const char* usuario;
};

std::unique_ptr<plat::report::Report> criarRB_RelatorioSintetico();
std::unique_ptr<plat::report::Report> criarRB_RelatorioAnaliticos();
std::unique_ptr<plat::report::Report> criarRB_RelatorioSinteticoEstornoCredito();
std::unique_ptr<plat::report::Report> criarRB_RelatorioAnaliticosEstornoCredito();
// By the layout's name (RB_...); raises plat::Exception for an unknown name.
std::unique_ptr<plat::report::Report> criarLayout(const QString& nome);
const ElementosCabecalho& elementosCabecalho(const QString& nomeLayout);

// The header fill every layout runs when it starts: the session company's logo (loaded
// once per layout: a failed load is not retried), the three parameter texts as the window
// shows them, and the database user. The same texts, with the layout's kind and form,
// become the run's parameters (listed beside exported rows).
struct Cabecalho {
    QString empresa;
    QString ano;
    QString mes;
    QString usuario;
};
// The part that asks the server (the user, and the logo into the layout): done before the
// report's rows start coming, as the connection serves nothing else while they come.
Cabecalho lerCabecalho(plat::report::Report& layout, const QString& textoEmpresa,
                       const QString& textoAno, const QString& textoMes);
void preencherCabecalho(plat::report::Report& layout, const Cabecalho& cabecalho);
// Both, for rows that are not coming from the same connection meanwhile.
void preencherCabecalho(plat::report::Report& layout, const QString& textoEmpresa,
                        const QString& textoAno, const QString& textoMes);

// The credit-reversal analytic layout shows product and ICMS columns only for the two
// "ICMS - INSUMOS" kinds (ORDER_TIPO 0 and 1); runs before each kind header prints.
void ppGroupHeaderBand5BeforePrint(plat::report::Report& layout);

} // namespace Estorno
