#include "reports/estorno/ConsultasEstorno.h"

#include "platform/app/Exceptions.h"

#include <QFile>

// Resources of a static library are registered by hand, once, outside any namespace.
static void registrarConsultas() {
    Q_INIT_RESOURCE(consultas_estorno);
}

namespace Estorno {

QString nomeConsulta(Consulta consulta) {
    switch (consulta) {
    case Consulta::Sintetico:
        return QStringLiteral("Qr_RelatorioSintetico");
    case Consulta::Analitico:
        return QStringLiteral("Qr_RelatorioAnalitico");
    case Consulta::SinteticoEstornoCredito:
        return QStringLiteral("Qr_RelatorioSinteticoEstornoCredito");
    case Consulta::AnaliticoEstornoCredito:
        return QStringLiteral("Qr_RelatorioAnaliticoEstornoCredito");
    }
    throw plat::Exception(QStringLiteral("Unknown computation %1").arg(int(consulta)));
}

QStringList linhasConsulta(Consulta consulta) {
    static const bool registradas = (registrarConsultas(), true);
    Q_UNUSED(registradas);
    QFile arquivo(QStringLiteral(":/estorno/sql/%1.sql").arg(nomeConsulta(consulta)));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw plat::Exception(
            QStringLiteral("Statement %1 is missing from the library").arg(arquivo.fileName()));
    QString texto = QString::fromUtf8(arquivo.readAll());
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

} // namespace Estorno
