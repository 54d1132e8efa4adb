/*
 * Turns typed months and years into a checked period and formats a period for display and for
 * folder names. The readers trim the input, accept digits only and return nothing for what they
 * reject, so callers must test the result. The formatters do not check their fields.
 */
#include "reports/estorno/Periodo.h"

#include <algorithm>

namespace Estorno {

namespace {

// Accepts ASCII digits only and rejects an empty text.
bool soDigitos(const QString& texto) {
    return !texto.isEmpty() && std::all_of(texto.cbegin(), texto.cend(),
                                           [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString Periodo::texto() const {
    const QString a = QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0'));
    return anoTodo() ? a : mes + u'/' + a;
}

QString Periodo::pasta() const {
    return QStringLiteral("%1-%2").arg(ano, 4, 10, QLatin1Char('0')).arg(mes);
}

std::optional<QString> Periodo::lerMes(const QString& digitado, bool aceitaAnoTodo) {
    QString mes = digitado.trimmed();
    if (mes.isEmpty())
        mes = QStringLiteral("00");
    // Digits only: the number conversion would also take a sign ("+1").
    if (!soDigitos(mes) || mes.size() > 2)
        return std::nullopt;
    if (mes.size() == 1)
        mes.prepend(u'0');
    // Cannot fail: one or two digits are certain by now.
    const int n = mes.toInt();
    if (n > 12 || (n == 0 && !aceitaAnoTodo))
        return std::nullopt;
    return mes;
}

std::optional<int> Periodo::lerAno(const QString& digitado, int anoCorrente) {
    const QString texto = digitado.trimmed();
    if (!soDigitos(texto) || texto.size() > 4)
        return std::nullopt;
    // One or two digits are a year of a century; more are the year as written ("0026").
    const int ano = texto.size() <= 2 ? anoCalendario(texto.toInt(), anoCorrente) : texto.toInt();
    if (ano < 1 || ano > 9999)
        return std::nullopt;
    return ano;
}

int Periodo::anoCalendario(int digitado, int anoCorrente) {
    if (digitado < 0 || digitado > 99)
        return digitado;
    // The split is fixed at 50, not measured from the current year. In 2026, 49 gives 2049 and 50
    // gives 1950; in 2060, 10 gives 2110 and 60 gives 2060.
    const int seculo = anoCorrente - anoCorrente % 100;
    const bool correnteNaPrimeiraMetade = anoCorrente % 100 < 50;
    if (digitado < 50)
        return correnteNaPrimeiraMetade ? seculo + digitado : seculo + 100 + digitado;
    return correnteNaPrimeiraMetade ? seculo - 100 + digitado : seculo + digitado;
}

} // namespace Estorno
