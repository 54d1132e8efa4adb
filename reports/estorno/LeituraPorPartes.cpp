#include "reports/estorno/LeituraPorPartes.h"

namespace Estorno {

Leitura leituraPorPartes(const Relatorio& relatorio, const QString& mes) {
    const QString todos = QStringLiteral("00");
    if (!relatorio.parametroDoMes || mes != todos)
        return {QStringLiteral("MES"), {mes}};
    QStringList meses;
    for (int m = 1; m <= 12; ++m)
        meses << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return {QString::fromLatin1(relatorio.parametroDoMes), meses};
}

} // namespace Estorno
