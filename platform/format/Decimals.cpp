/*
 * Holds a number as two digit strings and a sign, so that rounding and printing work on the
 * characters themselves. read() fills the struct from text, roundTo() shortens the fraction with
 * carry, and the text methods print what is left. A value below one has an empty integer part,
 * which the carry and the padding both allow for.
 */
#include "platform/format/Decimals.h"

namespace plat::format {

bool Decimals::read(QStringView text, Decimals& out) {
    out = Decimals();
    qsizetype i = 0, end = text.size();
    while (i < end && text[i].isSpace())
        ++i;
    while (end > i && text[end - 1].isSpace())
        --end;
    if (i < end && (text[i] == u'-' || text[i] == u'+'))
        out.negative = text[i++] == u'-';
    std::string digits;
    // Counts the digits before the point; -1 means none seen yet. "1234.50" gives the digits
    // 123450 and pointAt 4.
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
        // The exponent only moves the point; the limit bounds the zeros added below. "1.5e3" goes
        // from pointAt 1 to 4 and becomes 1500; "1.5e-3" goes to -2, gains two leading zeros and
        // has the fraction 0015.
        const int exponent = text.mid(i + 1, end - i - 1).toInt(&ok);
        if (!ok || exponent > 4000 || exponent < -4000)
            return false;
        pointAt += exponent;
    }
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

bool Decimals::isZero() const {
    return integer.find_first_not_of('0') == std::string::npos &&
           fraction.find_first_not_of('0') == std::string::npos;
}

// Expects decimals of zero or more and never pads a short fraction. 9.995 to two decimals: the
// third digit 5 rounds up, the nines turn to zeros, and the 1 put in front gives 10.00.
void Decimals::roundTo(int decimals) {
    if (int(fraction.size()) <= decimals)
        return;
    const bool up = fraction[size_t(decimals)] >= '5';
    fraction.resize(size_t(decimals));
    if (!up)
        return;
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
    integer.insert(integer.begin(), '1');
}

QString Decimals::integerText(int minInteger) const {
    QString out = QString::fromLatin1(integer.data(), qsizetype(integer.size()));
    while (out.size() < minInteger)
        out.prepend(u'0');
    return out;
}

QString Decimals::plainText(const QLocale& locale) const {
    QString out = integerText(1);
    const size_t last = fraction.find_last_not_of('0');
    if (last != std::string::npos)
        out += locale.decimalPoint() + QString::fromLatin1(fraction.data(), qsizetype(last + 1));
    if (negative && !isZero())
        out.prepend(locale.negativeSign());
    return out;
}

} // namespace plat::format
