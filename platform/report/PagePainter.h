#pragma once
// Draws a band of a page, or the part of it that falls on the page, onto a painter whose
// coordinates are points from the paper's top left (a device scales the painter by its
// resolution first). Texts are placed by their widths in layout space, so a page looks the
// same on every device.
#include <QFont>
#include <QSizeF>
#include <unordered_map>

class QPainter;
class QString;

namespace plat::report {

class Band;
class DataPipeline;
class Element;
class ElementText;
class TextElement;
class TextMetrics;
struct RunningValues;

// The part of a band to draw, in points from the band's top.
struct BandPart {
    double from = 0;
    double to = 0;
    double bandHeight = 0;
};

class PagePainter {
public:
    // left: the page's left margin; pageWidth bounds the clip of a band drawn in part.
    PagePainter(TextMetrics& metrics, ElementText& texts, DataPipeline& pipeline, double left,
                double pageWidth);

    // Draws the part of a band for a row with its top at pageY; a field that leaves repeated
    // values blank notes in values the row it printed.
    void draw(QPainter& painter, const Band& band, int row, const BandPart& part, double pageY,
              RunningValues& values);

private:
    void drawText(QPainter& painter, const TextElement* e, int row, const BandPart& part,
                  bool whole, RunningValues& values);
    void drawLine(QPainter& painter, const TextElement* e, const QString& text, double lineTop);
    void drawGraphic(QPainter& painter, const Element* e, double bandHeight);
    const QFont& deviceFont(QPainter& painter, const TextElement* e);

    TextMetrics& m_metrics;
    ElementText& m_texts;
    DataPipeline& m_pipeline;
    double m_left;
    double m_pageWidth;
    // Fonts for the resolution painted last.
    std::unordered_map<const TextElement*, QFont> m_deviceFonts;
    int m_fontDpi = 0;
};

} // namespace plat::report
