/*
 * Turns a variant into display text by switching on the type it actually holds. The declared
 * column type counts only for strings, where it decides whether the text is reread as a number.
 * Floating-point values and numeric strings both go through Decimals, which writes them for the
 * locale, while dates and times use fixed patterns.
 */
#include "platform/format/ValueText.h"

#include "platform/format/Decimals.h"

#include <QDateTime>

namespace plat::format {

namespace {

// A double shows its 15 significant digits, so binary noise (0.1 + 0.2) never reaches
// the user; amounts arrive as decimal text and never pass here.
QString doubleText(double v, const QLocale& locale) {
    const QString text = QString::number(v, 'g', 15);
    Decimals d;
    return Decimals::read(text, d) ? d.plainText(locale) : text; // "inf", "nan" as they are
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

QString valueText(const QVariant& value, QMetaType declared, const QLocale& locale) {
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A value at 00:00:00 counts as having no time and shows the date alone, while one at
        // 00:00:01 shows both.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble(), locale);
    case QMetaType::QByteArray:
        return {};
    case QMetaType::QString: {
        const QString text = value.toString();
        Decimals d;
        // The declared type protects codes kept as text: "007" in a text column stays as it is.
        // Text of a numeric column that cannot be read as a number is returned unchanged.
        if (isNumericType(declared) && Decimals::read(text, d))
            return d.plainText(locale);
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace plat::format
