// The numeric edit's rules without a window: value text in and out, typed characters.
#include "ui/NumEditCore.h"
#include "platform/app/Exceptions.h"

#include <gtest/gtest.h>

using namespace NumEditCore;

namespace {

// The name matches the "NumEdit1" row of the value table, which expects 0 although that text holds
// a digit.
Settings ptBR(int decimals = 2) {
    Settings s;
    s.decimals = decimals;
    s.name = QStringLiteral("NumEdit1");
    return s;
}

// "1|25" is the text 125 with the caret after the 1; "3,[14]" selects "14".
EditState st(const char* marked) {
    QString m = QString::fromUtf8(marked);
    EditState s;
    if (const auto open = m.indexOf(QLatin1Char('[')); open >= 0) {
        const auto close = m.indexOf(QLatin1Char(']'));
        s.selStart = int(open);
        s.selLength = int(close - open - 1);
        // The closing bracket goes first so that the index of the opening one stays right. For
        // "3,[14]" open is 2 and close is 5, which gives a selection of 5 - 2 - 1 = 2 characters
        // in "3,14".
        s.text = m.remove(close, 1).remove(open, 1);
    } else {
        // Without brackets the text must hold a "|", since its index becomes the caret position.
        s.selStart = int(m.indexOf(QLatin1Char('|')));
        s.text = m.remove(s.selStart, 1);
    }
    return s;
}

// The reverse of st(), so that a failed case prints in the notation of the table. With a selection
// the closing bracket is inserted first, which keeps selStart valid for the opening one.
std::string show(const EditState& s) {
    QString m = s.text;
    if (s.selLength > 0)
        m.insert(s.selStart + s.selLength, QLatin1Char(']')).insert(s.selStart, QLatin1Char('['));
    else
        m.insert(s.selStart, QLatin1Char('|'));
    return m.toStdString();
}

} // namespace

// Characters that are no digit are skipped, so "1e5" reads as 15, and separators after the first
// are ignored, so "1,2,3" reads as 1.23. A minus counts only at the very front: "12-" is 12 and
// "R$ -3" is 3.
TEST(NumEditValue, ReadsDigitsFirstSeparatorAndLeadingSign) {
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"", 0},
        {"-0", 0},
        {"-12", -12},
        {"12-", 12},
        {"1.234,56", 1234.56L},
        {"1,2,3", 1.23L},
        {"abc", 0},
        {"-", 0},
        {",", 0},
        {"1e5", 15},
        {"NumEdit1", 0},
        {"-0,5", -0.5L},
        {"R$ -3", 3},
        {"0,000000000000000000001", 1e-21L},
    };
    for (const auto& c : cases) {
        const long double v = parse(QString::fromUtf8(c.text), ptBR());
        EXPECT_EQ(v, c.value) << c.text;
        // Negative zero compares equal to zero, so the sign bit needs a check of its own.
        if (c.value == 0) {
            EXPECT_FALSE(std::signbit(v)) << c.text << " must not read as negative zero";
        }
    }
    // 5000 nines exceed even an 80-bit long double, which ends near 1e4932. tryParse reports that
    // with an empty result and parse with an exception, while a fraction too small to hold, as in
    // the last check, quietly becomes 0.
    const QString huge(5000, QLatin1Char('9'));
    EXPECT_FALSE(tryParse(huge, ptBR()));
    EXPECT_THROW(parse(huge, ptBR()), plat::EConvertError);
    EXPECT_EQ(
        parse(QStringLiteral("0,") + QString(5000, QLatin1Char('0')) + QLatin1Char('1'), ptBR()),
        0);
}

// Ties go away from zero, so 1.5 gives 2 and -1.5 gives -2. The carry comes before the grouping
// (999.5 becomes 1.000), and a value that rounds to zero loses its minus sign.
TEST(NumEditValue, WritesFixedPointRoundedHalfAwayFromZero) {
    const struct {
        long double value;
        int decimals;
        bool group;
        const char* text;
    } cases[] = {
        {1234.5L, 2, false, "1234,50"},
        {1234.5L, 2, true, "1.234,50"},
        {-1234567.891L, 2, true, "-1.234.567,89"},
        {0.125L, 2, false, "0,13"},
        {2.675L, 2, false, "2,68"},
        {9.995L, 2, false, "10,00"},
        {0.005L, 2, false, "0,01"},
        {0.0004L, 2, false, "0,00"},
        {-0.001L, 2, false, "0,00"},
        {1.5L, 0, false, "2"},
        {-1.5L, 0, false, "-2"},
        {999.5L, 0, true, "1.000"},
        {0, 3, false, "0,000"},
        {123456789012345678.0L, 0, true, "123.456.789.012.345.678"},
        {1e20L, 0, false, "100000000000000000000"},
        {0.1L, 18, false, "0,100000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, ptBR(c.decimals), c.group).toStdString(), c.text)
            << double(c.value) << " with " << c.decimals;
}

TEST(NumEditKeys, TypedCharactersFollowTheRules) {
    const char16_t bs = kBackspace;
    const struct {
        const char* before;
        char16_t key;
        int decimals;
        const char* after;
        bool beep;
    } cases[] = {
        // accepted characters; "." and "," both become the separator
        {"12|", '.', 2, "12,|", false},
        {"12|", ',', 2, "12,|", false},
        {"12|", '.', 0, "12|", true},
        {"12|", 'a', 2, "12|", true},
        {"12|", ' ', 2, "12|", true},
        {"12|", 13, 2, "12|", true},
        {"12|", 1, 2, "12|", true},
        {"|", '7', 2, "7|", false},
        // sign toggle keeps the caret by the same digit
        {"1|25", '-', 2, "-1|25", false},
        {"-1|25", '-', 2, "1|25", false},
        {"0|", '-', 2, "0|", false},
        {"[0]", '-', 2, "-|", false},
        {"|", '-', 2, "-|", false},
        {"-|", '5', 2, "-5|", false},
        // nothing in front of the minus sign
        {"|-12", '5', 2, "|-12", true},
        {"|-12", '-', 2, "|12", false},
        // separator: jump behind an existing one, or cut what cannot stay behind it
        {"12|,5", ',', 2, "12,|5", false},
        {"1|2345", ',', 2, "1,|23", false},
        {"1[23]45", ',', 2, "1,|23", false},
        {"[3,14]", ',', 2, ",|", false},
        // full decimal part: refuse at the end, make room in the middle
        {"3,14|", '5', 2, "3,14|", true},
        {"3,1|4", '5', 2, "3,15|", false},
        {"3,|14", '9', 2, "3,9|1", false},
        {"3,[14]", '5', 2, "3,5|", false},
        {"1|2,34", '5', 2, "15|2,34", false},
        {"3,14|", bs, 2, "3,1|", false},
        // keys that add nothing do not make room (Backspace deletes one character only)
        {"3,1|4", bs, 2, "3,|4", false},
        {"3,1|4", kCtrlC, 2, "3,1|4", false},
        {"3,1|4", kCtrlX, 2, "3,1|4", false},
        {"3,1|4", kCtrlV, 2, "3,1|", false},
        {"3,14|", kCtrlV, 2, "3,14|", true},
    };
    // Each case runs in two steps, as a real key press does. filterKey may already change the
    // text: for "3,1|4" and 5 it cuts the 4 to make room, and typeKey then inserts the 5, giving
    // "3,15|".
    for (const auto& c : cases) {
        const KeyOutcome out = filterKey(st(c.before), QChar(c.key), ptBR(c.decimals));
        const EditState after = typeKey(out.state, out.key);
        EXPECT_EQ(show(after), c.after) << c.before << " + " << int(c.key);
        EXPECT_EQ(out.beep, c.beep) << c.before << " + " << int(c.key);
        // Checked in one direction only, because a key can also leave the text as it was without a
        // beep, as the minus on a lone 0 does.
        if (out.beep) {
            EXPECT_TRUE(out.key.isNull()) << "a rejected key must not reach the edit";
        }
    }
}

// Both bounds belong to the range. A single zero is an ordinary bound: with -0.5 and 0 the value
// -1 is refused.
TEST(NumEditRange, BothBoundsZeroMeansNoRange) {
    EXPECT_TRUE(inRange(-5, 0, 0));
    EXPECT_TRUE(inRange(1e9L, 0, 0));
    EXPECT_FALSE(inRange(0, 1, 10));
    EXPECT_TRUE(inRange(1, 1, 10));
    EXPECT_TRUE(inRange(10, 1, 10));
    EXPECT_FALSE(inRange(10.5L, 1, 10));
    EXPECT_FALSE(inRange(-1, -0.5L, 0));
}

// The numbers act as left edge, right edge, text width and margin. Left gives 10 + 2 = 12, right
// gives 110 - 20 - 2 - 1 = 87, and centre gives (10 + 110 - 20) / 2 = 50.
TEST(NumEditPaint, TextPositionFollowsAlignment) {
    EXPECT_EQ(textLeft(Align::Left, 10, 110, 20, 2), 12);
    EXPECT_EQ(textLeft(Align::Right, 10, 110, 20, 2), 87);
    EXPECT_EQ(textLeft(Align::Center, 10, 110, 20, 2), 50);
    // Text wider than its space starts left of the edge: (0 + 1 - 4) / 2 is -1, since integer
    // division cuts toward zero.
    EXPECT_EQ(textLeft(Align::Center, 0, 1, 4, 2), -1);
}
