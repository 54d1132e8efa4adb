#include "reports/estorno/LeituraPorPartes.h"

namespace Estorno {

Leitura leituraPorPartes(const Relatorio& relatorio, const QString& mes) {
    const QString todos = QStringLiteral("00");
    Leitura leitura;
    if (relatorio.consultaInicial) {
        leitura.inicio = QString::fromLatin1(relatorio.consultaInicial);
        leitura.colunasTardias =
            QString::fromLatin1(relatorio.colunasTardias).split(QLatin1Char(','));
    }
    if (!relatorio.parametroDoMes || mes != todos) {
        leitura.parametro = QStringLiteral("MES");
        leitura.valores = QStringList{mes};
        return leitura;
    }
    leitura.parametro = QString::fromLatin1(relatorio.parametroDoMes);
    for (int m = 1; m <= 12; ++m)
        leitura.valores << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return leitura;
}

} // namespace Estorno
