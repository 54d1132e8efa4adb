/*
 * Picks the text form of a value by the type it actually holds; the declared column type matters
 * only for values that arrive as strings. A string in a numeric column is reworked as text when it
 * is plain decimal, goes through a double when it is not, and stays as it is when neither reading
 * applies.
 */
#include "platform/dbwidgets/FieldText.h"

#include <QDateTime>

namespace plat::dbwidgets {

namespace {

// "1234.50" -> "1234,5": exact, no detour through a double.
QString decimalText(QString text, const QLocale& locale) {
    text = text.trimmed();
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // Runs only when there is a point, so "100" keeps its zeros, while "5.00" shrinks to "5."
        // and then "5".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        text.replace(QLatin1Char('.'), locale.decimalPoint());
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// An exponent as in "1.5e3" fails here, and fieldText then takes the route through a double.
bool looksDecimal(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char(' '))
            return false;
    return true;
}

QString doubleText(double v, const QLocale& locale) {
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide binary residue: 0.1 + 0.2 shows as 0.3.
    return l.toString(v, 'g', 15);
}

} // namespace

bool isNumericType(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString fieldText(const QVariant& value, QMetaType type, const QLocale& locale) {
    if (value.isNull())
        return {};
    const QMetaType actual = value.metaType();
    switch (actual.id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight counts as no time, so only the date shows.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble(), locale);
    case QMetaType::QString: {
        const QString text = value.toString();
        if (isNumericType(type) && type.id() != QMetaType::QString) {
            if (looksDecimal(text))
                return decimalText(text, locale);
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (ok)
                return doubleText(d, locale);
        }
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace plat::dbwidgets
