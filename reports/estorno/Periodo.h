#pragma once
// A report's period: a calendar year and one month or the whole year. One reading of what a
// user types for it, shared by the window, the batch tool's runs, the E111 line, the month
// close and its check, so that "26" is the same year everywhere.
#include <QString>
#include <optional>

namespace Estorno {

struct Periodo {
    int ano = 0;
    QString mes; // "01" to "12", or "00" for the whole year

    bool anoTodo() const { return mes == QLatin1String("00"); }
    int numeroMes() const { return mes.toInt(); }
    // "03/2026" (a month) or "2026" (the whole year).
    QString texto() const;
    // "2026-03": the month close's folder.
    QString pasta() const;

    // A month as typed: one or two digits ("3", "03"), "00" or empty for the whole year
    // when allowed. Nothing for anything else ("+1", "13", "3a").
    static std::optional<QString> lerMes(const QString& digitado, bool aceitaAnoTodo);
    // A year as typed: 1 to 9999, with one or two digits read as the year of the century
    // nearest anoCorrente ("26" in 2026 is 2026, "99" is 1999; "0026" is the year 26).
    // Nothing when not a year.
    static std::optional<int> lerAno(const QString& digitado, int anoCorrente);
    // The same for a number already read (the window's spin box).
    static int anoCalendario(int digitado, int anoCorrente);
};

} // namespace Estorno
