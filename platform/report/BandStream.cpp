/*
 * Walks a report's bands as a counter of rows and steps. advance moves one step on, holdsBand
 * tells whether that step prints, and at turns a printing step into a band; first and next skip
 * the steps that print nothing. The answers of the two callbacks are remembered here, not in the
 * positions, so a walk can resume from any saved position.
 */
#include "platform/report/BandStream.h"

namespace plat::report {

BandStream::BandStream(int groupCount, HasRow hasRow, SameKey sameKey)
    : m_groupCount(groupCount), m_hasRow(std::move(hasRow)), m_sameKey(std::move(sameKey)) {}

StreamPosition BandStream::first() {
    StreamPosition position;
    while (!atEnd(position) && !holdsBand(position))
        position = advance(position);
    return position;
}

StreamPosition BandStream::next(StreamPosition position) {
    do
        position = advance(position);
    while (!atEnd(position) && !holdsBand(position));
    return position;
}

bool BandStream::atEnd(StreamPosition position) {
    return position.step > m_groupCount && !hasRow(position.row);
}

bool BandStream::askForRow(int row) {
    if (!m_hasRow(row))
        return false;
    // Rows have no gaps, so row 7 existing means that rows 0 to 7 do. A refusal is not remembered,
    // and the callback is asked again next time.
    m_rowsSeen = row + 1;
    return true;
}

StreamPosition BandStream::advance(StreamPosition position) {
    ++position.step;
    // Only an existing row leads to a next one. Past the last row the step just grows, which takes
    // it beyond the summary to the end.
    if (position.step > 2 * m_groupCount && hasRow(position.row)) {
        ++position.row;
        position.step = 0;
    }
    return position;
}

// Whether a band prints at a step: a footer only where its group closes, a header only
// where it opens; past the last row, footers only when there were rows.
bool BandStream::holdsBand(StreamPosition position) {
    const int row = position.row;
    const int step = position.step;
    if (hasRow(row)) {
        // With two groups and a break at level 1, step 0 (footer of level 1) prints and step 1
        // (footer of level 0) does not; of the headers, only step 3 (level 1) prints.
        if (step < m_groupCount)
            return row > 0 && m_groupCount - 1 - step >= breakLevel(row);
        if (step < 2 * m_groupCount)
            return step - m_groupCount >= breakLevel(row);
        return true;
    }
    // Without any rows the footers are skipped and the summary is the only band.
    return step >= m_groupCount || row > 0;
}

StreamBand BandStream::at(StreamPosition position) {
    const int row = position.row;
    const int step = position.step;
    if (hasRow(row)) {
        // A footer prints the values of the row before, the last of the group it closes, not those
        // of the row that broke it.
        if (step < m_groupCount)
            return {Band::Kind::GroupFooter, m_groupCount - 1 - step, row - 1};
        if (step < 2 * m_groupCount)
            return {Band::Kind::GroupHeader, step - m_groupCount, row};
        return {Band::Kind::Detail, -1, row};
    }
    // Past the last row: what closes the report prints the last row's values.
    if (step < m_groupCount)
        return {Band::Kind::GroupFooter, m_groupCount - 1 - step, row - 1};
    return {Band::Kind::Summary, -1, row - 1};
}

int BandStream::breakLevel(int row) {
    if (row == 0)
        return 0;
    KnownBreak& known = m_knownBreaks[size_t(row) % m_knownBreaks.size()];
    // Rows 64 apart, such as 5 and 69, share a slot, so the stored row must match. The initial -1
    // matches no row.
    if (known.row != row) {
        int level = 0;
        // Stops at the outermost level whose key differs; the levels inside it break too and are
        // not asked about.
        while (level < m_groupCount && m_sameKey(row, level))
            ++level;
        known = {row, level};
    }
    return known.level;
}

int BandStream::openLevels(const StreamBand& band) const {
    switch (band.kind) {
    case Band::Kind::GroupFooter:
        // The group whose footer this is still counts as open, together with those around it.
        return band.level + 1;
    case Band::Kind::GroupHeader:
        return band.level;
    case Band::Kind::Detail:
        return m_groupCount;
    default:
        return 0;
    }
}

} // namespace plat::report
