/*
 * Turns a report's table entry and a chosen month into the statements to run. A reading in parts
 * gets its parameter and values from one function and a query for the figures from another, while
 * a reading in one statement gets a query with its text, parameters and figures set. Both routes
 * share the same figures query.
 */
#include "reports/estorno/LeituraPorPartes.h"

#include "platform/db/Query.h"
#include "platform/querysource/PartFigures.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/ListasEstorno.h"

namespace Estorno {

Leitura leituraPorPartes(const Relatorio& relatorio, const QString& mes) {
    const QString todos = QStringLiteral("00");
    Leitura leitura;
    if (relatorio.consultaInicial) {
        leitura.inicio = QString::fromLatin1(relatorio.consultaInicial);
        leitura.colunasTardias =
            QString::fromLatin1(relatorio.colunasTardias).split(QLatin1Char(','));
    }
    // One value is enough for a single month, or for a report without a month parameter: the
    // latter with "00" gives MES = "00".
    if (!relatorio.parametroDoMes || mes != todos) {
        leitura.parametro = QStringLiteral("MES");
        leitura.valores = QStringList{mes};
        return leitura;
    }
    leitura.parametro = QString::fromLatin1(relatorio.parametroDoMes);
    // Two digits with a leading zero, "01" to "12", in calendar order.
    for (int m = 1; m <= 12; ++m)
        leitura.valores << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return leitura;
}

std::unique_ptr<plat::db::Query> consultaDeFiguras(const Relatorio& relatorio, QObject* dono) {
    if (!relatorio.consultaFiguras)
        return nullptr;
    auto figuras = std::make_unique<plat::db::Query>(dono, QStringLiteral("Data_Base"));
    figuras->setSql(linhasConsulta(relatorio.consultaFiguras));
    figuras->setUnidirectional(true);
    return figuras;
}

void prepararConsulta(plat::db::Query& query, const Relatorio& relatorio, double empresa,
                      double ano, const QString& mes) {
    query.setSql(linhasConsulta(relatorio.consulta));
    vincularParametros(query, empresa, ano, mes);
    // Comes after the binding, because the figures statement takes its parameters from query.
    if (const auto figuras = consultaDeFiguras(relatorio))
        plat::querysource::readFigures(*figuras, query);
}

} // namespace Estorno
