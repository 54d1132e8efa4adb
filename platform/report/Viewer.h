#pragma once
// The screen device: shows one page of a report's run at a time, with zoom (page width,
// whole page, percentage), page navigation and printing. It paints only the page shown.
#include "platform/report/ScreenDevice.h"

#include <QAbstractScrollArea>
#include <QColor>

class QTimer;

namespace plat::report {

class Report;
class ReportRun;

class Viewer : public QAbstractScrollArea, public ScreenDevice {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // Attaches the report: its print-to-devices shows the pages here.
    void setReport(Report* report) override;
    Report* report() const { return m_report; }
    ReportRun* run() const;

    // Starts a new run of the report and shows its first page.
    void generate() override;

    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_zoomMode; }
    // Sets the percentage and switches to percentage mode.
    void setZoomPercentage(int percent);
    int zoomPercentage() const { return m_zoomPercentage; }
    // Screen pixels per point at the current zoom.
    double scale() const;

    // Page numbers are 1-based; a number outside the report goes to the first or last page.
    // While the rows are still being read, a page not laid out yet is shown once it is.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int page);
    int absolutePageNo() const { return m_page; }
    int pageCount() const;

    // Stops reading the rows still to come (the server's statement is cancelled); true when
    // there was something to stop. The pages laid out stay on screen; printing needs a new run.
    bool cancelReading();
    bool reading() const;

    QString status() const { return m_status; }
    bool busy() const { return m_busy; }

    // Prints the run shown through the print dialog; ignored while busy or without a run.
    void print();

    // Pixels of background around the page.
    void setDeadSpace(int pixels);
    int deadSpace() const { return m_deadSpace; }
    QColor pageColor;

signals:
    void pageChanged();
    void statusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void showPage(int page);
    void setStatus(const QString& text);
    void updatePageStatus();
    void updateScrollBars();
    QSizeF pageSizePt() const;
    void countSomePages();

    Report* m_report = nullptr;
    QTimer* m_counting = nullptr; // lays the rest of the pages out while the user reads
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_zoomPercentage = 100;
    int m_deadSpace = 30;
    int m_page = 0;
    int m_wanted = 0; // a page asked for before it was laid out
    bool m_busy = false;
    bool m_paintFailed = false;
    QString m_status;
};

} // namespace plat::report
