// One table of display formats run through everything that prints with them: the printer's
// field text, the grid footer's parsed format and the spreadsheet's number format; then
// dates and the plain text of a value without a format.
#include "platform/format/DisplayFormat.h"
#include "platform/format/ValueText.h"
#include "platform/report/XlsxWriter.h"

#include <gtest/gtest.h>

using namespace plat::format;

namespace {
const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
const QLocale enUS(QLocale::English, QLocale::UnitedStates);

struct Printed {
    const char* value; // as the database sends it
    const char* text;  // as the workstation shows it
};

struct FormatCase {
    const char* format;
    const char* sheet; // the same format as the spreadsheet writes it
    std::vector<Printed> ptBR;
    std::vector<Printed> enUS;
};

const FormatCase Cases[] = {
    {"#,0.00;-#,0.00",
     "#,##0.00;-#,##0.00",
     {{"1234.5", "1.234,50"},
      {"-1234.5", "-1.234,50"},
      {"0", "0,00"},
      {"0.00", "0,00"},
      {"-0.004", "0,00"}, // rounds to zero: no "-0,00"
      {"-0.001", "0,00"},
      {"0.005", "0,01"}, // half away from zero
      {"-0.005", "-0,01"},
      {"0.0049999999999999999999", "0,00"},
      {"2.675", "2,68"}, // exact, not the binary 2.67499...
      {"999.995", "1.000,00"},
      {"1234567890123456789.12", "1.234.567.890.123.456.789,12"},
      {"12", "12,00"},
      {"1.5e3", "1.500,00"},
      {"123", "123,00"},
      {"abc", nullptr}},
     {{"-1234.5", "-1,234.50"}, {"-0.001", "0.00"}}},
    {"#,0.000%;-#,0.000%",
     "#,##0.000\"%\";-#,##0.000\"%\"",
     {{"0", "0,000%"},
      {"12.3456", "12,346%"}, // the percent sign does not scale
      {"-1234.5", "-1.234,500%"}},
     {}},
    {"#,0.00%;-#,0.00%",
     "#,##0.00\"%\";-#,##0.00\"%\"",
     {{"12.345", "12,35%"}, {"-0.5", "-0,50%"}, {"-0.0001", "0,00%"}},
     {}},
    {"Total:,0",
     "\"Total\":#,##0",
     {{"1234", "Total:1.234"}, {"0", "Total:0"}, {"1234567", "Total:1.234.567"}},
     {{"1234", "Total:1,234"}}},
    {"Total:0", "\"Total\":0", {{"1234", "Total:1234"}}, {}},
    {"#,0.00", "#,##0.00", {{"-5", "-5,00"}, {"0.5", "0,50"}}, {}}, // one section: sign first
    {"0.00;(0.00);'zero'",
     "0.00;(0.00);\"zero\"",
     {{"5", "5,00"}, {"-5", "(5,00)"}, {"0", "zero"}, {"-0.001", "zero"}},
     {}},
    {"0.##", "0.##", {{"1234.5", "1234,5"}, {"2", "2"}}, {}},
    {"0.0#", "0.0#", {{"2", "2,0"}, {"2.456", "2,46"}}, {}},
    {"000", "000", {{"7", "007"}}, {}},
    {"00000", "00000", {{"42", "00042"}}, {}},
    {"0", "0", {{"0.5", "1"}, {"-0.4", "0"}}, {}},
    {"#,0", "#,##0", {{"1234567", "1.234.567"}, {"0", "0"}}, {}},
    {"'R$ '#,0.00", "\"R$ \"#,##0.00", {{"1234.5", "R$ 1.234,50"}}, {}},
    {"'Qtd' 0 'itens'", "\"Qtd\" 0 \"itens\"", {{"7", "Qtd 7 itens"}}, {}},
};

} // namespace

TEST(DisplayFormat, OneTableThroughPrinterFooterAndSpreadsheet) {
    for (const FormatCase& c : Cases) {
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(plat::report::XlsxWriter::excelNumberFormat(format), QString::fromUtf8(c.sheet))
            << c.format;
        // the grid footer keeps the format parsed once and prints every count through it
        const NumberFormat footer(format);
        for (const auto& [locale, printed] : {std::pair{ptBR, c.ptBR}, std::pair{enUS, c.enUS}}) {
            for (const Printed& p : printed) {
                const QString value = QString::fromUtf8(p.value);
                const QString expected = p.text ? QString::fromUtf8(p.text) : QString();
                EXPECT_EQ(footer.text(value, locale), expected) << p.value << " with " << c.format;
                // the printer's field text: numeric columns arrive as decimal text; a text
                // that is no number prints as it stands
                EXPECT_EQ(formatValue(QVariant(value), format, locale), p.text ? expected : value)
                    << p.value << " with " << c.format;
            }
        }
    }
}

TEST(DisplayFormat, ValuesOfOtherTypesAndDates) {
    const QDateTime morning(QDate(2025, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(formatDateTime(morning, u"dd/mm/yyyy h:nn", ptBR), QStringLiteral("05/03/2025 9:07"));
    EXPECT_EQ(formatDateTime(morning, u"d/m/yy hh:mm:ss", ptBR), QStringLiteral("5/3/25 09:07:03"));
    EXPECT_EQ(formatDateTime(morning, u"dd 'de' mmmm", ptBR), QStringLiteral("05 de março"));

    EXPECT_EQ(formatValue(QVariant(qlonglong(1234)), u"Total:,0", ptBR),
              QStringLiteral("Total:1.234"));
    EXPECT_EQ(formatValue(QVariant(0.1 + 0.2), u"#,0.00", ptBR), QStringLiteral("0,30"));
    EXPECT_EQ(formatValue(QVariant(morning), u"dd/mm/yyyy h:nn", ptBR),
              QStringLiteral("05/03/2025 9:07"));
    EXPECT_EQ(formatValue(QVariant(), u"#,0.00", ptBR), QString());
    EXPECT_EQ(formatValue(QVariant(true), u"", ptBR), QStringLiteral("Sim"));
}

TEST(ValueText, NumbersDatesYesNoAndNullReadAsTheWorkstationShowsThem) {
    const QMetaType dbl(QMetaType::Double);
    const QMetaType text(QMetaType::QString);
    const QMetaType none;
    struct Case {
        QVariant value;
        QMetaType declared;
        const char* text;
    } cases[] = {
        {QStringLiteral("1234.50"), dbl, "1234,5"},
        {QStringLiteral("1234.00"), dbl, "1234"},
        {QStringLiteral("-0.50"), dbl, "-0,5"},
        {QStringLiteral("-0.00"), dbl, "0"},
        {QStringLiteral("12345678901234567890.123"), dbl, "12345678901234567890,123"},
        {QStringLiteral("NaN"), dbl, "NaN"},
        {QStringLiteral("1.5"), text, "1.5"},       // a text column
        {QStringLiteral("000123"), none, "000123"}, // a code kept as text
        {QVariant(qlonglong(1234)), QMetaType(QMetaType::LongLong), "1234"},
        {QVariant(2.25), dbl, "2,25"},
        {QVariant(1234.5), none, "1234,5"},
        {QVariant(0.1 + 0.2), none, "0,3"},
        {QVariant(true), QMetaType(QMetaType::Bool), "Sim"},
        {QVariant(false), QMetaType(QMetaType::Bool), "Não"},
        {QDateTime(QDate(2025, 3, 5), QTime(0, 0)), none, "05/03/2025"},
        {QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)), none, "05/03/2025 14:07:09"},
        {QDate(2025, 3, 5), none, "05/03/2025"},
        {QVariant(QMetaType(QMetaType::QString)), dbl, ""},
        {QVariant(), none, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueText(c.value, c.declared, ptBR), QString::fromUtf8(c.text)) << c.text;
}
