#pragma once
// The system's display formats, read by one interpreter with the workstation's separators.
// Numbers: "#,0.00;-#,0.00" — sections for positive;negative;zero values, placeholders 0
// (digit always shown) and # (digit when needed), "," anywhere groups thousands, the first
// "." is the decimal point, quoted text and any other character are printed as they stand
// (so "%" is a literal: no scaling), rounding half away from zero on the exact decimal.
// Dates: "dd/mm/yyyy h:nn" — d dd ddd dddd, m mm mmm mmmm (minutes right after an hour),
// yy yyyy, h hh, n nn, s ss, zzz.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace plat::report {

// decimalText uses "." as its decimal point (as the database sends numbers). Returns a null
// QString when the text is not a number.
QString formatNumber(QStringView decimalText, QStringView format,
                     const QLocale& locale = QLocale());
QString formatDateTime(const QDateTime& value, QStringView format,
                       const QLocale& locale = QLocale());

// A field value with a display format; an empty format gives the field's default text.
QString formatValue(const QVariant& value, QStringView format, const QLocale& locale = QLocale());

// What a field prints without a format: dates as dd/mm/yyyy (with the time when it is not
// midnight), numbers without thousands groups, texts as they are.
QString defaultText(const QVariant& value, const QLocale& locale = QLocale());

} // namespace plat::report
