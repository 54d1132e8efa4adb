#pragma once
// Page set-up of a layout in millimetres: paper, orientation and margins.
#include <QPageLayout>
#include <QSizeF>
#include <QString>

namespace plat::report {

constexpr double PointsPerMm = 72.0 / 25.4;
inline double mmToPt(double mm) {
    return mm * PointsPerMm;
}

class PageSetup {
public:
    // Values are the Windows paper codes layouts store.
    enum class Paper { Letter = 1, A4 = 9 };

    Paper paper = Paper::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginTop = 6.35;
    double marginLeft = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    void setMargins(double top, double left, double right, double bottom);

    // Paper as it lies (landscape swaps the sides), in millimetres and in whole points.
    QSizeF paperSizeMm() const;
    QSizeF paperSizePt() const;
    double printableWidth() const;
    double printableHeight() const;
    // "A4" or "Carta".
    QString paperName() const;
    // The paper for Qt's devices, without margins: the engine places everything itself.
    QPageLayout pageLayout() const;
};

} // namespace plat::report
