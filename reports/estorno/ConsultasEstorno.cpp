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
    throw plat::Exception(QStringLiteral("Cálculo desconhecido: %1").arg(int(consulta)));
}

namespace {

QStringList linhasRecurso(const QString& arquivo) {
    static const bool registradas = (registrarConsultas(), true);
    Q_UNUSED(registradas);
    QFile recurso(QStringLiteral(":/estorno/sql/%1.sql").arg(arquivo));
    if (!recurso.open(QIODevice::ReadOnly))
        throw plat::Exception(
            QStringLiteral("A instrução %1 não está na biblioteca").arg(recurso.fileName()));
    QString texto = QString::fromUtf8(recurso.readAll());
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

} // namespace

QStringList linhasConsulta(Consulta consulta) {
    // The shared building blocks open the statement's WITH list; the file goes on with its own.
    return linhasRecurso(QStringLiteral("Blocos")) + linhasRecurso(nomeConsulta(consulta));
}

} // namespace Estorno
