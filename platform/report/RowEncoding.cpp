/*
 * Turns one value into a tagged run of bytes and back. The row store tries appendShortAscii first
 * and falls back on appendEntry; to read, it measures an entry with entryLength, parts it with
 * splitEntry and passes tag and payload to decode or decodeDecimal. Both writers must give the
 * same text the same bytes, because the store compares and shares values by their entries. Numbers
 * are copied in the machine's own byte order.
 */
#include "platform/report/RowEncoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>

namespace plat::report::rowencoding {

namespace {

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

} // namespace

bool appendShortAscii(std::string& out, const QVariant& v) {
    if (v.metaType().id() != QMetaType::QString)
        return false;
    // Written in place: ASCII text shorter than 128 characters.
    const QString& text = *static_cast<const QString*>(v.constData());
    const qsizetype n = text.size();
    const QChar* chars = text.constData();
    bool ascii = n < 128;
    for (qsizetype i = 0; ascii && i < n; ++i)
        ascii = chars[i].unicode() < 0x80;
    if (!ascii)
        return false;
    // Below 128 the length fits a single varint byte, so the entry takes n + 2 bytes: "ABC"
    // becomes Text, 3, 'A', 'B', 'C', just as appendEntry would write it.
    const size_t at = out.size();
    out.resize(at + 2 + size_t(n));
    char* p = out.data() + at;
    p[0] = Text;
    p[1] = char(n);
    for (qsizetype i = 0; i < n; ++i)
        p[2 + i] = char(chars[i].unicode());
    return true;
}

void appendEntry(std::string& out, const QVariant& v, std::string& s) {
    s.clear();
    char tag = Other;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        tag = Text;
        putUtf8(s, *static_cast<const QString*>(v.constData()));
        break;
    // Signed widths are all widened to 64 bits, so an Int 5 and a LongLong 5 give equal entries;
    // an unsigned 5 has another tag and differs.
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
    // Day and time of day as the value shows them, 8 + 4 bytes; its zone is not stored. decode
    // expects the milliseconds at byte 8.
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
    // Types without a tag of their own are kept as text and come back from decode as a QString.
    default:
        putUtf8(s, v.toString());
    }
    out += tag;
    putVarint(out, uint32_t(s.size()));
    out += s;
}

// Starts after the tag and adds seven bits per length byte, lowest first: for a length of 300 the
// bytes AC 02 give 44 + (2 << 7), and the result is 3 + 300 = 303. Only the header has to be
// available, so the result can exceed `available` and the caller must compare.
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

// The payload's size follows from the end of e, not from the varint, so e must end exactly where
// the entry does.
std::pair<char, std::string_view> splitEntry(std::string_view e) {
    const char* p = e.data() + 1;
    while (static_cast<unsigned char>(*p) & 0x80)
        ++p;
    ++p;
    return {e[0], std::string_view(p, size_t(e.data() + e.size() - p))};
}

QVariant decode(char tag, std::string_view p) {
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

bool decodeDecimal(char tag, std::string_view p, Decimal& out) {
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
    // Goes through the shortest text that reads back as the same double, so 0.1 becomes the
    // decimal 0.1 and not its long binary expansion.
    case Double: {
        const QByteArray text =
            QString::number(getRaw<double>(p.data()), 'g', QLocale::FloatingPointShortest)
                .toLatin1();
        return Decimal::tryParse(std::string_view(text.constData(), size_t(text.size())), out);
    }
    case Bool:
        out = Decimal::fromInteger(p[0] != 0);
        return true;
    // Dates, times and byte arrays do not count as numbers; out keeps what it held.
    default:
        return false;
    }
}

} // namespace plat::report::rowencoding
