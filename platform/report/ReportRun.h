#pragma once
// One run of a report: the rows read by its pipeline, and pages laid out on demand. The
// paginator walks the rows (breaking groups, keeping documents together, reprinting
// group headers, keeping running sums) and keeps for every page only a light descriptor
// of where it starts; paintPage draws page N from its descriptor onto any QPainter.
// Nothing keeps drawn pages.
#include <QDateTime>
#include <QSizeF>
#include <memory>

class QPainter;

namespace plat::report {

class Report;

class ReportRun {
public:
    // Reads the pipeline's rows and runs the report's beforePrint.
    explicit ReportRun(Report& report);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    Report& report() const;

    // Pages laid out so far; the count is final once isComplete().
    int pagesKnown() const;
    bool isComplete() const;
    // Lays out pages up to index; false when the report has no such page. Without waiting,
    // it takes only the rows the server has sent, and false may then mean "not yet".
    bool hasPage(int index, bool wait = true);
    // Lays out the whole report.
    int pageCount();

    // Paper size in points, as it lies.
    QSizeF pageSize() const;
    QDateTime printDateTime() const;

    // Draws page index (0-based). The painter's coordinates are points from the paper's
    // top left: a device scales the painter by its resolution (and zoom) first. Paper gets
    // the page count before anything is drawn; a screen may show a page while the count
    // goes on (waitForCount false), and the page then says it is still being counted.
    void paintPage(int index, QPainter& painter, bool waitForCount = true);
    // Lays out pages for about the given time; true once the count is complete. Without
    // waiting, it waits for the server's rows only within that time.
    bool countFor(int milliseconds, bool wait = true);

    // Rows read so far, and whether they are all.
    int rowsRead() const;
    bool allRowsRead() const;
    // Stops reading rows still to come (the server's statement is cancelled); the pages laid
    // out stay, and asking for more raises.
    void cancel();
    bool cancelled() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace plat::report
