// The exact decimal behind running sums.
#include "platform/report/Decimal.h"
#include "platform/app/Exceptions.h"

#include <gtest/gtest.h>

using namespace plat::report;

// Text goes in through Decimal::parse and comes back through toString, so each check covers both,
// and the last ones cover text and sums that are refused.
TEST(Decimal, SumsExactlyAndRoundsPastItsScale) {
    Decimal sum;
    for (int i = 0; i < 10; ++i)
        sum += Decimal::parse(u"0.1");
    EXPECT_EQ(sum.toString(), QStringLiteral("1"));
    EXPECT_EQ(Decimal::parse(u"-1234.5600").toString(), QStringLiteral("-1234.56"));
    EXPECT_EQ(Decimal::parse(u" 42 ").toString(), QStringLiteral("42"));
    EXPECT_EQ(Decimal::parse(u"1.5E-2").toString(), QStringLiteral("0.015"));
    // Eighteen decimals are kept: 5e-19 rounds up to 1e-18, while -4e-19 below rounds to zero and
    // drops its minus sign.
    EXPECT_EQ(Decimal::parse(u"0.0000000000000000005").toString(),
              QStringLiteral("0.000000000000000001"));
    EXPECT_EQ(Decimal::parse(u"-0.0000000000000000004").toString(), QStringLiteral("0"));
    EXPECT_EQ((Decimal::parse(u"99999999.99") + Decimal::parse(u"-99999999.99")).toString(),
              QStringLiteral("0"));
    EXPECT_EQ(Decimal::fromInteger(-7).toString(), QStringLiteral("-7"));

    EXPECT_THROW(Decimal::parse(u"12,5"), plat::EConvertError);
    EXPECT_THROW(Decimal::parse(u""), plat::EConvertError);
    EXPECT_THROW(Decimal::parse(u"1e40"), plat::Exception);
    // This value still parses; doubling it to 18000000000000000000 is what throws.
    Decimal big = Decimal::parse(u"9000000000000000000");
    EXPECT_THROW(big += big, plat::Exception);
}
