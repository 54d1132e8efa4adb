#pragma once
// The rules of the numeric edit, kept apart from the widget: reading and writing the
// value, the character filter, the range check and where the unfocused text goes.
// Only QString/QChar are used, so a table of cases can drive them without a window.
#include <QChar>
#include <QString>
#include <optional>

namespace NumEditCore {

// Control codes that reach the filter as characters.
inline constexpr char16_t kCtrlC = 3;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kCtrlV = 22;
inline constexpr char16_t kCtrlX = 24;

// Most digits after the separator the fixed-point text can carry.
inline constexpr int kMaxDecimals = 18;

struct Settings {
    int decimals = 2;
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    // The control's own name: a text equal to it reads as 0.
    QString name;
};

// The edit as the filter sees it; the caret is the start of the selection.
struct EditState {
    QString text;
    int selStart = 0;
    int selLength = 0;
    bool operator==(const EditState&) const = default;
};

struct KeyOutcome {
    EditState state; // the text and selection after the rules ran
    QChar key;       // what the plain edit receives next; null when swallowed
    bool beep = false;
};

// The value of a text: digits and the first decimal separator count, a leading "-"
// negates; anything else is skipped. Empty when the number is out of the float range.
std::optional<long double> tryParse(const QString& text, const Settings& s);
// As tryParse; a number out of range raises plat::EConvertError.
long double parse(const QString& text, const Settings& s);

// Fixed-point text with s.decimals digits after the separator, rounded half away from
// zero on 18 significant digits; thousands grouped when asked.
QString format(long double value, const Settings& s, bool groupThousands);

// Applies the key rules to one typed character.
KeyOutcome filterKey(const EditState& before, QChar c, const Settings& s);

// What a plain single-line edit does with a character it receives: Backspace deletes
// the selection or the character before the caret, a printable character replaces the
// selection; clipboard codes leave the state alone (the widget handles them).
EditState typeKey(const EditState& before, QChar c);

// Both bounds 0 means there is no range.
bool inRange(long double value, long double minValue, long double maxValue);

enum class Align { Left, Right, Center };
// Left edge of the unfocused text in a rectangle [rectLeft, rectRight).
int textLeft(Align align, int rectLeft, int rectRight, int textWidth, int leftMargin);

} // namespace NumEditCore
