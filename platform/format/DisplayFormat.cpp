/*
 * Applies display formats to numbers and dates. A NumberFormat is parsed once into sections;
 * text() then reads a decimal string into Decimals, picks a section by sign, rounds, and hands the
 * digits to render(), while spreadsheetFormat() writes the same sections back as a spreadsheet
 * pattern. formatDateTime() instead walks its pattern directly on each call. formatValue() sends a
 * variant to one of the two by its type and falls back to the unformatted text when the value does
 * not read as a number.
 */
#include "platform/format/DisplayFormat.h"

#include "platform/format/Decimals.h"
#include "platform/format/ValueText.h"

#include <QDate>
#include <QTime>

namespace plat::format {

namespace {

// The spreadsheet shows these characters without quotes; any other literal is quoted.
bool plainLiteral(QChar c) {
    return c == u'-' || c == u'+' || c == u'(' || c == u')' || c == u' ' || c == u'$' ||
           c == u'/' || c == u':';
}

// Literal text as printed and as the spreadsheet writes it.
struct Literal {
    QString& text;
    QString& sheet;
    QString run; // quoted part still open

    // Other characters gather in run until an unquoted plain one or close() ends it: ab-c gives
    // "ab"-"c" for the sheet. A double quote would end that quoting early, so it goes to the
    // printed text only.
    void add(QChar c, bool quoted) {
        text += c;
        if (!quoted && plainLiteral(c)) {
            close();
            sheet += c;
        } else if (c != u'"') {
            run += c;
        }
    }
    void close() {
        if (!run.isEmpty())
            sheet += u'"' + run + u'"';
        run.clear();
    }
};

QString dayOrMonthName(bool day, int count, int value, const QLocale& locale) {
    const QLocale::FormatType type = count == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
    return day ? locale.dayName(value, type) : locale.monthName(value, type);
}

} // namespace

// Starts with one section, so m_sections is never empty and text() can take the first without
// checking. Quotes stay in the pieces because parseSection() reads them again.
NumberFormat::NumberFormat(QStringView format) {
    // split at ";" outside quotes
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
    for (const QString& s : sections) {
        m_sections.push_back(parseSection(s));
        // Remembers blank sections, so that sectionAt() can report them as absent: in "0;;" both
        // later ones give way to the first.
        m_emptySection.push_back(s.isEmpty());
    }
}

NumberFormat::Section NumberFormat::parseSection(QStringView section) {
    Section s;
    Literal before{s.prefix, s.sheetPrefix, {}};
    Literal after{s.suffix, s.sheetSuffix, {}};
    QChar quote;
    bool point = false;
    bool zeroSeen = false;
    bool started = false; // the number stands where its first placeholder or point is
    for (QChar c : section) {
        Literal& literal = started ? after : before;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal.add(c, true);
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            s.hasNumber = started = true;
            if (point) {
                ++s.maxFraction;
                // The last 0 after the point sets the minimum: "0.0#0" demands three decimals,
                // "0.00##" two of at most four.
                if (c == u'0')
                    s.minFraction = s.maxFraction;
            } else {
                // Every placeholder from the first 0 up to the point demands a digit: "#,##0"
                // demands one, "0##" three.
                zeroSeen = zeroSeen || c == u'0';
                if (zeroSeen)
                    ++s.minInteger;
            }
        } else if (c == u'.') {
            point = started = true;
        } else if (c == u',') {
            // Grouping is a flag of the whole section; an unquoted comma is not printed itself,
            // wherever it stands.
            s.grouping = true;
        } else {
            literal.add(c, false);
        }
    }
    before.close();
    after.close();
    if (!s.hasNumber) {
        // nothing but text: it all prints as it stands
        s.prefix += s.suffix;
        s.sheetPrefix += s.sheetSuffix;
        s.suffix.clear();
        s.sheetSuffix.clear();
    }
    return s;
}

const NumberFormat::Section* NumberFormat::sectionAt(size_t i) const {
    return i < m_sections.size() && !m_emptySection[i] ? &m_sections[i] : nullptr;
}

// Expects digits already rounded to the section's maxFraction, since it removes only trailing
// zeros. The minus goes before the prefix, so -5 under "$0" prints "-$5".
QString NumberFormat::render(const Decimals& d, const Section& s, bool minus,
                             const QLocale& locale) const {
    QString out;
    if (minus)
        out += locale.negativeSign();
    out += s.prefix;
    if (s.hasNumber) {
        QString integer = d.integerText(s.minInteger);
        if (s.grouping && integer.size() > 3) {
            const QString sep = locale.groupSeparator();
            // Works from the right so that positions still to come stay valid: 1234567 becomes
            // 1234,567 and then 1,234,567.
            for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
                integer.insert(i, sep);
        }
        std::string fraction = d.fraction;
        while (int(fraction.size()) > s.minFraction && fraction.back() == '0')
            fraction.pop_back();
        if (int(fraction.size()) < s.minFraction)
            fraction.append(size_t(s.minFraction) - fraction.size(), '0');
        out += integer;
        if (!fraction.empty())
            out += locale.decimalPoint() +
                   QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    }
    return out + s.suffix;
}

// Text that is not a number gives a null string, on which formatValue() falls back to the raw
// value.
QString NumberFormat::text(QStringView decimalText, const QLocale& locale) const {
    Decimals digits;
    if (!Decimals::read(decimalText, digits))
        return QString();
    const bool negative = digits.negative && !digits.isZero();
    const Section* section = &m_sections[0];
    bool minus = negative;
    if (negative && sectionAt(1)) {
        section = sectionAt(1);
        minus = false;
    }
    // Rounding comes before the zero test, because it can turn a value into zero: -0.004 under
    // "0.00;(0.00);nil" first picks the second section, rounds to 0.00 and ends up as nil.
    digits.roundTo(section->maxFraction);
    if (digits.isZero()) {
        // A value that rounds to zero prints as zero, never "-0,00".
        minus = false;
        section = sectionAt(2) ? sectionAt(2) : &m_sections[0];
        // The new section may allow fewer decimals; with nothing but zeros left this only shortens
        // and cannot carry.
        digits.roundTo(section->maxFraction);
    }
    return render(digits, *section, minus, locale);
}

QString NumberFormat::spreadsheetFormat() const {
    QStringList out;
    for (const Section& s : m_sections) {
        if (!s.hasNumber) {
            out << s.sheetPrefix;
            continue;
        }
        // "#,##0" or "0", with as many zeros as the format demands
        QString number(s.minInteger, u'0');
        // One demanded digit gives 0, filled up to ###0 and then split as #,##0; five give 00,000.
        if (s.grouping) {
            while (number.size() < 4)
                number.prepend(u'#');
            number.insert(number.size() - 3, u',');
        } else if (number.isEmpty()) {
            number = QStringLiteral("#");
        }
        if (s.maxFraction > 0)
            number +=
                u'.' + QString(s.minFraction, u'0') + QString(s.maxFraction - s.minFraction, u'#');
        out << s.sheetPrefix + number + s.sheetSuffix;
    }
    return out.join(u';');
}

QString formatNumber(QStringView decimalText, QStringView format, const QLocale& locale) {
    return NumberFormat(format).text(decimalText, locale);
}

// Reads a run of one letter, in either case, as one field. One or two m mean minutes right after
// an hour and the month otherwise, as in "hh:mm" against "dd/mm"; three or more name the month.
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
            // Quoted text prints without its quotes and leaves afterHour alone; a missing closing
            // quote takes the rest of the format.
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

QString formatValue(const QVariant& value, QStringView format, const QLocale& locale) {
    if (format.isEmpty() || value.isNull())
        return valueText(value, QMetaType(), locale);
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), format, locale);
    case QMetaType::QDate:
        // A plain date gets midnight, so time fields in the format print as zeros.
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), format, locale);
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest text that reads back as the same double is rounded in decimal: 2.675 at two
        // decimals gives 2.68, although the stored double lies slightly below.
        const QString text = formatNumber(
            QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest), format, locale);
        return text.isNull() ? valueText(value, QMetaType(), locale) : text;
    }
    default: {
        const QString raw = value.toString();
        const QString text = formatNumber(raw, format, locale);
        return text.isNull() ? raw : text;
    }
    }
}

} // namespace plat::format
