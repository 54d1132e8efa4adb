#pragma once
// The rows of one report run, stored compactly: per column one byte buffer of encoded
// values and one 32-bit offset per row; equal neighbours and frequent values share bytes.
// Past a size the bytes and the offsets move to an unnamed temporary file (SpillFile) and are
// read back through a small cache, so a run's memory stays flat in the number of rows. The
// cache is shared by every read: one thread at a time, also for the const members.
#include "platform/report/Decimal.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::report {

class PieceCache;
class SpillFile;

class RowStore {
public:
    // When and how the store moves to its file; the defaults are the engine's, tests use tiny
    // ones to cross every boundary with a few rows.
    struct Spill {
        // Held bytes (values and offsets in memory) past which they go to the file.
        size_t afterBytes = size_t(48) << 20;
        // A column's bytes go to the file, and are read back, in chunks of this size.
        size_t chunkBytes = size_t(64) << 10;
        // Offsets go to the file in blocks of this many rows (every column of a row together).
        int blockRows = 4096;
        // Chunks and blocks read back and kept (least recently used replaced first).
        int cachedChunks = 128;
        int cachedBlocks = 8;
        // Empty: SpillFile::defaultFolder().
        QString folder;
    };

    RowStore();
    explicit RowStore(Spill spill);
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Columns of the names given, and rows whose values are still to be set.
    void reset(const QStringList& fieldNames, int rows = 0);
    void append(const std::vector<QVariant>& values);
    void set(int row, int column, const QVariant& value);
    bool isLoaded(int row, int column) const;
    void reserve(int rows);

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& fieldNames() const { return m_names; }
    // Column of a field name (any case), -1 when there is none.
    int columnIndex(const QString& fieldName) const;

    // Values of cells that are set.
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // Same stored value (type and content) in both rows.
    bool sameValue(int rowA, int rowB, int column) const;
    // The value as an exact decimal: null reads as zero. Returns false when the value is
    // not a number.
    bool decimal(int row, int column, Decimal& out) const;

    // Bytes held in memory, for the benchmark's accounting.
    size_t memoryBytes() const;
    // Some of the rows are in the temporary file.
    bool spilled() const { return m_file != nullptr; }

private:
    // In RowStoreParts.h; the spill file's side of the store is in RowStoreSpill.cpp.
    struct Column;
    struct Block;
    void store(int row, int column, const QVariant& value);
    uint32_t keep(Column& col, int column, int row, size_t offset);
    void spillIfNeeded();
    void spill();
    uint32_t cell(int row, int column) const;
    void setCell(int row, int column, uint32_t value);
    const uint32_t* blockCells(size_t block) const;
    std::string_view entry(int column, uint32_t offset, std::string& spare) const;
    std::pair<char, std::string_view> payload(int column, uint32_t offset) const;
    void copyOut(int column, uint32_t offset, size_t size, char* out) const;
    const char* chunk(int column, size_t index) const;

    Spill m_spill;
    QStringList m_names;
    QHash<QString, int> m_index;
    std::vector<std::unique_ptr<Column>> m_columns;
    std::vector<Block> m_blocks;
    int m_rows = 0;
    size_t m_blocksHeld = 0; // blocks of offsets in memory
    std::string m_scratch;
    std::unique_ptr<SpillFile> m_file;
    std::unique_ptr<PieceCache> m_chunks;
    std::unique_ptr<PieceCache> m_blockCache;
    mutable size_t m_lastBlock = SIZE_MAX; // the block last read back, and its offsets
    mutable const uint32_t* m_lastCells = nullptr;
    mutable std::string m_spareA, m_spareB, m_copy;
};

} // namespace plat::report
