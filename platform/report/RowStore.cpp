#include "platform/report/RowStore.h"

#include "platform/app/Exceptions.h"

#include <QDateTime>
#include <QLocale>
#include <cstring>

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

// Frequent values of a column (codes, names, months): an open-addressing table of entry
// offsets. It stops collecting at DictionaryLimit values, and stops looking when it rarely
// finds anything (amounts, descriptions), so that it costs nothing where it does not pay.
class Dictionary {
public:
    // The offset of an equal entry already stored, or NullCell.
    template <class EntryAt> uint32_t find(std::string_view value, uint64_t hash, EntryAt entryAt) {
        if (m_off || m_slots.empty())
            return NullCell;
        ++m_lookups;
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const uint64_t slot = m_slots[i];
            if (slot == 0)
                break;
            if (uint32_t(slot >> 32) == uint32_t(hash) && entryAt(uint32_t(slot) - 1) == value) {
                ++m_hits;
                return uint32_t(slot) - 1;
            }
        }
        if (m_lookups == 4096 && m_hits < m_lookups / 4)
            m_off = true;
        return NullCell;
    }

    void insert(uint32_t offset, uint64_t hash) {
        if (m_off || m_count >= DictionaryLimit)
            return;
        if (m_slots.empty())
            m_slots.assign(64, 0);
        if ((m_count + 1) * 2 > m_slots.size()) {
            std::vector<uint64_t> old(m_slots.size() * 2, 0);
            old.swap(m_slots);
            for (uint64_t slot : old)
                if (slot != 0)
                    place(slot);
        }
        place((uint64_t(uint32_t(hash)) << 32) | (uint64_t(offset) + 1));
        ++m_count;
    }

    bool off() const { return m_off; }
    size_t bytes() const { return m_slots.capacity() * sizeof(uint64_t); }

private:
    void place(uint64_t slot) {
        size_t i = (slot >> 32) & (m_slots.size() - 1);
        while (m_slots[i] != 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = slot;
    }

    std::vector<uint64_t> m_slots;
    size_t m_count = 0;
    uint32_t m_lookups = 0;
    uint32_t m_hits = 0;
    bool m_off = false;
};

} // namespace

struct RowStore::Column {
    std::vector<uint32_t> cells;
    std::string bytes;
    Dictionary dictionary;

    // The whole entry at offset (tag, length and payload).
    std::string_view entry(uint32_t offset) const {
        const char* p = bytes.data() + offset;
        uint32_t len = 0;
        int shift = 0;
        const char* q = p + 1;
        for (;;) {
            const auto b = static_cast<unsigned char>(*q++);
            len |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                break;
            shift += 7;
        }
        return std::string_view(p, size_t(q - p) + len);
    }
    // Tag and payload of the entry at offset.
    std::pair<char, std::string_view> payload(uint32_t offset) const {
        const std::string_view e = entry(offset);
        const char* p = e.data() + 1;
        while (static_cast<unsigned char>(*p) & 0x80)
            ++p;
        ++p;
        return {e[0], std::string_view(p, size_t(e.data() + e.size() - p))};
    }
};

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

void RowStore::reset(const QStringList& fieldNames, int rows) {
    m_names.clear();
    m_index.clear();
    m_columns.clear();
    m_rows = rows;
    for (const QString& n : fieldNames) {
        m_index.insert(n.toUpper(), int(m_names.size()));
        m_names << n.toUpper();
        m_columns.push_back(std::make_unique<Column>());
        m_columns.back()->cells.assign(size_t(rows), Unloaded);
    }
}

void RowStore::reserve(int rows) {
    for (auto& c : m_columns)
        c->cells.reserve(size_t(rows));
}

bool RowStore::isLoaded(int row, int column) const {
    return m_columns[size_t(column)]->cells[size_t(row)] != Unloaded;
}

int RowStore::columnIndex(const QString& fieldName) const {
    return m_index.value(fieldName.toUpper(), -1);
}

void RowStore::append(const std::vector<QVariant>& values) {
    static const QVariant none;
    const int row = m_rows++;
    for (auto& c : m_columns)
        c->cells.push_back(Unloaded);
    for (size_t c = 0; c < m_columns.size(); ++c)
        set(row, int(c), c < values.size() ? values[c] : none);
}

void RowStore::set(int row, int column, const QVariant& v) {
    Column& col = *m_columns[size_t(column)];
    if (v.isNull()) {
        col.cells[size_t(row)] = NullCell;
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
            const size_t offset = col.bytes.size();
            col.bytes.resize(offset + 2 + size_t(n));
            char* p = col.bytes.data() + offset;
            p[0] = Text;
            p[1] = char(n);
            for (qsizetype i = 0; i < n; ++i)
                p[2 + i] = char(chars[i].unicode());
            col.cells[size_t(row)] = keep(col, column, row, offset);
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
    const size_t offset = col.bytes.size();
    col.bytes += tag;
    putVarint(col.bytes, uint32_t(s.size()));
    col.bytes += s;
    col.cells[size_t(row)] = keep(col, column, row, offset);
}

// The entry just written at offset, or an equal one already stored (whose bytes it shares).
uint32_t RowStore::keep(Column& col, int column, int row, size_t offset) {
    if (col.bytes.size() >= Unloaded)
        throw Exception(QStringLiteral("Dados demais para o relatório na coluna %1.")
                            .arg(m_names[qsizetype(column)]));
    const uint32_t fresh = uint32_t(offset);
    const std::string_view value = col.entry(fresh);
    // Equal to the row above (repeated document fields).
    if (row > 0) {
        const uint32_t above = col.cells[size_t(row - 1)];
        if (above < Unloaded && col.entry(above) == value) {
            col.bytes.resize(offset);
            return above;
        }
    }
    if (!col.dictionary.off()) {
        const uint64_t hash = hashBytes(value);
        const uint32_t known =
            col.dictionary.find(value, hash, [&](uint32_t o) { return col.entry(o); });
        if (known != NullCell) {
            col.bytes.resize(offset);
            return known;
        }
        col.dictionary.insert(fresh, hash);
    }
    return fresh;
}

bool RowStore::isNull(int row, int column) const {
    return m_columns[size_t(column)]->cells[size_t(row)] == NullCell;
}

bool RowStore::sameValue(int rowA, int rowB, int column) const {
    const Column& col = *m_columns[size_t(column)];
    const uint32_t a = col.cells[size_t(rowA)], b = col.cells[size_t(rowB)];
    if (a == b)
        return true;
    if (a >= Unloaded || b >= Unloaded)
        return false;
    return col.entry(a) == col.entry(b);
}

QVariant RowStore::value(int row, int column) const {
    const Column& col = *m_columns[size_t(column)];
    const uint32_t cell = col.cells[size_t(row)];
    if (cell >= Unloaded)
        return QVariant();
    const auto [tag, p] = col.payload(cell);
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
    const Column& col = *m_columns[size_t(column)];
    const uint32_t cell = col.cells[size_t(row)];
    if (cell == NullCell) {
        out = Decimal();
        return true;
    }
    if (cell == Unloaded)
        return false;
    const auto [tag, p] = col.payload(cell);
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
    size_t total = 0;
    for (const auto& c : m_columns)
        total +=
            c->cells.capacity() * sizeof(uint32_t) + c->bytes.capacity() + c->dictionary.bytes();
    return total;
}

} // namespace plat::report
