/*
 * Formats a double by a display format in three steps: sections() cuts the format at semicolons,
 * the sign of the value picks a section, and parse() reduces that section to literal text, digit
 * counts and a grouping flag. QLocale then produces the rounded digits, and formatFooterValue
 * adjusts only the integer part and puts the literals around the result.
 */
#include "platform/dbwidgets/FooterFormat.h"

#include <QStringList>
#include <cmath>

namespace plat::dbwidgets {

namespace {

QStringList sections(const QString& format) {
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            // Quotes stay in the section, because parse() needs them to tell literal text from
            // placeholders.
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

struct Pattern {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minInteger = 0;
    int decimals = 0;
    bool hasDigits = false;
};

Pattern parse(const QString& section) {
    Pattern p;
    bool afterDigits = false;
    bool afterPoint = false;
    QChar quote;
    for (QChar c : section) {
        // Literals met before the first placeholder form the prefix, later ones the suffix.
        QString* literal = afterDigits ? &p.suffix : &p.prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            p.hasDigits = true;
            if (afterPoint) {
                ++p.decimals;
            } else if (c == QLatin1Char('0')) {
                ++p.minInteger;
            }
            afterDigits = true;
        } else if (c == QLatin1Char(',')) {
            p.grouping = true;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else {
            *literal += c;
        }
    }
    return p;
}

} // namespace

QString formatFooterValue(const QString& format, double value, const QLocale& locale) {
    const QStringList parts = sections(format);
    QString section = parts.value(0);
    bool negativeSection = false;
    // A missing or empty section falls back to the first, so "0;;" prints zero and negatives with
    // the first section.
    if (value < 0 && parts.size() > 1 && !parts[1].isEmpty()) {
        section = parts[1];
        negativeSection = true;
    } else if (value == 0 && parts.size() > 2 && !parts[2].isEmpty()) {
        section = parts[2];
    }
    const Pattern p = parse(section);
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    // A negative section brings its own marking, so the sign is dropped: -5 under "0;(0)" prints
    // "(5)". The first section keeps it.
    const double magnitude = negativeSection ? std::fabs(value) : value;
    QLocale l = locale;
    l.setNumberOptions(p.grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString digits = l.toString(magnitude, 'f', p.decimals);
    // pad the integer part up to the zeros of the format
    const QString minus = magnitude < 0 ? QString(l.negativeSign()) : QString();
    QString body = minus.isEmpty() ? digits : digits.mid(minus.size());
    const int pointAt = p.decimals > 0 ? body.indexOf(l.decimalPoint()) : body.size();
    int integerDigits = 0;
    for (int i = 0; i < pointAt; ++i)
        if (body[i].isDigit())
            ++integerDigits;
    // Without a 0 placeholder before the point a lone zero is not shown: 0.5 under "#.00" becomes
    // ".50".
    if (integerDigits == 1 && body.startsWith(QLatin1Char('0')) && p.minInteger == 0)
        body.remove(0, 1);
    // 7 under "000" has one integer digit and gets two zeros: "007".
    for (int i = integerDigits; i < p.minInteger; ++i)
        body.prepend(QLatin1Char('0'));
    return p.prefix + minus + body + p.suffix;
}

} // namespace plat::dbwidgets
