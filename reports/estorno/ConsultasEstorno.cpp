#include "reports/estorno/ConsultasEstorno.h"

#include "platform/app/Exceptions.h"

#include <QFile>
#include <algorithm>

// Resources of a static library are registered by hand, once, outside any namespace.
static void registrarConsultas() {
    Q_INIT_RESOURCE(consultas_estorno);
}

namespace Estorno {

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

QStringList linhasConsulta(const char* consulta) {
    // The shared building blocks open the statement's WITH list; the file goes on with its own.
    return linhasRecurso(QStringLiteral("Blocos")) + linhasRecurso(QString::fromLatin1(consulta));
}

QStringList linhasNomesMeses() {
    const QStringList blocos = linhasRecurso(QStringLiteral("Blocos"));
    const auto inicio = std::find_if(blocos.begin(), blocos.end(), [](const QString& linha) {
        return linha.startsWith(QLatin1String("nomes_meses "));
    });
    const auto fim = std::find(inicio, blocos.end(), QStringLiteral("),"));
    if (fim == blocos.end())
        throw plat::Exception(QStringLiteral("Os nomes dos meses não estão nos blocos das "
                                             "instruções."));
    QStringList bloco(inicio, fim);
    bloco << QStringLiteral(")");
    return bloco;
}

} // namespace Estorno
