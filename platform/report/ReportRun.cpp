#include "platform/report/ReportRun.h"

#include <QElapsedTimer>

#include "platform/app/Exceptions.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <unordered_map>

namespace plat::report {

namespace {

constexpr double Eps = 0.01; // points

// Where a page starts in the stream of band instances: row and step within the row.
// For a row r of the n rows the steps are: footers of the groups closing before r (innermost
// first), headers of the groups opening at r (outermost first), the detail. After the last row: the
// closing footers, the summary, the end.
struct Pos {
    int row = 0;
    int step = 0;
};

enum class Slot { Footer, Header, Detail, Summary };

struct BandRef {
    Band* band;
    Slot slot;
    int level; // group level for headers and footers
    int row;   // the row whose values the band prints (-1: none)
};

struct PageStart {
    Pos pos;
    double offset = 0; // points of a split band already printed
    int snapshot = 0;
    int eventIndex = 0;
};

// Visibility and captions of every element: what handlers may change while a run goes.
struct Snapshot {
    std::vector<char> visible;
    std::vector<QString> captions;
    bool operator==(const Snapshot& o) const {
        return visible == o.visible && captions == o.captions;
    }
};

// Font metrics in layout space, where one unit is one point whatever the device. Without
// hinting and kerning a text's width is the sum of its characters' advances, the same on
// every device, so widths come from a table instead of shaping every text twice.
struct LayoutFont {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    double ascent = 0;
    double lineSpacing = 0;
    std::vector<float> advances; // Latin characters; negative: not measured yet

    double width(const QString& s) {
        double w = 0;
        for (QChar c : s) {
            const char16_t u = c.unicode();
            if (u >= advances.size())
                return metrics->horizontalAdvance(s);
            if (advances[u] < 0)
                advances[u] = float(metrics->horizontalAdvance(c));
            w += advances[u];
        }
        return w;
    }
};

QFont withoutHinting(const QFont& f) {
    QFont r = f;
    r.setHintingPreference(QFont::PreferNoHinting);
    r.setKerning(false);
    return r;
}

// A font whose size in the device's own pixels equals its size in points, so that a painter
// scaled from points to device pixels draws it at its true size.
QFont fontForDevice(const QFont& f, const QPaintDevice* device) {
    QFont r = withoutHinting(f);
    r.setPointSizeF(f.pointSizeF() * 72.0 / device->logicalDpiY());
    return r;
}

} // namespace

struct ReportRun::Impl {
    Report& report;
    DataPipeline& pipeline;
    const RowStore& rows;
    int G = 0;
    std::vector<Group*> groups;
    std::vector<int> groupColumn;
    QDateTime printDateTime;
    QLocale locale;

    // Geometry in points.
    QSizeF pageSize;
    double left = 0;
    double headerTop = 0;
    double bodyTop = 0;
    double capacity = 0;
    double footerTop = 0;

    std::vector<Element*> elements;
    std::unordered_map<const Element*, int> fieldColumn;
    std::vector<DBCalc*> calcs;
    std::vector<int> calcColumn;
    std::unordered_map<const Element*, int> calcSlot;
    std::unordered_map<const Element*, int> suppressSlot;
    std::vector<DBText*> suppressed;
    bool usesPageCount = false;

    std::vector<PageStart> pages;
    std::vector<Decimal> sumPool; // sums at the start of each page, calcs.size() per page
    int laidOut = 0;
    bool complete = false;
    // Rows a page takes at most (detail bands of the least height) and a margin: a page is
    // laid out without waiting once that many rows past its start are at hand.
    int rowsPerPage = 0;

    std::vector<Snapshot> snapshots;
    std::unordered_multimap<size_t, int> snapshotIndex;
    std::vector<int> eventSnapshots;
    int applied = -1;

    QImage layoutDevice{1, 1, QImage::Format_ARGB32};
    std::unordered_map<const TextElement*, LayoutFont> layoutFonts;
    // Fonts for the resolution painted last.
    std::unordered_map<const TextElement*, QFont> deviceFonts;
    int fontDpi = 0;

    // State of one walk over a page.
    struct Walk {
        Pos pos;
        double offset = 0;
        std::vector<Decimal> sums;
        std::vector<int> lastPrinted;
        int eventIndex = 0;
        int snapshot = 0;
        double y = 0;
        bool content = false;
        int lastRow = -1;
        int page = 0;
        QPainter* painter = nullptr;
    };

    Impl(Report& r) : report(r), pipeline(r.pipeline()), rows(r.pipeline().rows()) {}

    // ---- set-up ----------------------------------------------------------------------

    void prepare() {
        locale = report.locale;
        printDateTime = report.printDateTimeForRun();
        layoutDevice.setDotsPerMeterX(2835); // 72 dpi
        layoutDevice.setDotsPerMeterY(2835);

        pipeline.open();
        for (const auto& g : report.groups()) {
            groups.push_back(g.get());
            groupColumn.push_back(
                columnOf(g->breakField, QStringLiteral("grupo %1").arg(g->name())));
        }
        G = int(groups.size());
        elements = report.allElements();
        for (Element* e : elements) {
            if (e->type() == Element::Type::DBText) {
                auto* t = static_cast<DBText*>(e);
                fieldColumn[e] = columnOf(t->fieldName, e->name());
                if (t->suppressRepeatedValues) {
                    suppressSlot[e] = int(suppressed.size());
                    suppressed.push_back(t);
                }
            } else if (e->type() == Element::Type::DBCalc) {
                auto* c = static_cast<DBCalc*>(e);
                calcSlot[e] = int(calcs.size());
                calcs.push_back(c);
                calcColumn.push_back(columnOf(c->fieldName, e->name()));
            } else if (e->type() == Element::Type::SystemVariable) {
                const auto k = static_cast<SystemVariable*>(e)->kind;
                usesPageCount = usesPageCount || k == SystemVariable::Kind::PageCount ||
                                k == SystemVariable::Kind::PageSetDesc;
            }
        }

        // Pages are laid out by the group fields, the sums and the wrapped texts of
        // stretching bands: those are read for every row now, the rest as pages show rows.
        std::vector<int> keys(groupColumn.begin(), groupColumn.end());
        keys.insert(keys.end(), calcColumn.begin(), calcColumn.end());
        for (const auto& [e, c] : fieldColumn)
            if (static_cast<const DBText*>(e)->wordWrap && e->band()->stretch)
                keys.push_back(c);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        pipeline.loadColumns(keys);
        pipeline.fetch(0);
        if (report.beforePrint) {
            pipeline.setCurrentRow(0);
            report.beforePrint();
        }

        const PageSetup& ps = report.page;
        pageSize = ps.paperSizePt();
        left = mmToPt(ps.marginLeft);
        headerTop = mmToPt(ps.marginTop);
        bodyTop = headerTop + mmToPt(report.pageHeader().height);
        footerTop =
            pageSize.height() - mmToPt(ps.marginBottom) - mmToPt(report.pageFooter().height);
        capacity = footerTop - bodyTop;
        rowsPerPage = int(capacity / std::max(1.0, mmToPt(report.detail().height))) + 2;
        if (capacity <= 1)
            throw Exception(QStringLiteral("O cabeçalho e o rodapé do relatório %1 não deixam "
                                           "espaço na página.")
                                .arg(report.name()));

        applied = capture();
        PageStart first;
        first.pos = normalize(Pos{});
        pages.push_back(first);
        sumPool.assign(calcs.size(), Decimal());
    }

    int columnOf(const QString& field, const QString& owner) const {
        const int c = rows.columnIndex(field);
        if (c < 0)
            throw Exception(QStringLiteral("Campo \"%1\" (%2) não existe nos dados de %3.")
                                .arg(field, owner, report.name()));
        return c;
    }

    // ---- element state ---------------------------------------------------------------

    int capture() {
        Snapshot s;
        s.visible.reserve(elements.size());
        size_t hash = 0;
        for (Element* e : elements) {
            s.visible.push_back(e->visible);
            hash = hash * 31 + size_t(e->visible);
            if (e->type() == Element::Type::Label) {
                s.captions.push_back(static_cast<Label*>(e)->caption);
                hash = hash * 31 + qHash(s.captions.back());
            }
        }
        if (applied >= 0 && snapshots[size_t(applied)] == s)
            return applied;
        auto range = snapshotIndex.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (snapshots[size_t(it->second)] == s)
                return it->second;
        snapshots.push_back(std::move(s));
        const int id = int(snapshots.size()) - 1;
        snapshotIndex.emplace(hash, id);
        return id;
    }

    void apply(int id) {
        if (id == applied)
            return;
        const Snapshot& s = snapshots[size_t(id)];
        size_t c = 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            elements[i]->visible = s.visible[i];
            if (elements[i]->type() == Element::Type::Label)
                static_cast<Label*>(elements[i])->caption = s.captions[c++];
        }
        applied = id;
    }

    // Handlers run while pages are laid out for the first time; later walks replay the
    // element state they left.
    void fire(Walk& w, Band& band, int row, bool firstLayout) {
        if (!band.beforePrint)
            return;
        if (firstLayout) {
            pipeline.setCurrentRow(row);
            band.beforePrint();
            applied = capture();
            eventSnapshots.push_back(applied);
        } else {
            apply(eventSnapshots[size_t(w.eventIndex)]);
        }
        w.snapshot = applied;
        ++w.eventIndex;
    }

    // ---- the stream of bands ---------------------------------------------------------

    // Rows read so far; all of them once the source has given its last.
    int rowCount() const { return rows.rowCount(); }
    // Whether the row exists; reads the source up to it, waiting for the server if need be.
    bool hasRow(int row) { return row < rows.rowCount() || pipeline.fetch(row); }

    int breakLevel(int row) const {
        if (row == 0)
            return 0;
        for (int g = 0; g < G; ++g)
            if (!rows.sameValue(row, row - 1, groupColumn[size_t(g)]))
                return g;
        return G;
    }

    bool atEnd(Pos p) { return p.step > G && !hasRow(p.row); }

    Pos advance(Pos p) {
        ++p.step;
        if (p.step > 2 * G && hasRow(p.row)) {
            ++p.row;
            p.step = 0;
        }
        return p;
    }

    bool valid(Pos p) {
        if (hasRow(p.row)) {
            if (p.step < G)
                return p.row > 0 && G - 1 - p.step >= breakLevel(p.row);
            if (p.step < 2 * G)
                return p.step - G >= breakLevel(p.row);
            return true;
        }
        return p.step >= G || rowCount() > 0;
    }

    Pos normalize(Pos p) {
        while (!atEnd(p) && !valid(p))
            p = advance(p);
        return p;
    }

    BandRef resolve(Pos p) {
        if (hasRow(p.row)) {
            if (p.step < G) {
                const int level = G - 1 - p.step;
                return {&groups[size_t(level)]->footer(), Slot::Footer, level, p.row - 1};
            }
            if (p.step < 2 * G) {
                const int level = p.step - G;
                return {&groups[size_t(level)]->header(), Slot::Header, level, p.row};
            }
            return {&report.detail(), Slot::Detail, -1, p.row};
        }
        if (p.step < G) {
            const int level = G - 1 - p.step;
            return {&groups[size_t(level)]->footer(), Slot::Footer, level, rowCount() - 1};
        }
        return {&report.summary(), Slot::Summary, -1, rowCount() - 1};
    }

    // Groups still open at a position: their headers are reprinted on a new page.
    int openLevels(const BandRef& ref) const {
        switch (ref.slot) {
        case Slot::Footer:
            return ref.level + 1;
        case Slot::Header:
            return ref.level;
        case Slot::Detail:
            return G;
        case Slot::Summary:
            return 0;
        }
        return 0;
    }

    // ---- measuring -------------------------------------------------------------------

    LayoutFont& layoutFont(const TextElement* e) {
        auto it = layoutFonts.find(e);
        if (it != layoutFonts.end())
            return it->second;
        LayoutFont lf;
        lf.font = fontForDevice(e->font, &layoutDevice);
        lf.metrics = std::make_unique<QFontMetricsF>(lf.font, &layoutDevice);
        lf.ascent = lf.metrics->ascent();
        lf.lineSpacing = lf.metrics->lineSpacing();
        lf.advances.assign(0x250, -1.0f);
        return layoutFonts.emplace(e, std::move(lf)).first->second;
    }

    // Lines of a word-wrapped text as (start, length) in the text.
    std::vector<std::pair<int, int>> wrap(const TextElement* e, QString& text) {
        std::vector<std::pair<int, int>> lines;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        text.remove(QLatin1Char('\r'));
        const LayoutFont& lf = layoutFont(e);
        QTextLayout layout(text, lf.font, &layoutDevice);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        const double width = mmToPt(e->box.width);
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            lines.emplace_back(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (lines.empty())
            lines.emplace_back(0, 0);
        return lines;
    }

    QString text(const Element* e, int row, const Walk* w) {
        switch (e->type()) {
        case Element::Type::Label:
            return static_cast<const Label*>(e)->caption;
        case Element::Type::DBText: {
            if (row < 0)
                return QString();
            const auto* t = static_cast<const DBText*>(e);
            return formatValue(pipeline.valueAt(row, fieldColumn.at(e)), t->displayFormat, locale);
        }
        case Element::Type::DBCalc: {
            const auto* c = static_cast<const DBCalc*>(e);
            const QString sum =
                w ? w->sums[size_t(calcSlot.at(e))].toString() : QStringLiteral("0");
            if (c->displayFormat.isEmpty())
                return QString(sum).replace(QLatin1Char('.'), locale.decimalPoint());
            return formatNumber(sum, c->displayFormat, locale);
        }
        case Element::Type::SystemVariable:
            return systemText(static_cast<const SystemVariable*>(e), w ? w->page : 0);
        default:
            return QString();
        }
    }

    QString systemText(const SystemVariable* v, int page) {
        switch (v->kind) {
        case SystemVariable::Kind::PrintDateTime:
            return formatDateTime(printDateTime,
                                  v->displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn")
                                                             : v->displayFormat,
                                  locale);
        case SystemVariable::Kind::PrintDate:
            return formatDateTime(printDateTime,
                                  v->displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy")
                                                             : v->displayFormat,
                                  locale);
        case SystemVariable::Kind::PageNumber:
            return QString::number(page + 1);
        case SystemVariable::Kind::PageCount:
            return complete ? QString::number(laidOut) : QStringLiteral("…");
        case SystemVariable::Kind::PageSetDesc:
            return complete ? QStringLiteral("Página %1 de %2").arg(page + 1).arg(laidOut)
                            : QStringLiteral("Página %1 de … (contando)").arg(page + 1);
        }
        return QString();
    }

    double measure(Band& band, int row) {
        double h = mmToPt(band.height);
        if (!band.stretch)
            return h;
        for (const auto& up : band.elements()) {
            const Element* e = up.get();
            if (!e->visible ||
                (e->type() != Element::Type::Label && e->type() != Element::Type::DBText))
                continue;
            const auto* t = static_cast<const TextElement*>(e);
            if (!t->wordWrap)
                continue;
            QString s = text(e, row, nullptr);
            const double lines = double(wrap(t, s).size());
            const double bottom = mmToPt(e->box.top) + std::max(mmToPt(e->box.height),
                                                                lines * layoutFont(t).lineSpacing);
            h = std::max(h, bottom);
        }
        return h;
    }

    // The largest cut at or above limit that splits no text line of the band.
    double splitPoint(Band& band, int row, double from, double limit) {
        double cut = limit;
        auto atom = [&](double top, double bottom) {
            if (top < cut - Eps && bottom > cut + Eps && top > from + Eps) {
                cut = top;
                return true;
            }
            return false;
        };
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& up : band.elements()) {
                const Element* e = up.get();
                if (!e->visible)
                    continue;
                const double top = mmToPt(e->box.top);
                if (e->type() == Element::Type::Image) {
                    changed |= atom(top, top + mmToPt(e->box.height));
                    continue;
                }
                if (e->type() == Element::Type::Line || e->type() == Element::Type::Shape)
                    continue;
                const auto* t = static_cast<const TextElement*>(e);
                const double ls = layoutFont(t).lineSpacing;
                if (!t->wordWrap) {
                    changed |= atom(top, top + ls);
                    continue;
                }
                QString s = text(e, row, nullptr);
                const size_t count = wrap(t, s).size();
                for (size_t i = 0; i < count; ++i)
                    changed |= atom(top + double(i) * ls, top + double(i + 1) * ls);
            }
        }
        return cut > from + Eps ? cut : limit;
    }

    // Height of a group header chain at row and what must follow it on the same page: the
    // whole instance of a keep-together group, or else the first detail line.
    double chainHeight(const BandRef& ref) {
        const int r = ref.row;
        double headers = 0;
        for (int L = ref.level; L < G; ++L)
            headers += measure(groups[size_t(L)]->header(), r);
        const double firstDetail = measure(report.detail(), r);
        int keep = -1;
        for (int L = ref.level; L < G && keep < 0; ++L)
            if (groups[size_t(L)]->keepTogether)
                keep = L;
        double reprints = 0;
        for (int L = 0; L < ref.level; ++L)
            if (groups[size_t(L)]->reprintOnSubsequentPage)
                reprints += measure(groups[size_t(L)]->header(), r);
        const double fresh = capacity - reprints;
        if (keep < 0)
            return headers + firstDetail;
        double total = headers + firstDetail;
        int row = r + 1;
        for (; total <= fresh && hasRow(row); ++row) {
            const int b = breakLevel(row);
            if (b <= keep)
                break;
            for (int L = G - 1; L >= b; --L)
                total += measure(groups[size_t(L)]->footer(), row - 1);
            for (int L = b; L < G; ++L)
                total += measure(groups[size_t(L)]->header(), row);
            total += measure(report.detail(), row);
        }
        for (int L = G - 1; L >= keep && total <= fresh; --L)
            total += measure(groups[size_t(L)]->footer(), row - 1);
        return total <= fresh ? total : headers + firstDetail;
    }

    // ---- effects of a band that starts printing ----------------------------------------

    void startEffects(Walk& w, const BandRef& ref) {
        if (ref.slot == Slot::Header) {
            const Group* g = groups[size_t(ref.level)];
            for (size_t i = 0; i < calcs.size(); ++i)
                if (calcs[i]->resetGroup == g)
                    w.sums[i] = Decimal();
            for (size_t i = 0; i < suppressed.size(); ++i)
                if (suppressed[i]->suppressionGroup == g)
                    w.lastPrinted[i] = -1;
        } else if (ref.slot == Slot::Detail) {
            for (size_t i = 0; i < calcs.size(); ++i) {
                Decimal v;
                if (!rows.decimal(ref.row, calcColumn[i], v))
                    throw EConvertError(
                        QStringLiteral("O valor \"%1\" do campo %2 não é numérico (%3).")
                            .arg(rows.value(ref.row, calcColumn[i]).toString(), calcs[i]->fieldName,
                                 calcs[i]->name()));
                w.sums[i] += v;
            }
        }
    }

    // ---- placing bands ---------------------------------------------------------------

    // Places a band at the walk's position; false when the page is full (a band taller
    // than an empty page is printed in part, and continues on the next page).
    bool place(Walk& w, const BandRef& ref, bool reprint, bool firstLayout) {
        Band& band = *ref.band;
        fire(w, band, ref.row, firstLayout);
        const double h = measure(band, ref.row);
        const double remaining = h - w.offset;
        const double room = capacity - w.y;
        if (remaining > room + Eps) {
            if (reprint)
                throw Exception(QStringLiteral("Os cabeçalhos de grupo do relatório %1 não "
                                               "cabem na página.")
                                    .arg(report.name()));
            if (w.content)
                return false;
            const double cut = splitPoint(band, ref.row, w.offset, w.offset + room);
            if (w.offset == 0)
                startEffects(w, ref);
            draw(w, band, ref.row, w.offset, cut, h, bodyTop + w.y);
            w.offset = cut;
            w.y = capacity;
            w.content = true;
            w.lastRow = ref.row;
            return false;
        }
        if (w.offset == 0 && !reprint)
            startEffects(w, ref);
        draw(w, band, ref.row, w.offset, h, h, bodyTop + w.y);
        w.y += remaining;
        w.offset = 0;
        if (!reprint) {
            w.content = w.content || remaining > Eps;
            if (ref.row >= 0)
                w.lastRow = ref.row;
        }
        return true;
    }

    // Lays out (and, with a painter, draws) the page that starts at w; afterwards w holds
    // the start of the next page. Returns false when the report ends on this page.
    bool walkPage(Walk& w, bool firstLayout) {
        apply(w.snapshot);
        std::fill(w.lastPrinted.begin(), w.lastPrinted.end(), -1);
        const bool ended = atEnd(w.pos);
        const BandRef first =
            ended ? BandRef{nullptr, Slot::Summary, -1, rowCount() - 1} : resolve(w.pos);
        Band& header = report.pageHeader();
        fire(w, header, first.row, firstLayout);
        draw(w, header, first.row, 0, mmToPt(header.height), mmToPt(header.height), headerTop);

        w.y = 0;
        w.content = false;
        w.lastRow = -1;
        if (!ended) {
            const int open = openLevels(first);
            for (int L = 0; L < open; ++L) {
                Group* g = groups[size_t(L)];
                if (g->reprintOnSubsequentPage)
                    place(w, BandRef{&g->header(), Slot::Header, L, first.row}, true, firstLayout);
            }
        }
        bool more = false;
        while (!atEnd(w.pos)) {
            const BandRef ref = resolve(w.pos);
            if (ref.slot == Slot::Header && w.offset == 0 && w.content &&
                ref.level == breakLevel(ref.row) && chainHeight(ref) > capacity - w.y + Eps) {
                more = true;
                break;
            }
            if (!place(w, ref, false, firstLayout)) {
                more = true;
                break;
            }
            w.pos = normalize(advance(w.pos));
        }
        Band& footer = report.pageFooter();
        const int footerRow = w.lastRow >= 0 ? w.lastRow : first.row;
        fire(w, footer, footerRow, firstLayout);
        draw(w, footer, footerRow, 0, mmToPt(footer.height), mmToPt(footer.height), footerTop);
        return more;
    }

    Walk walkFrom(int page) {
        const PageStart& s = pages[size_t(page)];
        Walk w;
        w.pos = s.pos;
        w.offset = s.offset;
        w.snapshot = s.snapshot;
        w.eventIndex = s.eventIndex;
        w.page = page;
        w.sums.assign(sumPool.begin() + std::ptrdiff_t(size_t(page) * calcs.size()),
                      sumPool.begin() + std::ptrdiff_t(size_t(page + 1) * calcs.size()));
        w.lastPrinted.assign(suppressed.size(), -1);
        return w;
    }

    // Whether the next page can be laid out with the rows at hand, reading what comes within
    // the given time.
    bool nextPageReady(int waitMilliseconds) {
        if (pipeline.allRowsRead())
            return true;
        const int wanted = pages[size_t(laidOut)].pos.row + rowsPerPage;
        return pipeline.fetch(wanted, std::max(waitMilliseconds, 0)) || pipeline.allRowsRead();
    }

    void layoutNext() {
        Walk w = walkFrom(laidOut);
        const bool more = walkPage(w, true);
        ++laidOut;
        if (!more) {
            complete = true;
            return;
        }
        PageStart next;
        next.pos = w.pos;
        next.offset = w.offset;
        next.snapshot = w.snapshot;
        next.eventIndex = w.eventIndex;
        pages.push_back(next);
        sumPool.insert(sumPool.end(), w.sums.begin(), w.sums.end());
    }

    // ---- drawing ---------------------------------------------------------------------

    const QFont& deviceFont(Walk& w, const TextElement* e) {
        const int dpi = w.painter->device()->logicalDpiY();
        if (fontDpi != dpi) {
            deviceFonts.clear();
            fontDpi = dpi;
        }
        auto it = deviceFonts.find(e);
        if (it != deviceFonts.end())
            return it->second;
        return deviceFonts.emplace(e, fontForDevice(e->font, w.painter->device())).first->second;
    }

    void drawLine(Walk& w, const TextElement* e, const QString& s, double lineTop) {
        if (s.isEmpty())
            return;
        QPainter& p = *w.painter;
        LayoutFont& lf = layoutFont(e);
        const double boxLeft = mmToPt(e->box.left);
        const double width = mmToPt(e->box.width);
        const double tw = lf.width(s);
        double x = boxLeft;
        if (width > 0) {
            if (e->alignment & Qt::AlignRight)
                x = boxLeft + width - tw;
            else if (e->alignment & Qt::AlignHCenter)
                x = boxLeft + (width - tw) / 2;
        }
        const bool clip = width > 0 && tw > width + 0.5;
        if (clip) {
            p.save();
            p.setClipRect(QRectF(boxLeft, lineTop - 2, width, lf.lineSpacing + 4),
                          Qt::IntersectClip);
        }
        p.setFont(deviceFont(w, e));
        p.setPen(e->color);
        p.drawText(QPointF(x, lineTop + lf.ascent), s);
        if (clip)
            p.restore();
    }

    void drawText(Walk& w, const TextElement* e, int row, double from, double to, bool whole,
                  double bandHeight) {
        QString s = text(e, row, &w);
        if (e->type() == Element::Type::DBText &&
            static_cast<const DBText*>(e)->suppressRepeatedValues) {
            const int slot = suppressSlot.at(e);
            const int previous = w.lastPrinted[size_t(slot)];
            const int column = fieldColumn.at(e);
            const bool repeated =
                previous >= 0 && row >= 0 && pipeline.sameValue(previous, row, column);
            if (whole || (mmToPt(e->box.top) >= from - Eps && mmToPt(e->box.top) < to - Eps))
                w.lastPrinted[size_t(slot)] = row;
            if (repeated)
                return;
        }
        const double top = mmToPt(e->box.top);
        if (!e->wordWrap) {
            if (whole || (top >= from - Eps && top < to - Eps))
                drawLine(w, e, s, top);
            return;
        }
        const double ls = layoutFont(e).lineSpacing;
        const auto lines = wrap(e, s);
        // Outside a stretching band the text keeps to its box (or the band).
        const double limit = e->band()->stretch
                                 ? bandHeight
                                 : (e->box.height > 0 ? top + mmToPt(e->box.height) : bandHeight);
        for (size_t i = 0; i < lines.size(); ++i) {
            const double lineTop = top + double(i) * ls;
            if (i > 0 && lineTop + ls > limit + Eps)
                break;
            if (!whole && (lineTop < from - Eps || lineTop >= to - Eps))
                continue;
            QString line = s.mid(lines[i].first, lines[i].second);
            while (!line.isEmpty() &&
                   (line.back().isSpace() || line.back() == QChar::LineSeparator))
                line.chop(1);
            drawLine(w, e, line, lineTop);
        }
    }

    void drawGraphic(Walk& w, const Element* e, double bandHeight) {
        QPainter& p = *w.painter;
        const QRectF r(mmToPt(e->box.left), mmToPt(e->box.top), mmToPt(e->box.width),
                       mmToPt(e->box.height));
        switch (e->type()) {
        case Element::Type::Image: {
            const auto* img = static_cast<const Image*>(e);
            if (!img->picture.isNull())
                p.drawImage(r, img->picture);
            break;
        }
        case Element::Type::Shape: {
            const auto* s = static_cast<const Shape*>(e);
            p.fillRect(r, s->fill);
            if (s->outline.alpha() > 0) {
                p.setPen(QPen(s->outline, 0.75));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case Element::Type::Line: {
            const auto* l = static_cast<const Line*>(e);
            QPen pen(l->color, l->weight);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            const double half = l->weight / 2;
            if (l->orientation == Line::Orientation::Horizontal) {
                p.drawLine(QPointF(r.left(), r.top() + half),
                           QPointF(r.left() + r.width(), r.top() + half));
            } else {
                const double bottom = l->stretchWithBand ? bandHeight : r.top() + r.height();
                p.drawLine(QPointF(r.left() + half, r.top()), QPointF(r.left() + half, bottom));
            }
            break;
        }
        default:
            break;
        }
    }

    // Draws the part [from, to) of a band whose top lands at pageY.
    void draw(Walk& w, Band& band, int row, double from, double to, double bandHeight,
              double pageY) {
        if (!w.painter)
            return;
        QPainter& p = *w.painter;
        const bool whole = from <= Eps && to >= bandHeight - Eps;
        p.save();
        p.translate(left, pageY - from);
        if (!whole)
            p.setClipRect(QRectF(-left, from, pageSize.width(), to - from), Qt::IntersectClip);
        for (const auto& up : band.elements()) {
            const Element* e = up.get();
            if (!e->visible)
                continue;
            switch (e->type()) {
            case Element::Type::Label:
            case Element::Type::DBText:
            case Element::Type::DBCalc:
            case Element::Type::SystemVariable:
                drawText(w, static_cast<const TextElement*>(e), row, from, to, whole, bandHeight);
                break;
            default:
                drawGraphic(w, e, bandHeight);
            }
        }
        p.restore();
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
    if (d->usesPageCount && waitForCount)
        pageCount();
    if (!hasPage(index))
        throw Exception(QStringLiteral("O relatório %1 não tem a página %2.")
                            .arg(d->report.name())
                            .arg(index + 1));
    Impl::Walk w = d->walkFrom(index);
    w.painter = &painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    d->walkPage(w, false);
    painter.restore();
}

} // namespace plat::report
