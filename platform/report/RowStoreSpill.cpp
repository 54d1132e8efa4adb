#include "platform/report/RowStoreParts.h"

#include "platform/report/PieceCache.h"
#include "platform/report/RowEncoding.h"
#include "platform/report/SpillFile.h"

#include <QScopeGuard>
#include <algorithm>
#include <cstring>

// The row store's bytes on their way to the spill file and back: whole chunks of a column's
// entries and whole blocks of offsets go out; a read takes them back through small caches.

namespace plat::report {

using namespace rowencoding;

const uint32_t* RowStore::blockCells(size_t block) const {
    const Block& b = m_blocks[block];
    if (b.cells)
        return b.cells.get();
    if (block == m_lastBlock)
        return m_lastCells;
    char* cells = m_blockCache->find(block);
    if (!cells) {
        cells = m_blockCache->take(block);
        m_file->read(b.position, cells, m_columns.size() * size_t(m_spill.blockRows) * 4);
    }
    // Another block taken may replace this one: the memo lives until then.
    m_lastBlock = block;
    m_lastCells = reinterpret_cast<const uint32_t*>(cells);
    return m_lastCells;
}

uint32_t RowStore::cell(int row, int column) const {
    const size_t block = size_t(row) / size_t(m_spill.blockRows);
    const size_t within = size_t(row) % size_t(m_spill.blockRows);
    return blockCells(block)[within * m_columns.size() + size_t(column)];
}

void RowStore::setCell(int row, int column, uint32_t value) {
    const size_t block = size_t(row) / size_t(m_spill.blockRows);
    const size_t at = (size_t(row) % size_t(m_spill.blockRows)) * m_columns.size() + size_t(column);
    Block& b = m_blocks[block];
    if (b.cells) {
        b.cells[at] = value;
        return;
    }
    // A source read by columns (not a sequential one) sets cells of rows already in the file.
    m_file->write(b.position + at * 4, reinterpret_cast<const char*>(&value), 4);
    if (char* cached = m_blockCache->find(block))
        std::memcpy(cached + at * 4, &value, 4);
}

const char* RowStore::chunk(int column, size_t index) const {
    const uint64_t key = (uint64_t(uint32_t(column)) << 32) | index;
    if (char* data = m_chunks->find(key))
        return data;
    char* data = m_chunks->take(key);
    m_file->read(m_columns[size_t(column)]->chunks[index], data, m_spill.chunkBytes);
    return data;
}

void RowStore::copyOut(int column, uint32_t offset, size_t size, char* out) const {
    const Column& col = *m_columns[size_t(column)];
    while (size > 0) {
        size_t n;
        if (offset >= col.base) {
            n = size;
            std::memcpy(out, col.tail.data() + (offset - col.base), n);
        } else {
            const size_t within = offset % m_spill.chunkBytes;
            n = std::min(size, m_spill.chunkBytes - within);
            std::memcpy(out, chunk(column, offset / m_spill.chunkBytes) + within, n);
        }
        out += n;
        offset += uint32_t(n);
        size -= n;
    }
}

// The whole entry at offset (tag, length and payload): in memory, valid until the next read
// of the store, or in `spare` when it lies across chunks.
std::string_view RowStore::entry(int column, uint32_t offset, std::string& spare) const {
    const Column& col = *m_columns[size_t(column)];
    if (offset >= col.base) {
        const char* p = col.tail.data() + (offset - col.base);
        return std::string_view(p, entryLength(p, col.end() - offset));
    }
    const size_t within = offset % m_spill.chunkBytes;
    const size_t room = m_spill.chunkBytes - within;
    const char* p = chunk(column, offset / m_spill.chunkBytes) + within;
    const size_t length = entryLength(p, room);
    if (length != 0 && length <= room)
        return std::string_view(p, length);
    char head[6];
    const size_t headSize = std::min<size_t>(sizeof head, col.end() - offset);
    copyOut(column, offset, headSize, head);
    spare.resize(entryLength(head, headSize));
    copyOut(column, offset, spare.size(), spare.data());
    return spare;
}

// Tag and payload of the entry at offset.
std::pair<char, std::string_view> RowStore::payload(int column, uint32_t offset) const {
    return splitEntry(entry(column, offset, m_spareA));
}

void RowStore::spillIfNeeded() {
    size_t held = m_blocksHeld * m_columns.size() * size_t(m_spill.blockRows) * 4;
    for (const auto& c : m_columns)
        held += c->tail.size();
    if (held > m_spill.afterBytes)
        spill();
}

// Whole chunks of every column's bytes and every full block of offsets go to the file; the
// rest stays until the next time.
void RowStore::spill() {
    if (!m_file) {
        m_file = std::make_unique<SpillFile>(m_spill.folder.isEmpty() ? SpillFile::defaultFolder()
                                                                      : m_spill.folder);
        m_chunks = std::make_unique<PieceCache>(size_t(m_spill.cachedChunks), m_spill.chunkBytes);
        m_blockCache = std::make_unique<PieceCache>(
            size_t(m_spill.cachedBlocks), m_columns.size() * size_t(m_spill.blockRows) * 4);
    }
    for (auto& c : m_columns) {
        Column& col = *c;
        size_t written = 0;
        // A disk that fills up half-way leaves the store as far as it got: still readable.
        const auto drop = qScopeGuard([&] { col.tail.erase(0, written); });
        for (; col.tail.size() - written >= m_spill.chunkBytes; written += m_spill.chunkBytes) {
            col.chunks.push_back(m_file->append(col.tail.data() + written, m_spill.chunkBytes));
            col.base += uint32_t(m_spill.chunkBytes);
        }
    }
    const size_t width = m_columns.size() * size_t(m_spill.blockRows);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        Block& b = m_blocks[i];
        if (!b.cells || (i + 1) * size_t(m_spill.blockRows) > size_t(m_rows))
            continue;
        b.position = m_file->append(reinterpret_cast<const char*>(b.cells.get()), width * 4);
        b.cells.reset();
        --m_blocksHeld;
    }
}

} // namespace plat::report
