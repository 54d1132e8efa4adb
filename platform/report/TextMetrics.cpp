/*
 * Measures text in points on a one-pixel image set to 72 dpi, so that no real device affects the
 * layout. TextMetrics makes a LayoutFont for a text element at its first use and keeps it; wrap
 * breaks texts with that font. bandHeight and splitPoint both fetch the row's text, wrap it and
 * count lines times line spacing, so the height given to a band and the places where it may be cut
 * agree.
 */
#include "platform/report/TextMetrics.h"

#include "platform/report/Band.h"
#include "platform/report/ElementText.h"
#include "platform/report/PageSetup.h"

#include <QTextLayout>
#include <algorithm>

namespace plat::report {

QFont fontForDevice(const QFont& font, const QPaintDevice* device) {
    QFont result = font;
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setKerning(false);
    // Qt turns points into pixels by dpi / 72, and this factor undoes it: 10 pt at 96 dpi becomes
    // 7.5 pt, which is 10 pixels.
    result.setPointSizeF(font.pointSizeF() * 72.0 / device->logicalDpiY());
    return result;
}

double LayoutFont::width(const QString& text) {
    double total = 0;
    for (QChar c : text) {
        const char16_t code = c.unicode();
        // One character beyond the table drops the sum so far and has Qt measure the whole text,
        // since such characters may combine or take two code units.
        if (code >= advances.size())
            return metrics->horizontalAdvance(text);
        if (advances[code] < 0)
            advances[code] = float(metrics->horizontalAdvance(c));
        total += advances[code];
    }
    return total;
}

QString LayoutFont::elided(const QString& text, double maxWidth) {
    // Within half a point a text still reads as fitting its box: it stays in the gutter.
    constexpr double Slack = 0.5;
    if (width(text) <= maxWidth + Slack)
        return text;
    const QChar ellipsis(0x2026);
    // In a box narrower than the ellipsis the room is negative: no character is kept and the
    // ellipsis comes back alone.
    const double room = maxWidth - width(QString(ellipsis));
    double used = 0;
    qsizetype kept = 0;
    while (kept < text.size()) {
        // A surrogate pair is measured and kept as one, so that the cut never leaves half a
        // character.
        const qsizetype length = text[kept].isHighSurrogate() ? 2 : 1;
        const double next = width(text.mid(kept, length));
        if (used + next > room)
            break;
        used += next;
        kept += length;
    }
    QString shown = text.left(kept);
    // Spaces before the cut go, so that the ellipsis follows the last word directly.
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown + ellipsis;
}

double layoutTextWidth(const QFont& font, const QString& text) {
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(2835); // 72 dpi
    device.setDotsPerMeterY(2835);
    const QFont layoutFont = fontForDevice(font, &device);
    return QFontMetricsF(layoutFont, &device).horizontalAdvance(text);
}

TextMetrics::TextMetrics(ElementText& texts) : m_texts(texts) {
    m_device.setDotsPerMeterX(2835); // 72 dpi
    m_device.setDotsPerMeterY(2835);
}

LayoutFont& TextMetrics::font(const TextElement* e) {
    // The element's address is the key and its font is read only at the first call. References
    // returned stay valid while other fonts are added, as unordered_map does not move its
    // elements.
    auto it = m_fonts.find(e);
    if (it != m_fonts.end())
        return it->second;
    LayoutFont layoutFont;
    layoutFont.font = fontForDevice(e->font, &m_device);
    layoutFont.metrics = std::make_unique<QFontMetricsF>(layoutFont.font, &m_device);
    layoutFont.ascent = layoutFont.metrics->ascent();
    layoutFont.lineSpacing = layoutFont.metrics->lineSpacing();
    layoutFont.advances.assign(0x250, -1.0f);
    return m_fonts.emplace(e, std::move(layoutFont)).first->second;
}

TextLines TextMetrics::wrap(const TextElement* e, QString& text) {
    TextLines lines;
    // QTextLayout starts a new line at a line separator, not at a line feed.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.remove(QLatin1Char('\r'));
    QTextLayout layout(text, font(e).font, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double width = mmToPt(e->box.width);
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // There is at least one line, so an empty text still counts as one line high.
    if (lines.empty())
        lines.emplace_back(0, 0);
    return lines;
}

double TextMetrics::bandHeight(const Band& band, int row) {
    double height = mmToPt(band.height);
    if (!band.stretch)
        return height;
    for (const auto& owned : band.elements()) {
        const Element* e = owned.get();
        if (!e->visible ||
            (e->type() != Element::Type::Label && e->type() != Element::Type::DBText))
            continue;
        const auto* textElement = static_cast<const TextElement*>(e);
        if (!textElement->wordWrap)
            continue;
        QString text = m_texts.text(e, row, nullptr);
        const double lines = double(wrap(textElement, text).size());
        // A text 10 pt from the top with 4 lines of 12 pt ends at 58, and a band of 40 grows to
        // 58. The box's own height still counts when the text needs less.
        const double bottom = mmToPt(e->box.top) + std::max(mmToPt(e->box.height),
                                                            lines * font(textElement).lineSpacing);
        height = std::max(height, bottom);
    }
    return height;
}

double TextMetrics::splitPoint(const Band& band, int row, double from, double limit) {
    double cut = limit;
    // A piece that must not be cut: the cut moves up to its top.
    auto keepWhole = [&](double top, double bottom) {
        // A piece that starts at or above from does not move the cut, as that would leave an empty
        // part; a picture taller than the room is therefore cut. Pieces that only touch the cut,
        // within Tolerance, do not cross it.
        if (top < cut - Tolerance && bottom > cut + Tolerance && top > from + Tolerance) {
            cut = top;
            return true;
        }
        return false;
    };
    // Moving the cut up may make it cross a piece above: go round until it stays.
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& owned : band.elements()) {
            const Element* e = owned.get();
            if (!e->visible)
                continue;
            const double top = mmToPt(e->box.top);
            if (e->type() == Element::Type::Image) {
                moved |= keepWhole(top, top + mmToPt(e->box.height));
                continue;
            }
            // Lines and shapes may be cut anywhere. What remains after them and the pictures is
            // taken to be a TextElement by the cast below.
            if (e->type() == Element::Type::Line || e->type() == Element::Type::Shape)
                continue;
            const auto* textElement = static_cast<const TextElement*>(e);
            const double lineSpacing = font(textElement).lineSpacing;
            if (!textElement->wordWrap) {
                moved |= keepWhole(top, top + lineSpacing);
                continue;
            }
            QString text = m_texts.text(e, row, nullptr);
            const size_t count = wrap(textElement, text).size();
            for (size_t i = 0; i < count; ++i)
                moved |=
                    keepWhole(top + double(i) * lineSpacing, top + double(i + 1) * lineSpacing);
        }
    }
    return cut > from + Tolerance ? cut : limit;
}

} // namespace plat::report
