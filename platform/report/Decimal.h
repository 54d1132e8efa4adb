#pragma once
// An exact decimal number for running sums: a 128-bit integer counting units of 10^-18.
// Amounts come from the database as decimal text and are summed without floating point.
#include <QString>
#include <QStringView>
#include <string_view>

namespace plat::report {

class Decimal {
public:
    static constexpr int Scale = 18;

    Decimal() = default;
    static Decimal fromInteger(long long value);
    // Decimal text as the database sends it ("-1234.50", "7", "1.5e3"); digits beyond the
    // 18th decimal are rounded half away from zero. Throws plat::EConvertError on bad text
    // and plat::Exception when the value does not fit.
    static Decimal parse(QStringView text);
    // The same on UTF-8 text; returns false for text that is not a number.
    static bool tryParse(std::string_view text, Decimal& out);

    Decimal& operator+=(const Decimal& other);
    Decimal operator+(const Decimal& other) const {
        Decimal r = *this;
        r += other;
        return r;
    }
    Decimal operator-() const;
    bool operator==(const Decimal& other) const = default;
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    // Rounded to a number of decimals (0 to 18), half away from zero, as the display
    // formats round.
    Decimal rounded(int decimals) const;

    // Exact text with '.' as decimal point and no trailing zeros ("-1234.5", "0").
    QString toString() const;

private:
    __int128 m_units = 0;
};

} // namespace plat::report
