#pragma once
// The system's display formats, read by one interpreter with the workstation's separators.
// Numbers: "#,0.00;-#,0.00" — sections for positive;negative;zero values, placeholders 0
// (digit always shown) and # (digit when needed), "," anywhere groups thousands, the first
// "." is the decimal point, quoted text and any other character are printed as they stand
// (so "%" is a literal: no scaling), rounding half away from zero on the exact decimal.
// Dates: "dd/mm/yyyy h:nn" — d dd ddd dddd, m mm mmm mmmm (minutes right after an hour),
// yy yyyy, h hh, n nn, s ss, zzz.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <vector>

namespace plat::format {

struct Decimals;

// A number format read once; the printer, the grid footer and the spreadsheet all print
// through it, so they cannot disagree.
class NumberFormat {
public:
    explicit NumberFormat(QStringView format = {});

    // decimalText uses "." as its decimal point (as the database sends numbers). Returns a
    // null QString when the text is not a number.
    QString text(QStringView decimalText, const QLocale& locale = QLocale()) const;
    // The same format in the spreadsheet's own notation ("#,##0.00;-#,##0.00"); its
    // separators are the reader's.
    QString spreadsheetFormat() const;

private:
    struct Section {
        QString prefix, suffix;           // literals around the number, as printed
        QString sheetPrefix, sheetSuffix; // the same literals quoted for the spreadsheet
        int minInteger = 0;
        int minFraction = 0;
        int maxFraction = 0;
        bool grouping = false;
        bool hasNumber = false;
    };
    static Section parseSection(QStringView section);
    const Section* sectionAt(size_t i) const;
    QString render(const Decimals& d, const Section& s, bool minus, const QLocale& locale) const;

    std::vector<Section> m_sections; // never empty
    std::vector<bool> m_emptySection;
};

QString formatNumber(QStringView decimalText, QStringView format,
                     const QLocale& locale = QLocale());
QString formatDateTime(const QDateTime& value, QStringView format,
                       const QLocale& locale = QLocale());

// A field value with a display format; an empty format gives the value's plain text
// (valueText).
QString formatValue(const QVariant& value, QStringView format, const QLocale& locale = QLocale());

} // namespace plat::format
