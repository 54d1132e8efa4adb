/*
 * Walks a zip package from its end record through its central directory to each part, and throws
 * at the first thing that does not fit. Offsets and sizes come from the package itself, so they go
 * through bounds-checked readers before use. Each part is unpacked through two 64 KB buffers into
 * one step that updates the checksum, the byte count and, for XML, a streaming parser that can
 * count rows. Listed sheets are ticked off along the way, and one never met is an error at the
 * end.
 */
#include "platform/report/XlsxCheck.h"

#include "platform/app/Exceptions.h"

#include <QByteArrayView>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace plat::report {

namespace {

// The reason is a clause in lower case, because XlsxWriter::write puts it after the file's name
// and a colon.
[[noreturn]] void incomplete(const QString& why) {
    throw Exception(QStringLiteral("a planilha gravada está incompleta (%1)").arg(why));
}

// Builds the number byte by byte, lowest first, so neither the host's byte order nor alignment
// matters: 50 4b 05 06 gives 0x06054b50. Bytes are read as unsigned, since a signed one from 0x80
// up would spill ones into the higher bits.
quint32 le32(QByteArrayView data, qsizetype at) {
    if (at < 0 || at + 4 > data.size())
        incomplete(QStringLiteral("índice do pacote fora do arquivo"));
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(QByteArrayView data, qsizetype at) {
    if (at < 0 || at + 2 > data.size())
        incomplete(QStringLiteral("índice do pacote fora do arquivo"));
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return quint16(p[0] | p[1] << 8);
}

// The package's file, read at given places; a read past its end means a cut package.
class PackageReader {
public:
    explicit PackageReader(int fd) : m_fd(fd) {
        struct stat st = {};
        if (::fstat(fd, &st) != 0)
            incomplete(QString::fromLocal8Bit(std::strerror(errno)));
        // Measured once: the bounds checks in read() and verify() use this figure.
        m_size = st.st_size;
    }
    qint64 size() const { return m_size; }
    // Exactly n bytes from `at` into `to`.
    void read(qint64 at, char* to, qint64 n) const {
        if (at < 0 || n < 0 || at + n > m_size)
            incomplete(QStringLiteral("índice do pacote fora do arquivo"));
        while (n > 0) {
            // pread may return fewer bytes than asked, so the loop goes on until n reaches zero. A
            // signal that interrupts it just repeats the call.
            const ssize_t got = ::pread(m_fd, to, size_t(n), off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                incomplete(QString::fromLocal8Bit(std::strerror(errno)));
            // The range fitted the size taken at construction, so a zero here means the file has
            // shrunk since then.
            if (got == 0)
                incomplete(QStringLiteral("arquivo mais curto que o índice do pacote"));
            to += got;
            at += got;
            n -= got;
        }
    }
    QByteArray read(qint64 at, qint64 n) const {
        QByteArray bytes(qsizetype(n), Qt::Uninitialized);
        read(at, bytes.data(), n);
        return bytes;
    }

private:
    // Borrowed from the caller and not closed here.
    int m_fd;
    qint64 m_size = 0;
};

// Feeds a part's text to an XML reader piece by piece, so a large sheet is never whole in
// memory; counts the rows of a sheet.
class PartReader {
public:
    explicit PartReader(bool countRows) : m_countRows(countRows) {}
    void add(const char* data, qsizetype size) {
        // The bytes are copied because the caller refills the same buffer for the next piece.
        m_xml.addData(QByteArray(data, size));
        read();
    }
    bool wellFormed() {
        // A part with no bytes never reaches add(), so this read is what makes the parser notice
        // that there is no document.
        read();
        return !m_xml.hasError() && m_ended;
    }
    qint64 rows() const { return m_rows; }

private:
    void read() {
        // Running out of text in mid-document stops the loop with a premature-end error, which the
        // parser recovers from when add() brings more. If nothing more comes, the error stays and
        // wellFormed() returns false.
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement && m_countRows &&
                m_xml.name() == QLatin1String("row"))
                ++m_rows;
            if (token == QXmlStreamReader::EndDocument)
                m_ended = true;
        }
    }
    QXmlStreamReader m_xml;
    bool m_countRows;
    bool m_ended = false;
    qint64 m_rows = 0;
};

} // namespace

void XlsxCheck::verify(int fd, const SheetRows& sheetRows) {
    const PackageReader package(fd);
    // The end of the central directory: its record is the last thing in the file, after a
    // comment of at most 64 KB.
    const qint64 tailAt = std::max<qint64>(0, package.size() - 22 - 65535);
    const QByteArray tail = package.read(tailAt, package.size() - tailAt);
    qsizetype end = -1;
    // Searches backwards from the last place where the 22-byte record fits, so the match nearest
    // the end wins. A file under 22 bytes skips the loop and leaves end at -1.
    for (qsizetype at = tail.size() - 22; at >= 0; --at)
        if (le32(tail, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        incomplete(QStringLiteral("sem o índice do pacote"));
    const int entries = le16(tail, end + 10);
    // The directory itself is small: a few dozen bytes per part.
    const QByteArray directory = package.read(le32(tail, end + 16), le32(tail, end + 12));
    qsizetype at = 0;
    std::vector<bool> seen(sheetRows.size(), false);
    QByteArray in(1 << 16, Qt::Uninitialized);
    QByteArray out(1 << 16, Qt::Uninitialized);
    for (int e = 0; e < entries; ++e) {
        if (le32(directory, at) != 0x02014b50)
            incomplete(QStringLiteral("índice do pacote danificado"));
        const int method = le16(directory, at + 10);
        const quint32 crc = le32(directory, at + 16);
        const quint32 packed = le32(directory, at + 20);
        const quint32 size = le32(directory, at + 24);
        const int nameLength = le16(directory, at + 28);
        const qint64 local = le32(directory, at + 42);
        if (at + 46 + nameLength > directory.size())
            incomplete(QStringLiteral("índice do pacote danificado"));
        const QByteArray name = directory.sliced(at + 46, nameLength);
        // An entry is 46 fixed bytes plus name, extra field and comment. With a 15-byte name and
        // nothing else, the next one starts 61 bytes on.
        at += 46 + nameLength + le16(directory, at + 30) + le16(directory, at + 32);

        const QByteArray header = package.read(local, 30);
        if (le32(header, 0) != 0x04034b50)
            incomplete(QStringLiteral("parte %1 danificada").arg(QString::fromUtf8(name)));
        // The lengths are read again from the local header, whose extra field may differ from the
        // directory's. A header at 1000 with a 15-byte name and 20 extra bytes puts the data at
        // 1065.
        const qint64 start = local + 30 + le16(header, 26) + le16(header, 28);
        if (start + qint64(packed) > package.size())
            incomplete(QStringLiteral("parte %1 cortada").arg(QString::fromUtf8(name)));
        const bool xml = name.endsWith(".xml") || name.endsWith(".rels");
        qsizetype sheet = -1;
        for (size_t s = 0; s < sheetRows.size(); ++s)
            if (sheetRows[s].first == name)
                sheet = qsizetype(s);
        if (sheet >= 0)
            seen[size_t(sheet)] = true;
        PartReader reader(sheet >= 0);

        uLong sum = crc32(0, nullptr, 0);
        qint64 inflated = 0;
        const auto take = [&](const char* data, qsizetype n) {
            sum = crc32(sum, reinterpret_cast<const Bytef*>(data), uInt(n));
            inflated += n;
            if (xml)
                reader.add(data, n);
        };
        qint64 next = start;
        qint64 left = packed;
        // The next piece of the part's packed bytes into `in`; its length.
        const auto readIn = [&] {
            // A part of 150000 packed bytes comes in pieces of 65536, 65536 and 18928.
            const qint64 n = std::min<qint64>(left, in.size());
            package.read(next, in.data(), n);
            next += n;
            left -= n;
            return n;
        };
        if (method == 0) {
            while (left > 0) {
                const qint64 n = readIn();
                take(in.constData(), qsizetype(n));
            }
        } else if (method == 8) {
            z_stream z = {};
            // Negative window bits select raw deflate: zip parts carry no zlib header or trailer.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                incomplete(QStringLiteral("sem memória"));
            int status = Z_OK;
            while (status == Z_OK) {
                // Refilled only once inflate has used up the last piece, as readIn() overwrites
                // the buffer from its start.
                if (z.avail_in == 0 && left > 0) {
                    z.avail_in = uInt(readIn());
                    z.next_in = reinterpret_cast<Bytef*>(in.data());
                }
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = uInt(out.size());
                status = inflate(&z, Z_NO_FLUSH);
                if (status == Z_OK || status == Z_STREAM_END)
                    take(out.constData(), qsizetype(out.size() - z.avail_out));
                // A full output buffer is excluded because inflate may still hold bytes to
                // deliver, so it gets another turn.
                if (status == Z_OK && z.avail_in == 0 && left == 0 && z.avail_out != 0)
                    status = Z_DATA_ERROR; // ran out of input before the end
            }
            inflateEnd(&z);
            if (status != Z_STREAM_END)
                incomplete(QStringLiteral("parte %1 danificada").arg(QString::fromUtf8(name)));
        } else {
            incomplete(
                QStringLiteral("parte %1 em formato desconhecido").arg(QString::fromUtf8(name)));
        }
        if (sum != crc || inflated != qint64(size))
            incomplete(QStringLiteral("parte %1 danificada").arg(QString::fromUtf8(name)));
        if (xml && !reader.wellFormed())
            incomplete(QStringLiteral("parte %1 cortada").arg(QString::fromUtf8(name)));
        // The name is filled in last, so a percent sign in it cannot be taken for a placeholder.
        if (sheet >= 0 && reader.rows() != sheetRows[size_t(sheet)].second)
            incomplete(QStringLiteral("%1 de %2 linhas em %3")
                           .arg(reader.rows())
                           .arg(sheetRows[size_t(sheet)].second)
                           .arg(QString::fromUtf8(name)));
    }
    // The loop above sees only parts the directory lists, so a sheet absent from it shows up only
    // here.
    for (size_t s = 0; s < sheetRows.size(); ++s)
        if (!seen[s])
            incomplete(QStringLiteral("sem a folha %1").arg(QString::fromUtf8(sheetRows[s].first)));
}

} // namespace plat::report
