#include "platform/report/ReportRun.h"

#include "platform/app/Exceptions.h"
#include "platform/report/BandStream.h"
#include "platform/report/ElementStateLog.h"
#include "platform/report/ElementText.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"

#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace plat::report {

namespace {

// How long one page's layout may first spend taking in the rows that have come.
constexpr int ReadSliceMilliseconds = 10;

// Where a page starts: its first band in the stream, how much of that band an earlier page
// printed, and the element state and the number of handlers run by then.
struct PageStart {
    StreamPosition position;
    double offset = 0; // points
    int state = 0;
    int handlers = 0;
};

} // namespace

// The run keeps what each page starts from and walks pages: the band stream says which band
// comes next, the text metrics how tall it is, the page painter draws it, and the state log
// gives later walks the element state the band handlers left on the first.
struct ReportRun::Impl {
    Report& report;
    DataPipeline& pipeline;
    const RowStore& rows;
    std::vector<Group*> groups;
    std::vector<int> groupColumns;
    QDateTime printDateTime;
    BandStream stream;

    // Geometry in points.
    QSizeF pageSize;
    double left = 0;
    double headerTop = 0;
    double bodyTop = 0;
    double capacity = 0;
    double footerTop = 0;

    std::optional<ElementText> texts;
    std::optional<TextMetrics> metrics;
    std::optional<PagePainter> painter;
    std::optional<ElementStateLog> states;

    std::vector<PageStart> pages;
    std::vector<Decimal> sumPool; // the sums at the start of each page, one set per page
    int laidOut = 0;
    bool complete = false;
    // Rows a page takes at most (detail bands of the least height) and a margin: a page is
    // laid out without waiting once that many rows past its start are at hand.
    int rowsPerPage = 0;

    // State of one walk over a page.
    struct Walk {
        StreamPosition position;
        double offset = 0; // points of the band at position already printed
        RunningValues values;
        int handlers = 0; // handlers run so far
        int state = 0;    // the element state
        double y = 0;     // points of the body filled
        bool content = false;
        int lastRow = -1;            // the last row printed on the page
        QPainter* painter = nullptr; // none while pages are only laid out
    };

    explicit Impl(Report& owner)
        : report(owner), pipeline(owner.pipeline()), rows(owner.pipeline().rows()),
          stream(
              int(owner.groups().size()), [this](int row) { return hasRow(row); },
              [this](int row, int level) {
                  return rows.sameValue(row, row - 1, groupColumns[size_t(level)]);
              }) {}

    // ---- set-up ----------------------------------------------------------------------

    void prepare() {
        printDateTime = report.printDateTimeForRun();
        pipeline.open();
        for (const auto& group : report.groups()) {
            groups.push_back(group.get());
            groupColumns.push_back(columnOfField(rows, group->breakField,
                                                 QStringLiteral("grupo %1").arg(group->name()),
                                                 report.name()));
        }
        texts.emplace(report, printDateTime);

        // Pages are laid out by the group fields, the sums and the wrapped texts of
        // stretching bands: those are read for every row now, the rest as pages show rows.
        std::vector<int> keys = groupColumns;
        const std::vector<int> layoutColumns = texts->layoutColumns();
        keys.insert(keys.end(), layoutColumns.begin(), layoutColumns.end());
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        pipeline.loadColumns(keys);
        pipeline.fetch(0);
        if (report.beforePrint) {
            pipeline.setCurrentRow(0);
            report.beforePrint();
        }

        const PageSetup& setup = report.page;
        pageSize = setup.paperSizePt();
        left = mmToPt(setup.marginLeft);
        headerTop = mmToPt(setup.marginTop);
        bodyTop = headerTop + mmToPt(report.pageHeader().height);
        footerTop =
            pageSize.height() - mmToPt(setup.marginBottom) - mmToPt(report.pageFooter().height);
        capacity = footerTop - bodyTop;
        rowsPerPage = int(capacity / std::max(1.0, mmToPt(report.detail().height))) + 2;
        if (capacity <= 1)
            throw Exception(QStringLiteral("O cabeçalho e o rodapé do relatório %1 não deixam "
                                           "espaço na página.")
                                .arg(report.name()));

        metrics.emplace(*texts);
        painter.emplace(*metrics, *texts, pipeline, left, pageSize.width());
        states.emplace(report.allElements());
        PageStart first;
        first.state = states->capture();
        first.position = stream.first();
        pages.push_back(first);
        sumPool.assign(texts->sums().size(), Decimal());
    }

    // Whether the row exists; reads the source up to it, waiting for the server if need be.
    bool hasRow(int row) { return pipeline.fetch(row); }

    Band& bandOf(const StreamBand& band) {
        switch (band.kind) {
        case Band::Kind::GroupHeader:
            return groups[size_t(band.level)]->header();
        case Band::Kind::GroupFooter:
            return groups[size_t(band.level)]->footer();
        case Band::Kind::Detail:
            return report.detail();
        default:
            return report.summary();
        }
    }

    // Handlers run while pages are laid out the first time; later walks replay the element
    // state they left.
    void runHandler(Walk& walk, const Band& band, int row, bool firstLayout) {
        if (!band.beforePrint)
            return;
        if (firstLayout) {
            pipeline.setCurrentRow(row);
            band.beforePrint();
            walk.state = states->record();
        } else {
            walk.state = states->replay(walk.handlers);
        }
        ++walk.handlers;
    }

    void draw(Walk& walk, const Band& band, int row, const BandPart& part, double pageY) {
        if (walk.painter)
            painter->draw(*walk.painter, band, row, part, pageY, walk.values);
    }

    // Height of a group header chain at a row and what must follow it on the same page: the
    // whole instance of a keep-together group, or else the first detail line.
    double chainHeight(const StreamBand& header) {
        const int groupCount = stream.groupCount();
        const int row = header.row;
        double headers = 0;
        for (int level = header.level; level < groupCount; ++level)
            headers += metrics->bandHeight(groups[size_t(level)]->header(), row);
        const double firstDetail = metrics->bandHeight(report.detail(), row);
        int kept = -1;
        for (int level = header.level; level < groupCount && kept < 0; ++level)
            if (groups[size_t(level)]->keepTogether)
                kept = level;
        if (kept < 0)
            return headers + firstDetail;
        double reprints = 0;
        for (int level = 0; level < header.level; ++level)
            if (groups[size_t(level)]->reprintOnSubsequentPage)
                reprints += metrics->bandHeight(groups[size_t(level)]->header(), row);
        const double freshPage = capacity - reprints;
        double total = headers + firstDetail;
        int next = row + 1;
        for (; total <= freshPage && hasRow(next); ++next) {
            const int breakLevel = stream.breakLevel(next);
            if (breakLevel <= kept)
                break;
            for (int level = groupCount - 1; level >= breakLevel; --level)
                total += metrics->bandHeight(groups[size_t(level)]->footer(), next - 1);
            for (int level = breakLevel; level < groupCount; ++level)
                total += metrics->bandHeight(groups[size_t(level)]->header(), next);
            total += metrics->bandHeight(report.detail(), next);
        }
        for (int level = groupCount - 1; level >= kept && total <= freshPage; --level)
            total += metrics->bandHeight(groups[size_t(level)]->footer(), next - 1);
        return total <= freshPage ? total : headers + firstDetail;
    }

    // A band that starts printing: a group header starts its group's sums and repeated
    // values again, a detail adds its row to the sums.
    void startBand(Walk& walk, const StreamBand& band) {
        const std::vector<DBCalc*>& sums = texts->sums();
        if (band.kind == Band::Kind::GroupHeader) {
            const Group* group = groups[size_t(band.level)];
            for (size_t i = 0; i < sums.size(); ++i)
                if (sums[i]->resetGroup == group)
                    walk.values.sums[i] = Decimal();
            const std::vector<DBText*>& suppressed = texts->suppressed();
            for (size_t i = 0; i < suppressed.size(); ++i)
                if (suppressed[i]->suppressionGroup == group)
                    walk.values.lastPrinted[i] = -1;
        } else if (band.kind == Band::Kind::Detail) {
            for (size_t i = 0; i < sums.size(); ++i) {
                const int column = texts->sumColumn(i);
                Decimal value;
                if (!rows.decimal(band.row, column, value))
                    throw EConvertError(
                        QStringLiteral("O valor \"%1\" do campo %2 não é numérico (%3).")
                            .arg(rows.value(band.row, column).toString(), sums[i]->fieldName,
                                 sums[i]->name()));
                walk.values.sums[i] += value;
            }
        }
    }

    // Places a band at the walk's position; false when the page is full (a band taller
    // than an empty page is printed in part, and continues on the next page).
    bool place(Walk& walk, const StreamBand& ref, bool reprint, bool firstLayout) {
        const Band& band = bandOf(ref);
        runHandler(walk, band, ref.row, firstLayout);
        const double height = metrics->bandHeight(band, ref.row);
        const double remaining = height - walk.offset;
        const double room = capacity - walk.y;
        if (remaining > room + Tolerance) {
            if (reprint)
                throw Exception(QStringLiteral("Os cabeçalhos de grupo do relatório %1 não "
                                               "cabem na página.")
                                    .arg(report.name()));
            if (walk.content)
                return false;
            const double cut = metrics->splitPoint(band, ref.row, walk.offset, walk.offset + room);
            if (walk.offset == 0)
                startBand(walk, ref);
            draw(walk, band, ref.row, {walk.offset, cut, height}, bodyTop + walk.y);
            walk.offset = cut;
            walk.y = capacity;
            walk.content = true;
            walk.lastRow = ref.row;
            return false;
        }
        if (walk.offset == 0 && !reprint)
            startBand(walk, ref);
        draw(walk, band, ref.row, {walk.offset, height, height}, bodyTop + walk.y);
        walk.y += remaining;
        walk.offset = 0;
        if (!reprint) {
            walk.content = walk.content || remaining > Tolerance;
            if (ref.row >= 0)
                walk.lastRow = ref.row;
        }
        return true;
    }

    // Lays out (and, with a painter, draws) the page that starts at walk; afterwards walk
    // holds the start of the next page. Returns false when the report ends on this page.
    bool walkPage(Walk& walk, bool firstLayout) {
        states->apply(walk.state);
        std::fill(walk.values.lastPrinted.begin(), walk.values.lastPrinted.end(), -1);
        const bool ended = stream.atEnd(walk.position);
        const StreamBand first = ended ? StreamBand{Band::Kind::Summary, -1, rows.rowCount() - 1}
                                       : stream.at(walk.position);
        const Band& header = report.pageHeader();
        const double headerHeight = mmToPt(header.height);
        runHandler(walk, header, first.row, firstLayout);
        draw(walk, header, first.row, {0, headerHeight, headerHeight}, headerTop);

        walk.y = 0;
        walk.content = false;
        walk.lastRow = -1;
        if (!ended) {
            const int open = stream.openLevels(first);
            for (int level = 0; level < open; ++level)
                if (groups[size_t(level)]->reprintOnSubsequentPage)
                    place(walk, {Band::Kind::GroupHeader, level, first.row}, true, firstLayout);
        }
        bool more = false;
        while (!stream.atEnd(walk.position)) {
            const StreamBand band = stream.at(walk.position);
            // A group that starts here moves to the next page when its headers would stand
            // alone at the bottom (or a kept-together group would not fit).
            if (band.kind == Band::Kind::GroupHeader && walk.offset == 0 && walk.content &&
                band.level == stream.breakLevel(band.row) &&
                chainHeight(band) > capacity - walk.y + Tolerance) {
                more = true;
                break;
            }
            if (!place(walk, band, false, firstLayout)) {
                more = true;
                break;
            }
            walk.position = stream.next(walk.position);
        }
        const Band& footer = report.pageFooter();
        const double footerHeight = mmToPt(footer.height);
        const int footerRow = walk.lastRow >= 0 ? walk.lastRow : first.row;
        runHandler(walk, footer, footerRow, firstLayout);
        draw(walk, footer, footerRow, {0, footerHeight, footerHeight}, footerTop);
        return more;
    }

    Walk walkFrom(int page) {
        const PageStart& start = pages[size_t(page)];
        const size_t sumCount = texts->sums().size();
        Walk walk;
        walk.position = start.position;
        walk.offset = start.offset;
        walk.state = start.state;
        walk.handlers = start.handlers;
        walk.values.page = page;
        walk.values.sums.assign(sumPool.begin() + std::ptrdiff_t(size_t(page) * sumCount),
                                sumPool.begin() + std::ptrdiff_t(size_t(page + 1) * sumCount));
        walk.values.lastPrinted.assign(texts->suppressed().size(), -1);
        return walk;
    }

    // Whether the next page can be laid out with the rows at hand, reading what comes within
    // the given time.
    bool nextPageReady(int waitMilliseconds) {
        if (pipeline.allRowsRead())
            return true;
        const int wanted = pages[size_t(laidOut)].position.row + rowsPerPage;
        return pipeline.fetch(wanted, std::max(waitMilliseconds, 0)) || pipeline.allRowsRead();
    }

    void layoutNext() {
        // What the server has sent goes to the store first, so that it never waits for the
        // layout: its part of the work then overlaps ours.
        pipeline.readAvailable(ReadSliceMilliseconds);
        Walk walk = walkFrom(laidOut);
        const bool more = walkPage(walk, true);
        ++laidOut;
        if (!more) {
            complete = true;
            texts->setPageCount(laidOut);
            return;
        }
        PageStart next;
        next.position = walk.position;
        next.offset = walk.offset;
        next.state = walk.state;
        next.handlers = walk.handlers;
        pages.push_back(next);
        sumPool.insert(sumPool.end(), walk.values.sums.begin(), walk.values.sums.end());
    }
};

ReportRun::ReportRun(Report& report) : d(std::make_unique<Impl>(report)) {
    d->prepare();
}

ReportRun::~ReportRun() = default;

Report& ReportRun::report() const {
    return d->report;
}

int ReportRun::pagesKnown() const {
    return d->laidOut;
}

bool ReportRun::isComplete() const {
    return d->complete;
}

bool ReportRun::hasPage(int index, bool wait) {
    if (index < 0)
        return false;
    while (!d->complete && d->laidOut <= index) {
        if (!wait && !d->nextPageReady(0))
            break;
        d->layoutNext();
    }
    return index < d->laidOut;
}

int ReportRun::pageCount() {
    while (!d->complete)
        d->layoutNext();
    return d->laidOut;
}

QSizeF ReportRun::pageSize() const {
    return d->pageSize;
}

QDateTime ReportRun::printDateTime() const {
    return d->printDateTime;
}

bool ReportRun::countFor(int milliseconds, bool wait) {
    QElapsedTimer clock;
    clock.start();
    while (!d->complete && clock.elapsed() < milliseconds) {
        if (!wait && !d->nextPageReady(int(milliseconds - clock.elapsed())))
            break;
        d->layoutNext();
    }
    return d->complete;
}

int ReportRun::rowsRead() const {
    return d->pipeline.rowCount();
}

bool ReportRun::allRowsRead() const {
    return d->pipeline.allRowsRead();
}

void ReportRun::cancel() {
    d->pipeline.cancel();
}

bool ReportRun::cancelled() const {
    return d->pipeline.cancelled();
}

void ReportRun::paintPage(int index, QPainter& painter, bool waitForCount) {
    if (d->texts->printsPageCount() && waitForCount)
        pageCount();
    if (!hasPage(index))
        throw Exception(QStringLiteral("O relatório %1 não tem a página %2.")
                            .arg(d->report.name())
                            .arg(index + 1));
    Impl::Walk walk = d->walkFrom(index);
    walk.painter = &painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    d->walkPage(walk, false);
    painter.restore();
}

} // namespace plat::report
