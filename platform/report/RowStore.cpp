#include "platform/report/RowStore.h"

#include "platform/app/Exceptions.h"
#include "platform/report/SpillFile.h"

#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace plat::report {

namespace {

// An entry is [tag][length as varint][payload].
enum Tag : char { Text = 1, Int, UInt, Double, DateTime, Date, Time, Bool, Bytes, Other };
constexpr uint32_t NullCell = 0xFFFFFFFFu;
constexpr uint32_t Unloaded = 0xFFFFFFFEu; // not read from the source yet
// A column stops collecting new dictionary entries past this many distinct values: the
// dictionary pays for repeated codes and names, not for amounts or descriptions.
constexpr size_t DictionaryLimit = 4096;

void putVarint(std::string& out, uint32_t v) {
    while (v >= 0x80) {
        out += char(v | 0x80);
        v >>= 7;
    }
    out += char(v);
}

template <class T> void putRaw(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

template <class T> T getRaw(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

void putUtf8(std::string& out, const QString& s) {
    const qsizetype n = s.size();
    const QChar* c = s.constData();
    qsizetype i = 0;
    // Most values are ASCII: copy them without a temporary.
    for (; i < n && c[i].unicode() < 0x80; ++i)
        out += char(c[i].unicode());
    if (i < n) {
        const QByteArray rest = QStringView(c + i, n - i).toUtf8();
        out.append(rest.constData(), size_t(rest.size()));
    }
}

uint64_t hashBytes(std::string_view s) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// Frequent values of a column (codes, names, months): an open-addressing table of entries,
// each with a copy of its bytes, so that finding one never reads the spill file. It stops
// collecting at DictionaryLimit values, and stops looking when it rarely finds anything
// (amounts, descriptions), so that it costs nothing where it does not pay.
class Dictionary {
public:
    // The offset of an equal entry already stored, or NullCell.
    uint32_t find(std::string_view value, uint64_t hash) {
        if (m_off || m_slots.empty())
            return NullCell;
        ++m_lookups;
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const uint64_t slot = m_slots[i];
            if (slot == 0)
                break;
            if (uint32_t(slot >> 32) == uint32_t(hash)) {
                const Entry& e = m_entries[uint32_t(slot) - 1];
                if (std::string_view(m_bytes.data() + e.start, e.size) == value) {
                    ++m_hits;
                    return e.offset;
                }
            }
        }
        if (m_lookups == 4096 && m_hits < m_lookups / 4) {
            m_off = true;
            std::vector<uint64_t>().swap(m_slots);
            std::vector<Entry>().swap(m_entries);
            std::string().swap(m_bytes);
        }
        return NullCell;
    }

    void insert(uint32_t offset, uint64_t hash, std::string_view value) {
        if (m_off || m_entries.size() >= DictionaryLimit)
            return;
        if (m_slots.empty())
            m_slots.assign(64, 0);
        if ((m_entries.size() + 1) * 2 > m_slots.size()) {
            std::vector<uint64_t> old(m_slots.size() * 2, 0);
            old.swap(m_slots);
            for (uint64_t slot : old)
                if (slot != 0)
                    place(slot);
        }
        m_entries.push_back({offset, uint32_t(m_bytes.size()), uint32_t(value.size())});
        m_bytes.append(value);
        place((uint64_t(uint32_t(hash)) << 32) | uint64_t(m_entries.size()));
    }

    bool off() const { return m_off; }
    size_t bytes() const {
        return m_slots.capacity() * sizeof(uint64_t) + m_entries.capacity() * sizeof(Entry) +
               m_bytes.capacity();
    }

private:
    struct Entry {
        uint32_t offset, start, size;
    };

    void place(uint64_t slot) {
        size_t i = (slot >> 32) & (m_slots.size() - 1);
        while (m_slots[i] != 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = slot;
    }

    std::vector<uint64_t> m_slots;
    std::vector<Entry> m_entries;
    std::string m_bytes;
    uint32_t m_lookups = 0;
    uint32_t m_hits = 0;
    bool m_off = false;
};

// Length of the entry at p (tag, length and payload); 0 when its header is not within the
// `available` bytes.
size_t entryLength(const char* p, size_t available) {
    uint32_t len = 0;
    int shift = 0;
    for (size_t i = 1; i < available && i <= 5; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        len |= uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return i + 1 + len;
        shift += 7;
    }
    return 0;
}

} // namespace

struct RowStore::Column {
    // Bytes from `base` on; those before it are in the spill file, chunk by chunk.
    std::string tail;
    uint32_t base = 0;
    std::vector<uint64_t> chunks; // where each chunk starts in the file
    Dictionary dictionary;
    // The entry last set and its row: the row below compares with it without a read.
    int lastRow = -1;
    std::string last;

    uint32_t end() const { return base + uint32_t(tail.size()); }
};

// The offsets of blockRows rows, every column of a row together (the layout reads rows in
// order); in memory, or in the spill file once the store has grown.
struct RowStore::Block {
    std::unique_ptr<uint32_t[]> cells;
    uint64_t position = 0;
};

// Pieces of the spill file read back, the least recently used replaced first.
class RowStore::Cache {
public:
    Cache(size_t count, size_t slotBytes)
        : m_slots(std::max<size_t>(count, 1)), m_bytes(slotBytes) {}

    // The piece of the key, or nullptr.
    char* find(uint64_t key) {
        const auto it = m_where.find(key);
        if (it == m_where.end())
            return nullptr;
        Slot& slot = m_slot[it->second];
        slot.used = ++m_tick;
        return slot.data.get();
    }

    // Room for the piece of the key (its bytes are the caller's to fill), in place of the one
    // used longest ago.
    char* take(uint64_t key) {
        size_t i = m_slot.size();
        if (i < m_slots) {
            m_slot.push_back({0, 0, std::make_unique<char[]>(m_bytes)});
        } else {
            i = 0;
            for (size_t j = 1; j < m_slot.size(); ++j)
                if (m_slot[j].used < m_slot[i].used)
                    i = j;
            m_where.erase(m_slot[i].key);
        }
        m_slot[i].key = key;
        m_slot[i].used = ++m_tick;
        m_where[key] = i;
        return m_slot[i].data.get();
    }

    size_t bytes() const { return m_slot.size() * m_bytes; }

private:
    struct Slot {
        uint64_t key;
        uint64_t used;
        std::unique_ptr<char[]> data;
    };
    size_t m_slots;
    size_t m_bytes;
    std::vector<Slot> m_slot;
    std::unordered_map<uint64_t, size_t> m_where;
    uint64_t m_tick = 0;
};

RowStore::RowStore() : RowStore(Spill()) {}

RowStore::RowStore(Spill spill) : m_spill(std::move(spill)) {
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
    const std::string_view e = entry(column, offset, m_spareA);
    const char* p = e.data() + 1;
    while (static_cast<unsigned char>(*p) & 0x80)
        ++p;
    ++p;
    return {e[0], std::string_view(p, size_t(e.data() + e.size() - p))};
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

void RowStore::store(int row, int column, const QVariant& v) {
    Column& col = *m_columns[size_t(column)];
    if (v.isNull()) {
        setCell(row, column, NullCell);
        col.lastRow = -1;
        return;
    }
    std::string& s = m_scratch;
    s.clear();
    char tag = Other;
    const int type = v.metaType().id();
    if (type == QMetaType::QString) {
        // The common case, written in place: ASCII text shorter than 128 characters.
        const QString& text = *static_cast<const QString*>(v.constData());
        const qsizetype n = text.size();
        const QChar* chars = text.constData();
        bool ascii = n < 128;
        for (qsizetype i = 0; ascii && i < n; ++i)
            ascii = chars[i].unicode() < 0x80;
        if (ascii) {
            const size_t offset = col.end();
            col.tail.resize(col.tail.size() + 2 + size_t(n));
            char* p = col.tail.data() + (offset - col.base);
            p[0] = Text;
            p[1] = char(n);
            for (qsizetype i = 0; i < n; ++i)
                p[2 + i] = char(chars[i].unicode());
            setCell(row, column, keep(col, column, row, offset));
            return;
        }
    }
    switch (type) {
    case QMetaType::QString:
        tag = Text;
        putUtf8(s, *static_cast<const QString*>(v.constData()));
        break;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        tag = Int;
        putRaw<qint64>(s, v.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        tag = UInt;
        putRaw<quint64>(s, v.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        tag = Double;
        putRaw<double>(s, v.toDouble());
        break;
    case QMetaType::QDateTime: {
        tag = DateTime;
        const QDateTime dt = v.toDateTime();
        putRaw<qint64>(s, dt.date().toJulianDay());
        putRaw<qint32>(s, dt.time().msecsSinceStartOfDay());
        break;
    }
    case QMetaType::QDate:
        tag = Date;
        putRaw<qint64>(s, v.toDate().toJulianDay());
        break;
    case QMetaType::QTime:
        tag = Time;
        putRaw<qint32>(s, v.toTime().msecsSinceStartOfDay());
        break;
    case QMetaType::Bool:
        tag = Bool;
        s += char(v.toBool());
        break;
    case QMetaType::QByteArray: {
        tag = Bytes;
        const QByteArray b = v.toByteArray();
        s.append(b.constData(), size_t(b.size()));
        break;
    }
    default:
        putUtf8(s, v.toString());
    }
    const size_t offset = col.end();
    col.tail += tag;
    putVarint(col.tail, uint32_t(s.size()));
    col.tail += s;
    setCell(row, column, keep(col, column, row, offset));
}

// The entry just written at offset, or an equal one already stored (whose bytes it shares).
uint32_t RowStore::keep(Column& col, int column, int row, size_t offset) {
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
        const uint64_t hash = hashBytes(value);
        const uint32_t known = col.dictionary.find(value, hash);
        if (known != NullCell)
            kept = known;
        else
            col.dictionary.insert(fresh, hash, value);
    }
    col.lastRow = row;
    col.last.assign(value);
    if (kept != fresh)
        col.tail.resize(offset - col.base);
    return kept;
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
        m_chunks = std::make_unique<Cache>(size_t(m_spill.cachedChunks), m_spill.chunkBytes);
        m_blockCache = std::make_unique<Cache>(size_t(m_spill.cachedBlocks),
                                               m_columns.size() * size_t(m_spill.blockRows) * 4);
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

bool RowStore::isNull(int row, int column) const {
    return cell(row, column) == NullCell;
}

bool RowStore::sameValue(int rowA, int rowB, int column) const {
    const uint32_t a = cell(rowA, column), b = cell(rowB, column);
    if (a == b)
        return true;
    if (a >= Unloaded || b >= Unloaded)
        return false;
    std::string_view first = entry(column, a, m_spareA);
    if (first.data() != m_spareA.data() && a < m_columns[size_t(column)]->base) {
        // read back: the next read may take its chunk's place
        m_copy.assign(first);
        first = m_copy;
    }
    return first == entry(column, b, m_spareB);
}

QVariant RowStore::value(int row, int column) const {
    const uint32_t cell = this->cell(row, column);
    if (cell >= Unloaded)
        return QVariant();
    const auto [tag, p] = payload(column, cell);
    switch (tag) {
    case Int:
        return QVariant(getRaw<qint64>(p.data()));
    case UInt:
        return QVariant(getRaw<quint64>(p.data()));
    case Double:
        return QVariant(getRaw<double>(p.data()));
    case DateTime:
        // a wall-clock value: rebuilt in UTC so that no zone rule can shift or void it
        return QVariant(QDateTime(QDate::fromJulianDay(getRaw<qint64>(p.data())),
                                  QTime::fromMSecsSinceStartOfDay(getRaw<qint32>(p.data() + 8)),
                                  Qt::UTC));
    case Date:
        return QVariant(QDate::fromJulianDay(getRaw<qint64>(p.data())));
    case Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(getRaw<qint32>(p.data())));
    case Bool:
        return QVariant(p[0] != 0);
    case Bytes:
        return QVariant(QByteArray(p.data(), qsizetype(p.size())));
    default:
        return QVariant(QString::fromUtf8(p.data(), qsizetype(p.size())));
    }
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
    switch (tag) {
    case Text:
    case Other:
        return Decimal::tryParse(p, out);
    case Int:
        out = Decimal::fromInteger(getRaw<qint64>(p.data()));
        return true;
    case UInt:
        out = Decimal::fromInteger(static_cast<long long>(getRaw<quint64>(p.data())));
        return true;
    case Double: {
        const QByteArray text =
            QString::number(getRaw<double>(p.data()), 'g', QLocale::FloatingPointShortest)
                .toLatin1();
        return Decimal::tryParse(std::string_view(text.constData(), size_t(text.size())), out);
    }
    case Bool:
        out = Decimal::fromInteger(p[0] != 0);
        return true;
    default:
        return false;
    }
}

size_t RowStore::memoryBytes() const {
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
