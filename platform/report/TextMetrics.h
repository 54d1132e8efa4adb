#pragma once
// Text measured in layout space, where one unit is one point whatever the device: the fonts
// of the text elements, the widths of texts, word-wrapped lines, the heights of stretching
// bands, and where a band taller than the room left can be cut without cutting a line.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QPaintDevice;

namespace plat::report {

class Band;
class ElementText;
class TextElement;

// Lengths in points closer than this are taken as equal.
constexpr double Tolerance = 0.01;

// A font whose size in the device's own pixels equals its size in points, so that a painter
// scaled from points to device pixels draws it at its true size; without hinting and
// kerning, so that a text is as wide on every device.
QFont fontForDevice(const QFont& font, const QPaintDevice* device);

// A text element's font in layout space. Without hinting and kerning a text's width is the
// sum of its characters' advances, so widths come from a table instead of shaping every
// text twice.
struct LayoutFont {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    double ascent = 0;
    double lineSpacing = 0;
    std::vector<float> advances; // Latin characters; negative: not measured yet

    double width(const QString& text);
    // The text as it fits a width: whole when it does (a hair over is taken as fitting),
    // else as much of its start as fits before an ellipsis.
    QString elided(const QString& text, double maxWidth);
};

// The width of a text in a font, in points of layout space, as a page measures it.
double layoutTextWidth(const QFont& font, const QString& text);

// Lines of a word-wrapped text, as (start, length) in the text.
using TextLines = std::vector<std::pair<int, int>>;

class TextMetrics {
public:
    // Texts of wrapped elements come from texts, for the row a band prints.
    explicit TextMetrics(ElementText& texts);

    LayoutFont& font(const TextElement* element);
    // Breaks a text at word boundaries (or inside a word too long) within the element's
    // width. The text is changed to what the lines index: line feeds become line
    // separators, carriage returns go.
    TextLines wrap(const TextElement* element, QString& text);
    // Height of a band for a row: its own, or in a stretching band what its wrapped texts
    // need to show whole.
    double bandHeight(const Band& band, int row);
    // Where to end the part of a band that starts at from when the room ends at limit: the
    // lowest place at or above limit that cuts no text line or picture (limit itself when
    // there is none below from).
    double splitPoint(const Band& band, int row, double from, double limit);

private:
    ElementText& m_texts;
    QImage m_device{1, 1, QImage::Format_ARGB32};
    std::unordered_map<const TextElement*, LayoutFont> m_fonts;
};

} // namespace plat::report
