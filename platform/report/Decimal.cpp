/*
 * Does exact decimal arithmetic on a 128-bit integer that counts units of 10^-Scale. Text goes
 * through parseAscii, which turns digits and exponent straight into units without passing through
 * floating point; toString goes the other way. Both parsing and rounded take halves away from
 * zero. Sums and parsed text that reach Limit raise instead of wrapping around.
 */
#include "platform/report/Decimal.h"

#include "platform/app/Exceptions.h"

#include <algorithm>

namespace plat::report {

namespace {

using i128 = __int128;
// 10^38 is the largest power of ten that fits in 128 signed bits, so n must not exceed 38.
constexpr i128 pow10(int n) {
    i128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}
// Magnitudes stay below 10^37 units (10^19 in value), so one addition cannot overflow.
constexpr i128 Limit = pow10(37);

// Reads [sign] digits [. digits] [e [sign] digits]; value = mantissa * 10^exponent.
bool parseAscii(std::string_view s, i128& out, bool& overflow) {
    // Tells the two failures apart: false with overflow set means a number too large, false alone
    // means text that is not a number.
    overflow = false;
    size_t i = 0, end = s.size();
    while (i < end && s[i] == ' ')
        ++i;
    while (end > i && s[end - 1] == ' ')
        --end;
    bool negative = false;
    if (i < end && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    const size_t digitsBegin = i;
    int digitCount = 0, fractionCount = 0;
    bool point = false;
    for (; i < end; ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            ++digitCount;
            fractionCount += point;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const size_t digitsEnd = i;
    // Accepts "5." and ".5" but not a lone point or sign.
    if (digitCount == 0)
        return false;
    int exponent = 0;
    if (i < end) {
        if (s[i] != 'e' && s[i] != 'E')
            return false;
        ++i;
        bool expNegative = false;
        if (i < end && (s[i] == '-' || s[i] == '+'))
            expNegative = s[i++] == '-';
        if (i == end)
            return false;
        for (; i < end; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            // The cap keeps a long run of exponent digits from overflowing int.
            exponent = std::min(exponent * 10 + (s[i] - '0'), 100000);
        }
        if (expNegative)
            exponent = -exponent;
    }
    // units = mantissa * 10^shift
    const int shift = exponent - fractionCount + Decimal::Scale;
    // Number of leading digits that become units. If Scale were 2, "1.256" would give shift -1 and
    // keep 3: the units are 125, the dropped 6 rounds them to 126, and the value is 1.26. For
    // "5e-10" keep is negative, so no digit is kept or rounded and the result is 0.
    const int keep = shift >= 0 ? digitCount : digitCount + shift;
    i128 units = 0;
    int seen = 0, firstDropped = 0;
    for (size_t p = digitsBegin; p < digitsEnd; ++p) {
        if (s[p] == '.')
            continue;
        const int d = s[p] - '0';
        if (seen++ < keep) {
            units = units * 10 + d;
            // Checking after each digit keeps the next multiplication by 10 within 128 bits.
            if (units >= Limit)
                return overflow = true, false;
        } else if (seen - 1 == keep) {
            firstDropped = d;
        }
    }
    if (shift > 0 && units != 0) {
        // Dividing the limit avoids the multiplication that could overflow, and the test on shift
        // comes first so that pow10 stays in range. Zero skips this, so "0e999" is 0 and not an
        // overflow.
        if (shift >= 37 || units >= Limit / pow10(shift))
            return overflow = true, false;
        units *= pow10(shift);
    }
    // Half away from zero: the first dropped digit decides.
    if (firstDropped >= 5)
        ++units;
    out = negative ? -units : units;
    return true;
}

} // namespace

Decimal Decimal::fromInteger(long long value) {
    Decimal d;
    d.m_units = i128(value) * pow10(Scale);
    return d;
}

bool Decimal::tryParse(std::string_view text, Decimal& out) {
    bool overflow = false;
    i128 units = 0;
    if (!parseAscii(text, units, overflow)) {
        // Only malformed text returns false; a number out of range raises even here. In both cases
        // out keeps its old value.
        if (overflow)
            throw Exception(QStringLiteral("Valor fora do intervalo: %1")
                                .arg(QString::fromUtf8(text.data(), qsizetype(text.size()))));
        return false;
    }
    out.m_units = units;
    return true;
}

Decimal Decimal::parse(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    Decimal d;
    if (!tryParse(std::string_view(utf8.constData(), size_t(utf8.size())), d))
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
    return d;
}

Decimal& Decimal::operator+=(const Decimal& other) {
    const i128 sum = m_units + other.m_units;
    // Tested before the assignment, so a sum that raises leaves this value unchanged.
    if (sum >= Limit || sum <= -Limit)
        throw Exception(QStringLiteral("Soma fora do intervalo"));
    m_units = sum;
    return *this;
}

Decimal Decimal::operator-() const {
    Decimal d;
    d.m_units = -m_units;
    return d;
}

Decimal Decimal::rounded(int decimals) const {
    if (decimals < 0 || decimals > Scale)
        throw Exception(QStringLiteral("Casas decimais fora do intervalo: %1").arg(decimals));
    const i128 step = pow10(Scale - decimals);
    const i128 magnitude = m_units < 0 ? -m_units : m_units;
    // below 10^37 units, so adding half a step cannot overflow
    const i128 kept = (magnitude + step / 2) / step * step;
    Decimal d;
    d.m_units = m_units < 0 ? -kept : kept;
    return d;
}

QString Decimal::toString() const {
    i128 v = m_units < 0 ? -m_units : m_units;
    char buf[64];
    int n = 0;
    // Runs at least once, so zero still yields a digit.
    do {
        buf[n++] = char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    // Pads to Scale + 1 digits, so there is always one before the point: with a Scale of 2, 5
    // units become 0.05.
    while (n <= Scale)
        buf[n++] = '0';
    // buf holds the digits in reverse; the last Scale of them (first in buf) are decimals.
    int firstKept = 0;
    // Skips the trailing zeros of the fraction: with a Scale of 2, 150 units print as 1.5, and 100
    // print as 1 without a point.
    while (firstKept < Scale && buf[firstKept] == '0')
        ++firstKept;
    QString out;
    out.reserve(n + 2);
    if (m_units < 0)
        out += QLatin1Char('-');
    for (int i = n - 1; i >= Scale; --i)
        out += QLatin1Char(buf[i]);
    if (firstKept < Scale) {
        out += QLatin1Char('.');
        for (int i = Scale - 1; i >= firstKept; --i)
            out += QLatin1Char(buf[i]);
    }
    return out;
}

} // namespace plat::report
