#pragma once
// The band instances a report prints, in order, for its rows and groups: for each row the
// footers of the groups that close before it (innermost first), the headers of the groups
// that open at it (outermost first) and the detail; after the last row the footers of the
// groups still open and the summary. It knows nothing of pages or painting. Rows may still
// be arriving while the stream is walked, so it holds no row count: it asks whether a row
// exists when it needs to know.
#include "platform/report/Band.h"

#include <array>
#include <functional>

namespace plat::report {

// A place in the stream, light enough to keep one for every page: a row and a step within
// it. For a row the steps are the footers closing before it (0 to groupCount - 1), the
// headers opening at it (groupCount to 2 * groupCount - 1) and the detail (2 * groupCount).
// Past the last row come the closing footers, the summary (step groupCount) and the end.
struct StreamPosition {
    int row = 0;
    int step = 0;
};

// One band instance: the band's kind, its group level (group headers and footers, else -1)
// and the row whose values it prints (-1: none, a summary of no rows).
struct StreamBand {
    Band::Kind kind = Band::Kind::Summary;
    int level = -1;
    int row = -1;

    bool operator==(const StreamBand&) const = default;
};

class BandStream {
public:
    // Whether a row exists; it may read rows up to it, waiting for them.
    using HasRow = std::function<bool(int row)>;
    // Whether a row (> 0) has the same key as the row before it in the group of a level.
    using SameKey = std::function<bool(int row, int level)>;

    BandStream(int groupCount, HasRow hasRow, SameKey sameKey);

    int groupCount() const { return m_groupCount; }

    // Where the first band is.
    StreamPosition first();
    // Where the band after the one at a position is.
    StreamPosition next(StreamPosition position);
    bool atEnd(StreamPosition position);
    // The band at a position that is not the end.
    StreamBand at(StreamPosition position);

    // The outermost group level that breaks at a row: 0 at the first row, groupCount when the
    // row continues every group. An outer group's break closes the groups inside it too.
    int breakLevel(int row);
    // Groups still open at a band, counted from the outermost: a page that starts there
    // reprints their headers.
    int openLevels(const StreamBand& band) const;

private:
    bool hasRow(int row) { return row < m_rowsSeen || askForRow(row); }
    bool askForRow(int row);
    StreamPosition advance(StreamPosition position);
    bool holdsBand(StreamPosition position);

    int m_groupCount;
    HasRow m_hasRow;
    SameKey m_sameKey;
    // Rows known to exist: they stay, so only rows past them need asking about.
    int m_rowsSeen = 0;
    // Break levels worked out lately, by row modulo their number: a row is asked about at
    // each of its steps, and a kept-together group looks a few rows ahead.
    struct KnownBreak {
        int row = -1;
        int level = 0;
    };
    std::array<KnownBreak, 64> m_knownBreaks;
};

} // namespace plat::report
