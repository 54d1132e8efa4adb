/*
 * Records what a report page draws as a list of items in millimetres instead of making an image.
 * The painter hands its drawing to a paint engine, which keeps the current transform, pen and
 * brush and turns each text, line, box and picture into an item. Items keep the order in which
 * they were drawn and add up until clear is called.
 */
#include "platform/report/RecordingDevice.h"

#include "platform/report/PageSetup.h"
#include "platform/report/ReportRun.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

namespace plat::report {

// Clips are not looked at, so an item that a clip would cut is recorded at its full size.
class RecordingDevice::Engine : public QPaintEngine {
public:
    // By claiming all features the engine receives shapes before the transform is applied, and so
    // has to map them itself in toMm.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        // Only what is marked as changed is copied; the rest keeps its last value.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyFont)
            m_font = state.font();
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            m_brush = state.brush();
    }

    void drawTextItem(const QPointF& p, const QTextItem& ti) override {
        RecordedItem item;
        item.kind = RecordedItem::Kind::Text;
        const QPointF a = toMm(p);
        // The end of the text is mapped as a point, so any scale counts in its width: 72 points
        // unscaled become 25.4 mm. The rectangle lies on the baseline and has no height.
        const QPointF b = toMm(p + QPointF(ti.width(), 0));
        item.rect = QRectF(a, QSizeF(b.x() - a.x(), 0));
        item.text = ti.text();
        item.font = ti.font();
        item.color = m_pen.color();
        items.push_back(item);
    }

    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            RecordedItem item;
            item.kind = RecordedItem::Kind::Line;
            // The ends are kept in drawing order, so a line drawn leftwards or upwards has a
            // negative width or height.
            item.rect = QRectF(toMm(lines[i].p1()), toMm(lines[i].p2()));
            item.color = m_pen.color();
            // Scaled by the transform but not turned into millimetres: unlike the rectangle, the
            // width stays in the device's points.
            item.lineWidth = m_pen.widthF() * m_transform.m11();
            items.push_back(item);
        }
    }

    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            RecordedItem item;
            item.kind = RecordedItem::Kind::Box;
            item.rect = QRectF(toMm(rects[i].topLeft()), toMm(rects[i].bottomRight()));
            // A filled box takes the brush's colour, one with only an outline the pen's.
            item.color = m_brush.style() != Qt::NoBrush ? m_brush.color() : m_pen.color();
            items.push_back(item);
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        // A polygon is recorded as the box around it, whatever its shape.
        const QRectF r = polygon.boundingRect();
        drawRects(&r, 1);
    }

    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { picture(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&,
                   Qt::ImageConversionFlags) override {
        picture(r);
    }

    std::vector<RecordedItem> items;

private:
    void picture(const QRectF& r) {
        RecordedItem item;
        item.kind = RecordedItem::Kind::Picture;
        item.rect = QRectF(toMm(r.topLeft()), toMm(r.bottomRight()));
        items.push_back(item);
    }
    QPointF toMm(const QPointF& p) const { return m_transform.map(p) / PointsPerMm; }

    QTransform m_transform;
    QFont m_font;
    QPen m_pen;
    QBrush m_brush;
};

RecordingDevice::RecordingDevice(const QSizeF& pagePoints)
    : m_size(pagePoints), m_engine(std::make_unique<Engine>()) {}

// Defined here because destroying the engine's unique_ptr needs the complete Engine class.
RecordingDevice::~RecordingDevice() = default;

QPaintEngine* RecordingDevice::paintEngine() const {
    return m_engine.get();
}

const std::vector<RecordedItem>& RecordingDevice::items() const {
    return m_engine->items;
}

void RecordingDevice::clear() {
    m_engine->items.clear();
}

int RecordingDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return qRound(m_size.width());
    case PdmHeight:
        return qRound(m_size.height());
    case PdmWidthMM:
        return qRound(m_size.width() / PointsPerMm);
    case PdmHeightMM:
        return qRound(m_size.height() / PointsPerMm);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        // At 72 dots per inch one device unit is one point, so pages can be painted without a
        // scale and toMm can divide by PointsPerMm.
        return 72;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

std::vector<RecordedItem> RecordingDevice::record(ReportRun& run, int index, bool waitForCount) {
    RecordingDevice device(run.pageSize());
    {
        // The inner scope ends the painter before the items are read and the device goes away; the
        // list is returned as a copy.
        QPainter painter(&device);
        run.paintPage(index, painter, waitForCount);
    }
    return device.items();
}

} // namespace plat::report
