#include "ui/NumEditCore.h"

#include "platform/app/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace NumEditCore {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Sign of the text's value, also when the number itself is too large to hold.
int signOf(const QString& text, const Settings& s) {
    if (const auto v = tryParse(text, s))
        return *v < 0 ? -1 : (*v > 0 ? 1 : 0);
    return text.startsWith(QLatin1Char('-')) ? -1 : 1;
}

// Characters that put text into the edit; only these make room in a full decimal part.
// (Backspace and the copy and cut keys never add text, so they must not remove any.)
bool addsText(QChar c) {
    return isDigit(c) || c == kCtrlV;
}

// 18 significant digits of a positive finite value and the power of ten of the first.
void significantDigits(long double a, std::string& digits, int& exponent) {
    if (a == 0) {
        digits = "0";
        exponent = 0;
        return;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 17);
    const std::string text(buf, r.ptr);
    const auto e = text.find('e');
    digits.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            digits += text[i];
    exponent = std::stoi(text.substr(e + 1));
}

// Adds one unit in the last place; true when a new leading digit was needed.
bool roundUp(std::string& kept) {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    kept.insert(kept.begin(), '1');
    return true;
}

} // namespace

std::optional<long double> tryParse(const QString& text, const Settings& s) {
    if (!s.name.isEmpty() && text == s.name)
        return 0.0L;
    std::string digits = "0";
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            digits += char(c.unicode());
        } else if (c == s.decimalSeparator && !separatorSeen) {
            digits += '.';
            separatorSeen = true;
        }
    }
    long double value = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Tiny numbers underflow to zero; only a large whole part is out of range.
        const auto point = digits.find('.');
        const std::string whole = digits.substr(0, point);
        if (whole.find_first_not_of('0') != std::string::npos)
            return std::nullopt;
        value = 0;
    }
    if (digits != "0" && text.startsWith(QLatin1Char('-')))
        value = -value;
    if (value == 0)
        value = 0; // no negative zero
    return value;
}

long double parse(const QString& text, const Settings& s) {
    if (const auto v = tryParse(text, s))
        return *v;
    throw plat::EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
}

QString format(long double value, const Settings& s, bool groupThousands) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    const int decimals = std::clamp(s.decimals, 0, kMaxDecimals);
    bool negative = value < 0;
    std::string digits;
    int exponent = 0;
    significantDigits(std::fabs(value), digits, exponent);

    // The kept digits are the whole part followed by `decimals` fraction digits.
    int wholeDigits = exponent + 1;
    const int keep = wholeDigits + decimals;
    std::string kept;
    if (keep >= 0) {
        kept = digits.substr(0, std::min<std::size_t>(keep, digits.size()));
        kept.resize(keep, '0');
        if (keep < int(digits.size()) && digits[keep] >= '5' && roundUp(kept))
            ++wholeDigits;
    }
    if (keep < 0 || kept.find_first_not_of('0') == std::string::npos) {
        kept.assign(std::size_t(1 + decimals), '0');
        wholeDigits = 1;
        negative = false;
    }

    std::string whole;
    std::string fraction;
    if (wholeDigits <= 0) {
        whole = "0";
        fraction = std::string(std::size_t(-wholeDigits), '0') + kept;
    } else {
        whole = kept.substr(0, wholeDigits);
        fraction = kept.substr(wholeDigits);
    }

    QString out;
    if (negative)
        out += QLatin1Char('-');
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (groupThousands && i > 0 && (whole.size() - i) % 3 == 0)
            out += s.thousandSeparator;
        out += QLatin1Char(whole[i]);
    }
    if (decimals > 0) {
        out += s.decimalSeparator;
        out += QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    }
    return out;
}

KeyOutcome filterKey(const EditState& before, QChar c, const Settings& s) {
    KeyOutcome out{before, c, false};
    if (c.isNull())
        return out;
    const auto reject = [&] { return KeyOutcome{before, QChar(), true}; };
    const QChar sep = s.decimalSeparator;
    EditState& st = out.state;

    if (c == QLatin1Char(',') || c == QLatin1Char('.'))
        c = sep;
    const bool accepted = c == kCtrlC || c == kBackspace || c == kCtrlV || c == kCtrlX ||
                          c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
                          isDigit(c);
    if (!accepted)
        return reject();
    const int sign = signOf(before.text, s);
    // Nothing may be typed in front of the minus sign.
    if (sign < 0 && before.selStart == 0 && before.selLength == 0 && c != QLatin1Char('-'))
        return reject();
    if (c == sep && s.decimals == 0)
        return reject();

    const bool allSelected = before.selLength == before.text.size();
    if (c == QLatin1Char('-')) {
        if (allSelected) {
            out.key = c; // the edit replaces the selection with the sign
            return out;
        }
        if (sign > 0)
            st.text = QLatin1Char('-') + before.text;
        else if (sign < 0)
            st.text = before.text.mid(1);
        // the caret stays by the same digit
        st.selStart = std::max(0, int(before.selStart + st.text.size() - before.text.size()));
        st.selLength = 0;
        out.key = QChar();
        return out;
    }

    if (c == sep) {
        const int p = int(before.text.indexOf(sep));
        if (p >= 0 && !allSelected) {
            st.selStart = p + 1;
            st.selLength = 0;
            out.key = QChar();
            return out;
        }
        if (!allSelected && before.selStart + s.decimals < before.text.size()) {
            // leave at most `decimals` digits behind the new separator
            st.text = before.text.left(before.selStart + s.decimals);
            st.selLength = 0;
        }
        out.key = c;
        return out;
    }

    // A full decimal part: make room by dropping the last digit, or refuse at the end.
    const int p = int(st.text.indexOf(sep)) + 1;
    if (addsText(c) && p > 0 && st.selStart >= p && st.text.size() - p >= s.decimals &&
        st.selLength == 0) {
        if (st.selStart < st.text.size())
            st.text.chop(1);
        else
            return reject();
    }
    out.key = c;
    return out;
}

EditState typeKey(const EditState& before, QChar c) {
    EditState st = before;
    if (c == kBackspace) {
        if (st.selLength > 0) {
            st.text.remove(st.selStart, st.selLength);
        } else if (st.selStart > 0) {
            st.text.remove(st.selStart - 1, 1);
            --st.selStart;
        }
        st.selLength = 0;
        return st;
    }
    if (c.isNull() || c.unicode() < 32)
        return st;
    st.text =
        before.text.left(before.selStart) + c + before.text.mid(before.selStart + before.selLength);
    st.selStart = before.selStart + 1;
    st.selLength = 0;
    return st;
}

bool inRange(long double value, long double minValue, long double maxValue) {
    if (minValue == 0 && maxValue == 0)
        return true;
    return minValue <= value && value <= maxValue;
}

int textLeft(Align align, int rectLeft, int rectRight, int textWidth, int leftMargin) {
    switch (align) {
    case Align::Left:
        return rectLeft + leftMargin;
    case Align::Right:
        return rectRight - textWidth - leftMargin - 1;
    case Align::Center:
        break;
    }
    return (rectLeft + rectRight - textWidth) / 2;
}

} // namespace NumEditCore
