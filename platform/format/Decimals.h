#pragma once
// A number as exact decimal digits, read from the database's text ("-1234.50", "1.5e3"):
// what the display formats round and print, never through a double.
#include <QLocale>
#include <QStringView>
#include <string>

namespace plat::format {

struct Decimals {
    bool negative = false;
    std::string integer;  // no leading zeros ("" for zero)
    std::string fraction; // as given

    // False when the text is not a number.
    static bool read(QStringView text, Decimals& out);
    bool isZero() const;
    // Half away from zero.
    void roundTo(int decimals);
    // The integer digits, padded with zeros to at least minInteger.
    QString integerText(int minInteger) const;
    // "-1234,5": no groups, no trailing zeros, the locale's decimal point; never "-0".
    QString plainText(const QLocale& locale) const;
};

} // namespace plat::format
