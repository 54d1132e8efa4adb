// Display formats and the exact decimal behind running sums.
#include "platform/app/Exceptions.h"
#include "platform/report/Decimal.h"
#include "platform/report/DisplayFormat.h"

#include <gtest/gtest.h>

using namespace plat::report;

namespace {
// Checks how numbers, dates and variants turn into text under a display format, and how
// defaultText shows a value that has none. The separators and month names come from the locale
// passed in, so both DisplayFormat tests share this one and do not depend on the machine's
// settings. The Decimal test uses no locale.
const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
}

TEST(DisplayFormat, NumbersWithTheWorkstationSeparators) {
    struct Case {
        // Text with a point as decimal mark, whatever the locale; it keeps digits a double would
        // lose, as in 1234567890123456789.12.
        const char* value;
        // Semicolons part the sections for positive, negative and zero. A negative section brings
        // its own sign, so -5 under (0.00) gives (5,00) with no minus.
        const char* format;
        const char* expected;
    } cases[] = {
        {"1234.5", "#,0.00;-#,0.00", "1.234,50"},
        {"-1234.5", "#,0.00;-#,0.00", "-1.234,50"},
        {"0", "#,0.00;-#,0.00", "0,00"},
        {"0.00", "#,0.00;-#,0.00", "0,00"},
        {"-0.004", "#,0.00;-#,0.00", "0,00"}, // rounds to zero: no "-0,00"
        {"0.005", "#,0.00;-#,0.00", "0,01"},  // half away from zero
        {"-0.005", "#,0.00;-#,0.00", "-0,01"},
        {"0.0049999999999999999999", "#,0.00;-#,0.00", "0,00"},
        {"2.675", "#,0.00;-#,0.00", "2,68"}, // exact, not the binary 2.67499...
        {"999.995", "#,0.00;-#,0.00", "1.000,00"},
        {"1234567890123456789.12", "#,0.00;-#,0.00", "1.234.567.890.123.456.789,12"},
        {"12", "#,0.00;-#,0.00", "12,00"},
        {"1.5e3", "#,0.00;-#,0.00", "1.500,00"},
        {"0", "#,0.000%;-#,0.000%", "0,000%"},
        {"12.3456", "#,0.000%;-#,0.000%", "12,346%"}, // the percent sign does not scale
        {"-1234.5", "#,0.000%;-#,0.000%", "-1.234,500%"},
        {"12.345", "#,0.00%;-#,0.00%", "12,35%"},
        {"-0.5", "#,0.00%;-#,0.00%", "-0,50%"},
        {"1234", "Total:,0", "Total:1.234"},
        {"0", "Total:,0", "Total:0"},
        {"1234567", "Total:,0", "Total:1.234.567"},
        {"-5", "#,0.00", "-5,00"},           // one section: the sign comes first
        {"5", "0.00;(0.00);'zero'", "5,00"}, // three sections
        {"-5", "0.00;(0.00);'zero'", "(5,00)"},
        {"0", "0.00;(0.00);'zero'", "zero"},
        {"1234.5", "0.##", "1234,5"},
        {"7", "000", "007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(QString::fromUtf8(c.value), QString::fromUtf8(c.format), ptBR),
                  QString::fromUtf8(c.expected))
            << c.value << " with " << c.format;

    // The comma and point in a format only mark places: the same format that gives -1.234,50 above
    // gives -1,234.50 here.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(formatNumber(u"-1234.5", u"#,0.00;-#,0.00", us), QStringLiteral("-1,234.50"));
    // Text that is not a number gives a null string, which a caller can tell from an empty one.
    EXPECT_TRUE(formatNumber(u"abc", u"#,0.00", ptBR).isNull());
}

TEST(DisplayFormat, ValuesDatesAndDefaultTexts) {
    // Day, month, hour and minute are single digits, so padding shows: dd gives 05, h gives 9.
    const QDateTime morning(QDate(2025, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(formatDateTime(morning, u"dd/mm/yyyy h:nn", ptBR), QStringLiteral("05/03/2025 9:07"));
    // After hh, mm means minutes (07), while m after the day is the month (3).
    EXPECT_EQ(formatDateTime(morning, u"d/m/yy hh:mm:ss", ptBR), QStringLiteral("5/3/25 09:07:03"));
    EXPECT_EQ(formatDateTime(morning, u"dd 'de' mmmm", ptBR), QStringLiteral("05 de março"));

    EXPECT_EQ(formatValue(QVariant(QStringLiteral("1234.5")), u"#,0.00;-#,0.00", ptBR),
              QStringLiteral("1.234,50"));
    EXPECT_EQ(formatValue(QVariant(qlonglong(1234)), u"Total:,0", ptBR),
              QStringLiteral("Total:1.234"));
    // The double sum is 0.30000000000000004; rounding to two decimals hides the tail.
    EXPECT_EQ(formatValue(QVariant(0.1 + 0.2), u"#,0.00", ptBR), QStringLiteral("0,30"));
    // Where formatNumber would give null, formatValue falls back to the text itself.
    EXPECT_EQ(formatValue(QVariant(QStringLiteral("ABC")), u"#,0.00", ptBR), QStringLiteral("ABC"));
    EXPECT_EQ(formatValue(QVariant(morning), u"dd/mm/yyyy h:nn", ptBR),
              QStringLiteral("05/03/2025 9:07"));
    EXPECT_EQ(formatValue(QVariant(), u"#,0.00", ptBR), QString());

    // A time of exactly midnight is left out, so a plain date shows no 00:00:00.
    EXPECT_EQ(defaultText(QVariant(QDateTime(QDate(2025, 3, 5), QTime(0, 0))), ptBR),
              QStringLiteral("05/03/2025"));
    EXPECT_EQ(defaultText(QVariant(morning), ptBR), QStringLiteral("05/03/2025 09:07:03"));
    // Text stays as it is even when it reads as a number, keeping the leading zeros of a code.
    EXPECT_EQ(defaultText(QVariant(QStringLiteral("000123")), ptBR), QStringLiteral("000123"));
    EXPECT_EQ(defaultText(QVariant(1234.5), ptBR), QStringLiteral("1234,5"));
}

TEST(Decimal, SumsExactlyAndRoundsPastItsScale) {
    Decimal sum;
    // Adding 0.1 ten times in binary doubles ends at 0.9999999999999999, so only exact decimals
    // reach 1.
    for (int i = 0; i < 10; ++i)
        sum += Decimal::parse(u"0.1");
    EXPECT_EQ(sum.toString(), QStringLiteral("1"));
    EXPECT_EQ(Decimal::parse(u"-1234.5600").toString(), QStringLiteral("-1234.56"));
    EXPECT_EQ(Decimal::parse(u" 42 ").toString(), QStringLiteral("42"));
    EXPECT_EQ(Decimal::parse(u"1.5E-2").toString(), QStringLiteral("0.015"));
    EXPECT_EQ(Decimal::parse(u"0.0000000000000000005").toString(),
              QStringLiteral("0.000000000000000001"));
    EXPECT_EQ(Decimal::parse(u"-0.0000000000000000004").toString(), QStringLiteral("0"));
    EXPECT_EQ((Decimal::parse(u"99999999.99") + Decimal::parse(u"-99999999.99")).toString(),
              QStringLiteral("0"));
    EXPECT_EQ(Decimal::fromInteger(-7).toString(), QStringLiteral("-7"));

    // The comma is refused here: parse takes the point only, unlike the locale's display text.
    EXPECT_THROW(Decimal::parse(u"12,5"), plat::EConvertError);
    EXPECT_THROW(Decimal::parse(u""), plat::EConvertError);
    EXPECT_THROW(Decimal::parse(u"1e40"), plat::Exception);
    Decimal big = Decimal::parse(u"9000000000000000000");
    EXPECT_THROW(big += big, plat::Exception);
}
