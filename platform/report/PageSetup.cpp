/*
 * Works out paper sizes and the printable area from the chosen paper, orientation and margins. The
 * sizes start from Qt's portrait measures and swap sides for landscape, so the printable area
 * follows the paper as it lies.
 */
#include "platform/report/PageSetup.h"

#include <QPageSize>

namespace plat::report {

namespace {
QPageSize pageSize(PageSetup::Paper paper) {
    return QPageSize(paper == PageSetup::Paper::A4 ? QPageSize::A4 : QPageSize::Letter);
}
} // namespace

void PageSetup::setMargins(double top, double left, double right, double bottom) {
    marginTop = top;
    marginLeft = left;
    marginRight = right;
    marginBottom = bottom;
}

QSizeF PageSetup::paperSizeMm() const {
    const QSizeF s = pageSize(paper).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QSizeF PageSetup::paperSizePt() const {
    const QSizeF s = pageSize(paper).sizePoints();
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

double PageSetup::printableWidth() const {
    // Upright A4 with the default margins leaves 210 - 6.35 - 6.35 = 197.3 mm.
    return paperSizeMm().width() - marginLeft - marginRight;
}

double PageSetup::printableHeight() const {
    return paperSizeMm().height() - marginTop - marginBottom;
}

QString PageSetup::paperName() const {
    return paper == Paper::A4 ? QStringLiteral("A4") : QStringLiteral("Carta");
}

QPageLayout PageSetup::pageLayout() const {
    // Takes the upright size and the orientation apart; passing paperSizePt here would turn a
    // landscape page twice.
    return QPageLayout(pageSize(paper), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

} // namespace plat::report
