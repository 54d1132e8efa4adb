/*
 * Shows one page of a report's run and lays out the others in the background. generate starts the
 * run and shows page 1; a timer then calls countSomePages, which works in short slices until the
 * run is complete. gotoPage shows a page already known, or leaves its number in m_wanted for the
 * timer to show later. Page changes go through showPage, which schedules a repaint, and paintEvent
 * draws from m_page, the zoom and the scroll bars. m_busy keeps painting, navigation and counting
 * out while a run starts or prints.
 */
#include "platform/report/Viewer.h"

#include "platform/app/Application.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <limits>

namespace plat::report {

namespace {

// Clears the busy flag however the work ends.
struct BusyScope {
    bool& flag;
    explicit BusyScope(bool& f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
};

constexpr int ScrollStep = 20;

} // namespace

Viewer::Viewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change the viewport's width, and with it the scale in
    // page-width mode.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    viewport()->setPalette(pal);
    // paintEvent fills the whole viewport itself, so Qt need not clear it first.
    viewport()->setAutoFillBackground(false);
    pageColor = palette().color(QPalette::Base);
    verticalScrollBar()->setSingleStep(ScrollStep);
    horizontalScrollBar()->setSingleStep(ScrollStep);
    setFocusPolicy(Qt::StrongFocus);
    m_counting = new QTimer(this);
    // A zero interval fires whenever the event loop has nothing else to do, so counting gives way
    // to input and painting.
    m_counting->setInterval(0);
    connect(m_counting, &QTimer::timeout, this, &Viewer::countSomePages);
}

Viewer::~Viewer() {
    // Detaches from the report, which would otherwise keep a pointer to a destroyed widget, and
    // ends the run. The report must still exist here, or have been let go of before.
    setReport(nullptr);
}

void Viewer::setReport(Report* report) {
    if (m_report == report)
        return;
    if (m_report) {
        // The pages shown are no longer needed: the run ends.
        m_report->attachViewer(nullptr);
        m_report->endRun();
    }
    m_report = report;
    if (m_report)
        m_report->attachViewer(this);
    // Page 0 means that no page is shown: paintEvent then draws only the background and the status
    // is empty.
    m_page = 0;
    m_paintFailed = false;
    updateScrollBars();
    viewport()->update();
}

ReportRun* Viewer::run() const {
    return m_report ? m_report->currentRun() : nullptr;
}

void Viewer::generate() {
    if (!m_report)
        return;
    {
        // The scope closes before showPage below, so that a pageChanged handler finds the viewer
        // ready to navigate.
        BusyScope busy(m_busy);
        setStatus(QStringLiteral("Gerando o relatório..."));
        m_paintFailed = false;
        m_page = 0;
        m_wanted = 0;
        // The last run may have left the slower interval used while waiting for rows.
        m_counting->setInterval(0);
        try {
            ReportRun& r = m_report->run();
            r.hasPage(0);
        } catch (...) {
            // The status must not go on saying that the report is being made. m_page stays 0, so
            // nothing of the failed run is painted.
            setStatus(QString());
            viewport()->update();
            throw;
        }
    }
    // m_page was set to 0 above, so this counts as a change and emits pageChanged even when page 1
    // was on screen before.
    showPage(1);
    m_counting->start();
}

void Viewer::countSomePages() {
    plat::Application::instance().guard(this, [&] {
        ReportRun* r = run();
        if (!r || m_busy) {
            m_counting->stop();
            return;
        }
        const int pagesBefore = r->pagesKnown();
        const int rowsBefore = r->rowsRead();
        // Rows are waited for only within the slice: the window answers while the rest comes.
        const bool complete = r->countFor(40, false);
        // When the run ends short of the page asked for, the last page is shown: page 50 of a
        // report of 12 gives 12. The request is cleared before showPage, so that a pageChanged
        // handler can make a new one.
        if (m_wanted > 0 && (complete || r->pagesKnown() >= m_wanted)) {
            const int page = std::min(m_wanted, r->pagesKnown());
            m_wanted = 0;
            showPage(page);
        }
        if (complete) {
            m_counting->stop();
            updatePageStatus();
            viewport()->update(); // the page now says how many there are
            return;
        }
        // The server is still working on the next rows: look again a little later.
        const bool progress = r->pagesKnown() != pagesBefore || r->rowsRead() != rowsBefore;
        // A slice that brought neither pages nor rows waits 10 ms, so that the timer does not spin
        // while the rows are on their way.
        m_counting->setInterval(progress ? 0 : 10);
        const QString going =
            m_wanted > 0 ? QStringLiteral(" — indo para a página %1").arg(m_wanted) : QString();
        if (r->allRowsRead())
            setStatus(QStringLiteral("Página %1 — contando as páginas: %2%3")
                          .arg(m_page)
                          .arg(r->pagesKnown())
                          .arg(going));
        else
            setStatus(QStringLiteral("Página %1 — lendo os dados: %2 linhas, %3 páginas%4 "
                                     "(Esc cancela)")
                          .arg(m_page)
                          .arg(QLocale().toString(r->rowsRead()))
                          .arg(r->pagesKnown())
                          .arg(going));
    });
}

bool Viewer::reading() const {
    ReportRun* r = run();
    return r && !r->allRowsRead();
}

bool Viewer::cancelReading() {
    if (!reading())
        return false;
    ReportRun* r = run();
    // The timer stops first, as its next tick would write over the status set below. The page
    // waited for is given up too.
    m_counting->stop();
    m_wanted = 0;
    r->cancel();
    setStatus(QStringLiteral("Leitura dos dados cancelada: %1 páginas").arg(r->pagesKnown()));
    return true;
}

int Viewer::pageCount() const {
    ReportRun* r = run();
    return r ? r->pagesKnown() : 0;
}

QSizeF Viewer::pageSizePt() const {
    if (ReportRun* r = run())
        return r->pageSize();
    // Without a run the size comes from the report's page setup, and without a report it is A4 in
    // points, so scale never divides by zero for want of a report.
    if (m_report)
        return m_report->page.paperSizePt();
    return QSizeF(595, 842);
}

double Viewer::scale() const {
    const QSizeF page = pageSizePt();
    const double width = viewport()->width() - 2.0 * m_deadSpace;
    const double height = viewport()->height() - 2.0 * m_deadSpace;
    switch (m_zoomMode) {
    case ZoomMode::PageWidth:
        // The margins can exceed a small viewport and make the width negative; the floor keeps the
        // scale positive. A viewport of 1250 with a dead space of 30 leaves 1190, which for a page
        // of 595 pt gives 2 pixels per point.
        return std::max(0.05, width / page.width());
    case ZoomMode::WholePage:
        return std::max(0.05, std::min(width / page.width(), height / page.height()));
    case ZoomMode::Percentage:
        break;
    }
    // 150 percent at 96 dpi gives 1.5 * 96 / 72 = 2 pixels per point.
    return m_zoomPercentage / 100.0 * logicalDpiX() / 72.0;
}

void Viewer::setZoomMode(ZoomMode mode) {
    m_zoomMode = mode;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percent) {
    m_zoomPercentage = std::clamp(percent, 1, 1000);
    setZoomMode(ZoomMode::Percentage);
}

void Viewer::setDeadSpace(int pixels) {
    m_deadSpace = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void Viewer::firstPage() {
    gotoPage(1);
}

void Viewer::priorPage() {
    gotoPage(m_page - 1);
}

void Viewer::nextPage() {
    gotoPage(m_page + 1);
}

void Viewer::lastPage() {
    // No report has this many pages, so gotoPage shows the last one if the run is complete, and
    // otherwise waits for the end of the count.
    gotoPage(std::numeric_limits<int>::max());
}

void Viewer::gotoPage(int page) {
    ReportRun* r = run();
    if (!r || m_busy)
        return;
    page = std::max(page, 1);
    // After a cancel no more pages come, so the request is cut to those known instead of waiting
    // in m_wanted.
    if (r->cancelled()) {
        showPage(std::min(page, r->pagesKnown()));
        return;
    }
    // Page numbers start at 1 here, but the run counts its pages from 0.
    if (r->hasPage(page - 1, false)) {
        showPage(page);
        return;
    }
    if (r->isComplete()) {
        showPage(r->pagesKnown());
        return;
    }
    // The page is laid out as its rows come; the nearest page known is shown meanwhile.
    m_wanted = page;
    showPage(r->pagesKnown());
    if (!m_counting->isActive())
        m_counting->start();
}

void Viewer::showPage(int page) {
    const bool changed = page != m_page;
    m_page = page;
    // A new page gets its own attempt at painting, even if the one before it failed.
    m_paintFailed = false;
    verticalScrollBar()->setValue(0);
    updatePageStatus();
    viewport()->update();
    if (changed)
        emit pageChanged();
}

void Viewer::updatePageStatus() {
    ReportRun* r = run();
    if (!r || m_page < 1) {
        setStatus(QString());
        return;
    }
    setStatus(r->isComplete() ? QStringLiteral("Página %1 de %2").arg(m_page).arg(r->pagesKnown())
                              : QStringLiteral("Página %1").arg(m_page));
}

void Viewer::setStatus(const QString& text) {
    // paintEvent updates the status on every repaint; without this check a listener that repaints
    // the viewer would keep it repainting for ever.
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged();
}

void Viewer::print() {
    ReportRun* r = run();
    if (!r || m_busy)
        return;
    {
        // While printing, the viewer draws only its background and ignores page changes and a
        // second print.
        BusyScope busy(m_busy);
        setStatus(QStringLiteral("Imprimindo..."));
        try {
            PrinterDevice::printWithDialog(*r, this);
        } catch (...) {
            updatePageStatus();
            throw;
        }
    }
    updatePageStatus();
}

void Viewer::updateScrollBars() {
    const QSizeF page = pageSizePt() * scale();
    const int contentWidth = int(page.width()) + 2 * m_deadSpace;
    const int contentHeight = int(page.height()) + 2 * m_deadSpace;
    const QSize view = viewport()->size();
    // The range is what does not fit: a page 1684 pixels high with margins of 30 makes 1744, and a
    // view of 900 leaves 0 to 844. A page that fits gets a range of 0.
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void Viewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // In the two fitting modes the scale follows the viewport, so the page's size and the ranges
    // change with it.
    updateScrollBars();
}

void Viewer::scrollContentsBy(int, int) {
    // paintEvent works out the page's place from the scroll bars, so the viewport is drawn again
    // instead of shifted.
    viewport()->update();
}

void Viewer::paintEvent(QPaintEvent*) {
    plat::Application::instance().guard(this, [&] {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
        ReportRun* r = run();
        if (!r || m_page < 1 || m_busy)
            return;
        const double s = scale();
        const QSizeF page = pageSizePt() * s;
        const QSize view = viewport()->size();
        double x = m_deadSpace - horizontalScrollBar()->value();
        // A page narrower than the view is centred: 600 pixels in 1000 start at 200. Vertically it
        // starts at the margin, however tall the view is.
        if (page.width() + 2 * m_deadSpace < view.width())
            x = (view.width() - page.width()) / 2;
        const double y = m_deadSpace - verticalScrollBar()->value();
        const QRectF pageRect(x, y, page.width(), page.height());
        painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
        painter.fillRect(pageRect, pageColor);
        // The flag is set before paintPage and cleared after it, so an exception leaves it set.
        // Later repaints then show the empty sheet until showPage, generate or a change of report
        // clears it.
        if (m_paintFailed)
            return;
        // A failing page is reported once, not on every repaint.
        m_paintFailed = true;
        // Moving before scaling keeps x and y in screen pixels; after both, the run paints in
        // points from the page's corner.
        painter.translate(x, y);
        painter.scale(s, s);
        r->paintPage(m_page - 1, painter, false);
        m_paintFailed = false;
        // The page count may have become known while painting.
        updatePageStatus();
    });
}

} // namespace plat::report
