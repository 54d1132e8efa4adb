/*
 * Turns numbers, dates and field values into display text as a format string asks. formatValue
 * chooses the path by the value's type: dates go to formatDateTime, other values become decimal
 * text for formatNumber, and text that is not a number falls back to its default or raw form.
 * formatNumber works on strings of decimal digits: readDigits splits the text, splitSections and
 * analyse read the format, roundTo shortens the digits and render sets them into the chosen
 * section.
 */
#include "platform/report/DisplayFormat.h"

#include <QDate>
#include <QTime>
#include <string>
#include <vector>

namespace plat::report {

namespace {

// A number as exact decimal digits.
struct Digits {
    bool negative = false;
    std::string integer;  // no leading zeros ("" for zero)
    std::string fraction; // as given

    bool isZero() const {
        for (char c : integer)
            if (c != '0')
                return false;
        for (char c : fraction)
            if (c != '0')
                return false;
        return true;
    }

    // The sign is kept apart, so raising the magnitude rounds half away from zero for negatives
    // too. The first dropped digit decides alone. A short fraction is not padded here; decimals
    // must not be negative.
    void roundTo(int decimals) {
        if (int(fraction.size()) <= decimals)
            return;
        const bool up = fraction[size_t(decimals)] >= '5';
        fraction.resize(size_t(decimals));
        if (!up)
            return;
        // The carry runs through the nines: 9.995 to 2 decimals leaves 99, which becomes 00, then
        // the integer 9 becomes 0 and gets a 1 in front, giving 10.00.
        for (int i = decimals - 1; i >= 0; --i) {
            if (fraction[size_t(i)] != '9') {
                ++fraction[size_t(i)];
                return;
            }
            fraction[size_t(i)] = '0';
        }
        for (int i = int(integer.size()) - 1; i >= 0; --i) {
            if (integer[size_t(i)] != '9') {
                ++integer[size_t(i)];
                return;
            }
            integer[size_t(i)] = '0';
        }
        // Reached when no kept digit could take the carry; 0.6 to 0 decimals has an empty integer
        // part and becomes 1.
        integer.insert(integer.begin(), '1');
    }
};

// Splits decimal text without passing through binary floating point. Returns false when there is
// no digit, the exponent is bad or characters are left over; out may already hold a sign by then.
bool readDigits(QStringView text, Digits& out) {
    qsizetype i = 0, end = text.size();
    while (i < end && text[i].isSpace())
        ++i;
    while (end > i && text[end - 1].isSpace())
        --end;
    if (i < end && (text[i] == u'-' || text[i] == u'+'))
        out.negative = text[i++] == u'-';
    std::string digits;
    // Number of digits ahead of the point, -1 until one is seen. A second point stops the scan and
    // makes the text invalid.
    int pointAt = -1;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            digits += char(c.unicode());
        else if (c == u'.' && pointAt < 0)
            pointAt = int(digits.size());
        else
            break;
    }
    if (digits.empty())
        return false;
    if (pointAt < 0)
        pointAt = int(digits.size());
    if (i < end) {
        if (text[i] != u'e' && text[i] != u'E')
            return false;
        bool ok = false;
        const int exponent = text.mid(i + 1, end - i - 1).toInt(&ok);
        // The limit bounds the zeros that the padding below can add.
        if (!ok || exponent > 4000 || exponent < -4000)
            return false;
        pointAt += exponent;
    }
    // Zeros make room for a shifted point: 5e-3 puts it at -2, so the fraction becomes 005; 1.5e3
    // puts it at 4 in the digits 15, so the integer becomes 1500.
    if (pointAt < 0) {
        digits.insert(0, size_t(-pointAt), '0');
        pointAt = 0;
    } else if (pointAt > int(digits.size())) {
        digits.append(size_t(pointAt) - digits.size(), '0');
    }
    out.integer = digits.substr(0, size_t(pointAt));
    out.fraction = digits.substr(size_t(pointAt));
    const size_t nz = out.integer.find_first_not_of('0');
    out.integer = nz == std::string::npos ? std::string() : out.integer.substr(nz);
    return true;
}

// Semicolons inside quotes do not split. The quotes stay in the sections because analyse and
// render interpret them again. There is at least one section, even for an empty format.
std::vector<QString> splitSections(QStringView format) {
    std::vector<QString> sections(1);
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// What a numeric section asks for.
struct NumberPattern {
    // Placeholders from the first 0 up to the point: #,#00 asks for 2, 0## for 3.
    int minInteger = 0;
    // Position of the last 0 after the point: .0#0 asks for 3.
    int minFraction = 0;
    int maxFraction = 0;
    bool grouping = false;
    bool hasPlaceholder = false;
};

// Quoted characters are passed over, so a 0 or a comma in quotes asks for nothing.
NumberPattern analyse(const QString& section) {
    NumberPattern p;
    QChar quote;
    bool point = false;
    bool zeroSeen = false;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            p.hasPlaceholder = true;
            if (point) {
                ++p.maxFraction;
                if (c == u'0')
                    p.minFraction = p.maxFraction;
            } else {
                zeroSeen = zeroSeen || c == u'0';
                if (zeroSeen)
                    ++p.minInteger;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            p.grouping = true;
        }
    }
    return p;
}

// Builds the whole number first, then walks the section and puts it among the literals. The digits
// must already be rounded to p.maxFraction, because only trailing zeros are removed here.
QString render(const Digits& d, const NumberPattern& p, const QString& section, bool minus,
               const QLocale& locale) {
    QString integer = QString::fromLatin1(d.integer.data(), qsizetype(d.integer.size()));
    while (integer.size() < p.minInteger)
        integer.prepend(u'0');
    if (p.grouping && integer.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const qsizetype n = integer.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A separator goes in where the digits left are a multiple of three: in 1234567,
            // before indexes 1 and 4.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += integer[i];
        }
        integer = grouped;
    }
    std::string fraction = d.fraction;
    // Zeros past the required decimals are optional: under 0.0## the value 2.500 keeps one
    // decimal, and 2 is padded to one.
    while (int(fraction.size()) > p.minFraction && fraction.back() == '0')
        fraction.pop_back();
    if (int(fraction.size()) < p.minFraction)
        fraction.append(size_t(p.minFraction) - fraction.size(), '0');
    QString number = integer;
    if (!fraction.empty())
        number += locale.decimalPoint() +
                  QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));

    QString out;
    if (minus)
        out += locale.negativeSign();
    QChar quote;
    bool numberDone = false;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            // The number stands where its first placeholder is.
            if (!numberDone && c != u',' && (c != u'.' || p.hasPlaceholder)) {
                // The number already holds all its digits, so later placeholders add nothing.
                out += number;
                numberDone = true;
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString dayOrMonthName(bool day, int count, int value, const QLocale& locale) {
    const QLocale::FormatType type = count == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
    return day ? locale.dayName(value, type) : locale.monthName(value, type);
}

} // namespace

QString formatNumber(QStringView decimalText, QStringView format, const QLocale& locale) {
    Digits digits;
    if (!readDigits(decimalText, digits))
        return QString();
    const std::vector<QString> sections = splitSections(format);
    // An empty section counts as missing, so under 0.00;;0 negatives use the first section with a
    // minus sign.
    auto sectionAt = [&](size_t i) -> const QString* {
        return i < sections.size() && !sections[i].isEmpty() ? &sections[i] : nullptr;
    };
    const bool negative = digits.negative && !digits.isZero();
    const QString* section = &sections[0];
    bool minus = negative;
    if (negative && sectionAt(1)) {
        section = sectionAt(1);
        // The negative section brings its own sign, so a second one must not be added.
        minus = false;
    }
    NumberPattern pattern = analyse(*section);
    digits.roundTo(pattern.maxFraction);
    if (digits.isZero()) {
        // A value that rounds to zero prints as zero, never "-0,00".
        minus = false;
        section = sectionAt(2) ? sectionAt(2) : &sections[0];
        pattern = analyse(*section);
        // The zero section may allow fewer decimals; only zeros are left to cut.
        digits.roundTo(pattern.maxFraction);
    }
    return render(digits, pattern, *section, minus, locale);
}

// Reads the format in runs of one letter, ignoring case; the run's length chooses the form. In
// dd/mm/yyyy h:mm the first mm is the month, and afterHour makes the second the minute.
QString formatDateTime(const QDateTime& value, QStringView format, const QLocale& locale) {
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            // An unclosed quote takes the rest of the format as text.
            while (j < n && format[j] != c)
                out += format[j++];
            i = j + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < n && format[i + run].toLower() == lower)
            ++run;
        auto number = [&](int v, bool pad) {
            out += pad ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v);
        };
        switch (lower.unicode()) {
        case u'd':
            if (run <= 2)
                number(date.day(), run == 2);
            else
                out += dayOrMonthName(true, int(run), date.dayOfWeek(), locale);
            afterHour = false;
            break;
        case u'm':
            if (afterHour && run <= 2)
                number(time.minute(), run == 2);
            else if (run <= 2)
                number(date.month(), run == 2);
            else
                out += dayOrMonthName(false, int(run), date.month(), locale);
            afterHour = false;
            break;
        case u'y':
            out += run <= 2 ? QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'))
                            : QString::number(date.year());
            afterHour = false;
            break;
        case u'h':
            number(time.hour(), run >= 2);
            afterHour = true;
            break;
        case u'n':
            number(time.minute(), run >= 2);
            afterHour = false;
            break;
        case u's':
            number(time.second(), run >= 2);
            afterHour = false;
            break;
        case u'z':
            out += run >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(time.msec());
            afterHour = false;
            break;
        default:
            // Separators and other characters print as they stand; they keep an hour's
            // claim on a following "m" ("h:mm").
            for (qsizetype k = 0; k < run; ++k)
                out += c;
            if (c.isLetterOrNumber())
                afterHour = false;
        }
        i += run;
    }
    return out;
}

QString defaultText(const QVariant& value, const QLocale& locale) {
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
        return plain.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}

QString formatValue(const QVariant& value, QStringView format, const QLocale& locale) {
    if (format.isEmpty() || value.isNull())
        return defaultText(value, locale);
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), format, locale);
    case QMetaType::QDate:
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), format, locale);
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest text that reads back as the same double is what gets rounded: 1.005 under
        // 0.00 gives 1.01, although its binary value lies slightly below 1.005.
        const QString text = formatNumber(
            QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest), format, locale);
        return text.isNull() ? defaultText(value, locale) : text;
    }
    default: {
        // Text fields that hold a number are formatted too; other text prints unchanged.
        const QString raw = value.toString();
        const QString text = formatNumber(raw, format, locale);
        return text.isNull() ? raw : text;
    }
    }
}

} // namespace plat::report
