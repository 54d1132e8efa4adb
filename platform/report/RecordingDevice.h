#pragma once
// A paint device that records what a page draws and where (texts, rules, boxes, pictures),
// in millimetres from the paper's top left. Tests of layouts read pages through it.
#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace plat::report {

class ReportRun;

struct RecordedItem {
    enum class Kind { Text, Line, Box, Picture };
    Kind kind = Kind::Text;
    // Text: its left edge, baseline and advance width; Line: from (left, top) to
    // (right, bottom); Box and Picture: the rectangle.
    QRectF rect;
    QString text;
    QFont font;
    QColor color;
    double lineWidth = 0; // points

    double left() const { return rect.left(); }
    double right() const { return rect.right(); }
    double baseline() const { return rect.top(); }
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const QSizeF& pagePoints);
    ~RecordingDevice() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<RecordedItem>& items() const;
    void clear();

    // Records page index (0-based) of a run.
    static std::vector<RecordedItem> record(ReportRun& run, int index, bool waitForCount = true);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSizeF m_size;
    std::unique_ptr<Engine> m_engine;
};

} // namespace plat::report
