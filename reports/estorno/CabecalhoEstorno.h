#pragma once
// The header fill every layout runs when it starts: the session company's logo (loaded
// once per layout: a failed load is not retried), the three parameter texts as the window
// shows them, and the database user. The same texts, with the report's kind and form,
// become the run's parameters (listed beside exported rows).
#include "reports/estorno/RelatoriosEstorno.h"

#include <QString>

namespace Estorno {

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

} // namespace Estorno
