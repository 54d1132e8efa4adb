/*
 * Paints one band, whole or the part of it that falls on a page, in points measured from the
 * band's top. The painter is shifted so that the start of the part lands at the wanted height,
 * then each visible element takes the text or the graphic path. Graphics are painted in full and
 * cut by the clip, while a text is divided by lines, each going to the part that holds its top.
 * Positions come from the layout fonts, and the glyphs from fonts made for the device.
 */
#include "platform/report/PagePainter.h"

#include "platform/report/Band.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/ElementText.h"
#include "platform/report/PageSetup.h"
#include "platform/report/TextMetrics.h"

#include <QPainter>

namespace plat::report {

PagePainter::PagePainter(TextMetrics& metrics, ElementText& texts, DataPipeline& pipeline,
                         double left, double pageWidth)
    : m_metrics(metrics), m_texts(texts), m_pipeline(pipeline), m_left(left),
      m_pageWidth(pageWidth) {}

void PagePainter::draw(QPainter& painter, const Band& band, int row, const BandPart& part,
                       double pageY, RunningValues& values) {
    // With a band of 500 points, 0 to 500 is whole, while 300 to 500 is not and gets the clip
    // below.
    const bool whole = part.from <= Tolerance && part.to >= part.bandHeight - Tolerance;
    painter.save();
    // Puts part.from at pageY: for a part that starts at 300 and a pageY of 18 the shift is -282,
    // so what lies at 300 in the band lands at 18.
    painter.translate(m_left, pageY - part.from);
    // The clip is in the shifted coordinates, so it starts at -m_left to reach the paper's left
    // edge and keep what hangs into the margin.
    if (!whole)
        painter.setClipRect(QRectF(-m_left, part.from, m_pageWidth, part.to - part.from),
                            Qt::IntersectClip);
    for (const auto& owned : band.elements()) {
        const Element* e = owned.get();
        if (!e->visible)
            continue;
        switch (e->type()) {
        case Element::Type::Label:
        case Element::Type::DBText:
        case Element::Type::DBCalc:
        case Element::Type::SystemVariable:
            drawText(painter, static_cast<const TextElement*>(e), row, part, whole, values);
            break;
        default:
            drawGraphic(painter, e, part.bandHeight);
        }
    }
    painter.restore();
}

void PagePainter::drawText(QPainter& painter, const TextElement* e, int row, const BandPart& part,
                           bool whole, RunningValues& values) {
    QString text = m_texts.text(e, row, &values);
    const double top = mmToPt(e->box.top);
    // Whether a line starting at lineTop belongs to the part drawn (it is drawn whole on the
    // page where its top falls).
    auto inPart = [&](double lineTop) {
        // Both ends give way by the same tolerance, so adjoining parts never share or lose a line:
        // one at 300 is refused by the part 0 to 300 and taken by 300 to 500.
        return whole || (lineTop >= part.from - Tolerance && lineTop < part.to - Tolerance);
    };
    if (e->type() == Element::Type::DBText &&
        static_cast<const DBText*>(e)->suppressRepeatedValues) {
        int& lastPrinted = values.lastPrinted[size_t(m_texts.suppressedIndex(e))];
        const int previous = lastPrinted;
        // A negative row on either side means there is nothing to compare, and the value is then
        // printed.
        const bool repeated =
            previous >= 0 && row >= 0 && m_pipeline.sameValue(previous, row, m_texts.column(e));
        if (inPart(top))
            lastPrinted = row;
        if (repeated)
            return;
    }
    if (!e->wordWrap) {
        if (inPart(top))
            drawLine(painter, e, text, top);
        return;
    }
    const double lineSpacing = m_metrics.font(e).lineSpacing;
    const TextLines lines = m_metrics.wrap(e, text);
    // Outside a stretching band the text keeps to its box (or the band).
    const double limit = e->band()->stretch  ? part.bandHeight
                         : e->box.height > 0 ? top + mmToPt(e->box.height)
                                             : part.bandHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double lineTop = top + double(i) * lineSpacing;
        // The first line is exempt, so a box lower than one line still shows its text. With a top
        // of 0, a limit of 20 and a spacing of 12, the second line would end at 24 and is left
        // out.
        if (i > 0 && lineTop + lineSpacing > limit + Tolerance)
            break;
        if (!inPart(lineTop))
            continue;
        QString line = text.mid(lines[i].first, lines[i].second);
        // Blanks left at a wrap would count in the width and push right-aligned or centred lines
        // to the left.
        while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
            line.chop(1);
        drawLine(painter, e, line, lineTop);
    }
}

void PagePainter::drawLine(QPainter& painter, const TextElement* e, const QString& whole,
                           double lineTop) {
    if (whole.isEmpty())
        return;
    LayoutFont& font = m_metrics.font(e);
    const double boxLeft = mmToPt(e->box.left);
    const double boxWidth = mmToPt(e->box.width);
    // A text wider than its box is shortened with an ellipsis: drawn whole it would run into
    // the next column, and cut at the box's edge it would read as a different value.
    const QString text = boxWidth > 0 ? font.elided(whole, boxWidth) : whole;
    const double textWidth = font.width(text);
    double x = boxLeft;
    if (boxWidth > 0) {
        // For a box at 100 that is 50 wide and a text of 30, right alignment gives 120 and
        // centring 110; other alignments start at the box's left.
        if (e->alignment & Qt::AlignRight)
            x = boxLeft + boxWidth - textWidth;
        else if (e->alignment & Qt::AlignHCenter)
            x = boxLeft + (boxWidth - textWidth) / 2;
    }
    painter.setFont(deviceFont(painter, e));
    painter.setPen(e->color);
    // Qt places text by its baseline, so the ascent is added to the line's top.
    painter.drawText(QPointF(x, lineTop + font.ascent), text);
}

void PagePainter::drawGraphic(QPainter& painter, const Element* e, double bandHeight) {
    const QRectF box(mmToPt(e->box.left), mmToPt(e->box.top), mmToPt(e->box.width),
                     mmToPt(e->box.height));
    switch (e->type()) {
    case Element::Type::Image: {
        const auto* image = static_cast<const Image*>(e);
        if (!image->picture.isNull())
            painter.drawImage(box, image->picture);
        break;
    }
    case Element::Type::Shape: {
        const auto* shape = static_cast<const Shape*>(e);
        // The fill goes first so that the outline lies over it; an outline with zero alpha is not
        // drawn.
        painter.fillRect(box, shape->fill);
        if (shape->outline.alpha() > 0) {
            painter.setPen(QPen(shape->outline, 0.75));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        break;
    }
    case Element::Type::Line: {
        const auto* line = static_cast<const Line*>(e);
        QPen pen(line->color, line->weight);
        // Qt's default square cap would lengthen the line by half its weight at both ends.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // A stroke is centred on its path, so moving it by half the weight keeps it inside the
        // box's top or left edge: a weight of 2 runs 1 point in.
        const double half = line->weight / 2;
        if (line->orientation == Line::Orientation::Horizontal) {
            painter.drawLine(QPointF(box.left(), box.top() + half),
                             QPointF(box.left() + box.width(), box.top() + half));
        } else {
            // This may reach past the part being drawn; the clip set in draw cuts it there.
            const double bottom = line->stretchWithBand ? bandHeight : box.top() + box.height();
            painter.drawLine(QPointF(box.left() + half, box.top()),
                             QPointF(box.left() + half, bottom));
        }
        break;
    }
    default:
        break;
    }
}

// Keeps one font per element for a single resolution and drops them all when a device with another
// one is painted. Elements are keyed by address, so they must stay alive and in place while the
// painter is used. The reference returned holds until the next change of resolution.
const QFont& PagePainter::deviceFont(QPainter& painter, const TextElement* e) {
    const int dpi = painter.device()->logicalDpiY();
    if (m_fontDpi != dpi) {
        m_deviceFonts.clear();
        m_fontDpi = dpi;
    }
    auto it = m_deviceFonts.find(e);
    if (it != m_deviceFonts.end())
        return it->second;
    return m_deviceFonts.emplace(e, fontForDevice(e->font, painter.device())).first->second;
}

} // namespace plat::report
