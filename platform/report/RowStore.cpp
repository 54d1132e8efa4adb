/*
 * Stores cells as offsets into append-only column bytes. append and set both go through store,
 * which encodes the value at the column's end, lets keep swap it for an equal earlier entry, and
 * records the offset; only then may spillIfNeeded move bytes out, since keep works on the tail in
 * place. Reads run the other way, from cell to payload to decode. reset comes before any row, as
 * it creates the columns.
 */
#include "platform/report/RowStore.h"

#include "platform/app/Exceptions.h"
#include "platform/report/PieceCache.h"
#include "platform/report/RowEncoding.h"
#include "platform/report/RowStoreParts.h"
#include "platform/report/SpillFile.h"

#include <algorithm>

namespace plat::report {

using namespace rowencoding;

RowStore::RowStore() : RowStore(Spill()) {}

RowStore::RowStore(Spill spill) : m_spill(std::move(spill)) {
    // Offsets and row numbers are divided by these two sizes, so neither may be zero.
    m_spill.chunkBytes = std::max<size_t>(m_spill.chunkBytes, 1);
    m_spill.blockRows = std::max(m_spill.blockRows, 1);
}

RowStore::~RowStore() = default;

void RowStore::reset(const QStringList& fieldNames, int rows) {
    m_names.clear();
    m_index.clear();
    m_columns.clear();
    m_blocks.clear();
    m_blocksHeld = 0;
    m_chunks.reset();
    m_blockCache.reset();
    // m_lastCells points into the block cache just dropped, so the memo has to go with it.
    m_lastBlock = SIZE_MAX;
    m_lastCells = nullptr;
    m_file.reset();
    m_rows = 0;
    for (const QString& n : fieldNames) {
        m_index.insert(n.toUpper(), int(m_names.size()));
        m_names << n.toUpper();
        m_columns.push_back(std::make_unique<Column>());
    }
    const size_t width = m_columns.size() * size_t(m_spill.blockRows);
    // m_rows grows block by block because spill sends out only blocks that lie wholly below it:
    // 10000 rows in blocks of 4096 go 4096, 8192, 10000, and the last, partial block stays in
    // memory.
    for (m_rows = 0; m_rows < rows;) {
        m_blocks.push_back({std::make_unique<uint32_t[]>(width), 0});
        std::fill_n(m_blocks.back().cells.get(), width, Unloaded);
        ++m_blocksHeld;
        m_rows = int(std::min<qint64>(qint64(m_rows) + m_spill.blockRows, rows));
        spillIfNeeded();
    }
}

void RowStore::reserve(int rows) {
    m_blocks.reserve(size_t(rows / m_spill.blockRows + 1));
}

bool RowStore::isLoaded(int row, int column) const {
    return cell(row, column) != Unloaded;
}

int RowStore::columnIndex(const QString& fieldName) const {
    return m_index.value(fieldName.toUpper(), -1);
}

void RowStore::append(const std::vector<QVariant>& values) {
    static const QVariant none;
    const int row = m_rows++;
    if (size_t(row) % size_t(m_spill.blockRows) == 0) {
        const size_t width = m_columns.size() * size_t(m_spill.blockRows);
        m_blocks.push_back({std::make_unique<uint32_t[]>(width), 0});
        std::fill_n(m_blocks.back().cells.get(), width, Unloaded);
        ++m_blocksHeld;
    }
    for (size_t c = 0; c < m_columns.size(); ++c)
        store(row, int(c), c < values.size() ? values[c] : none);
    spillIfNeeded();
}

void RowStore::set(int row, int column, const QVariant& v) {
    store(row, column, v);
    spillIfNeeded();
}

// Overwriting a cell appends a new entry and moves the offset; the old bytes stay, as other rows
// may share them.
void RowStore::store(int row, int column, const QVariant& v) {
    Column& col = *m_columns[size_t(column)];
    if (v.isNull()) {
        setCell(row, column, NullCell);
        col.lastRow = -1;
        return;
    }
    const size_t offset = col.end();
    if (!appendShortAscii(col.tail, v))
        appendEntry(col.tail, v, m_scratch);
    setCell(row, column, keep(col, column, row, offset));
}

// The entry just written at offset, or an equal one already stored (whose bytes it shares).
uint32_t RowStore::keep(Column& col, int column, int row, size_t offset) {
    // The two highest offsets are the marks for unloaded and null cells, so a column's bytes must
    // end below them.
    if (col.base + col.tail.size() >= Unloaded)
        throw Exception(QStringLiteral("Dados demais para o relatório na coluna %1.")
                            .arg(m_names[qsizetype(column)]));
    const uint32_t fresh = uint32_t(offset);
    const std::string_view value(col.tail.data() + (offset - col.base),
                                 col.tail.size() - (offset - col.base));
    uint32_t kept = fresh;
    // Equal to the row above (repeated document fields).
    if (row > 0) {
        const uint32_t above = cell(row - 1, column);
        if (above < Unloaded && (col.lastRow == row - 1 ? std::string_view(col.last)
                                                        : entry(column, above, m_spareB)) == value)
            kept = above;
    }
    if (kept == fresh && !col.dictionary.off()) {
        const uint64_t hash = ValueDictionary::hash(value);
        const uint32_t known = col.dictionary.find(value, hash);
        if (known != ValueDictionary::None)
            kept = known;
        else
            col.dictionary.insert(fresh, hash, value);
    }
    // Copied before the tail is cut, since value points into it.
    col.lastRow = row;
    col.last.assign(value);
    // An equal entry was found, so the fresh copy is cut off again: written at 100 with a match at
    // 40, the column ends at 100 as before and the cell gets 40.
    if (kept != fresh)
        col.tail.resize(offset - col.base);
    return kept;
}

bool RowStore::isNull(int row, int column) const {
    return cell(row, column) == NullCell;
}

bool RowStore::sameValue(int rowA, int rowB, int column) const {
    const uint32_t a = cell(rowA, column), b = cell(rowB, column);
    if (a == b)
        return true;
    if (a >= Unloaded || b >= Unloaded)
        return false;
    // Different offsets can still hold equal values, as the dictionary can be off, so the bytes
    // decide.
    std::string_view first = entry(column, a, m_spareA);
    // A view into the tail or m_spareA survives the second read, which touches only the chunk
    // cache and m_spareB; a view into a cached chunk needs the copy.
    if (first.data() != m_spareA.data() && a < m_columns[size_t(column)]->base) {
        // read back: the next read may take its chunk's place
        m_copy.assign(first);
        first = m_copy;
    }
    return first == entry(column, b, m_spareB);
}

QVariant RowStore::value(int row, int column) const {
    const uint32_t cell = this->cell(row, column);
    // Null and not yet loaded both give an invalid QVariant; isLoaded tells them apart.
    if (cell >= Unloaded)
        return QVariant();
    const auto [tag, p] = payload(column, cell);
    return decode(tag, p);
}

bool RowStore::decimal(int row, int column, Decimal& out) const {
    const uint32_t cell = this->cell(row, column);
    if (cell == NullCell) {
        out = Decimal();
        return true;
    }
    if (cell == Unloaded)
        return false;
    const auto [tag, p] = payload(column, cell);
    return decodeDecimal(tag, p, out);
}

size_t RowStore::memoryBytes() const {
    // Counts reserved capacity and both caches, so it can exceed what spillIfNeeded measures,
    // which is only offsets and tail sizes.
    size_t total = m_blocksHeld * m_columns.size() * size_t(m_spill.blockRows) * 4 +
                   m_blocks.capacity() * sizeof(Block);
    for (const auto& c : m_columns)
        total += c->tail.capacity() + c->last.capacity() + c->chunks.capacity() * 8 +
                 c->dictionary.bytes();
    if (m_chunks)
        total += m_chunks->bytes() + m_blockCache->bytes();
    return total;
}

} // namespace plat::report
