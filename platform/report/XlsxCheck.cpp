#include "platform/report/XlsxCheck.h"

#include "platform/app/Exceptions.h"

#include <QXmlStreamReader>
#include <cstring>
#include <zlib.h>

namespace plat::report {

namespace {

[[noreturn]] void incomplete(const QString& why) {
    throw Exception(QStringLiteral("a planilha gravada está incompleta (%1)").arg(why));
}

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

// Feeds a part's text to an XML reader piece by piece, so a large sheet is never whole in
// memory; counts the rows of a sheet.
class PartReader {
public:
    explicit PartReader(bool countRows) : m_countRows(countRows) {}
    void add(const char* data, qsizetype size) {
        m_xml.addData(QByteArray(data, size));
        read();
    }
    bool wellFormed() {
        read();
        return !m_xml.hasError() && m_ended;
    }
    qint64 rows() const { return m_rows; }

private:
    void read() {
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

void XlsxCheck::verify(QByteArrayView package, const QByteArray& sheetPath, qint64 sheetRows) {
    // The end of the central directory: its record is the last thing in the file.
    qsizetype end = -1;
    for (qsizetype at = package.size() - 22; at >= 0 && at >= package.size() - 22 - 65535; --at)
        if (le32(package, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        incomplete(QStringLiteral("sem o índice do pacote"));
    const int entries = le16(package, end + 10);
    qsizetype at = le32(package, end + 16);
    bool sheetSeen = false;
    for (int e = 0; e < entries; ++e) {
        if (le32(package, at) != 0x02014b50)
            incomplete(QStringLiteral("índice do pacote danificado"));
        const int method = le16(package, at + 10);
        const quint32 crc = le32(package, at + 16);
        const quint32 packed = le32(package, at + 20);
        const quint32 size = le32(package, at + 24);
        const int nameLength = le16(package, at + 28);
        const qsizetype local = le32(package, at + 42);
        const QByteArray name = package.sliced(at + 46, nameLength).toByteArray();
        at += 46 + nameLength + le16(package, at + 30) + le16(package, at + 32);

        if (le32(package, local) != 0x04034b50)
            incomplete(QStringLiteral("parte %1 danificada").arg(QString::fromUtf8(name)));
        const qsizetype start = local + 30 + le16(package, local + 26) + le16(package, local + 28);
        if (start + qsizetype(packed) > package.size())
            incomplete(QStringLiteral("parte %1 cortada").arg(QString::fromUtf8(name)));
        const bool xml = name.endsWith(".xml") || name.endsWith(".rels");
        const bool sheet = name == sheetPath;
        sheetSeen = sheetSeen || sheet;
        PartReader reader(sheet);

        uLong sum = crc32(0, nullptr, 0);
        qint64 inflated = 0;
        const auto take = [&](const char* data, qsizetype n) {
            sum = crc32(sum, reinterpret_cast<const Bytef*>(data), uInt(n));
            inflated += n;
            if (xml)
                reader.add(data, n);
        };
        if (method == 0) {
            take(package.data() + start, packed);
        } else if (method == 8) {
            z_stream z = {};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                incomplete(QStringLiteral("sem memória"));
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(package.data() + start));
            z.avail_in = packed;
            char out[1 << 16];
            int status = Z_OK;
            while (status == Z_OK) {
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = sizeof out;
                status = inflate(&z, Z_NO_FLUSH);
                if (status == Z_OK || status == Z_STREAM_END)
                    take(out, qsizetype(sizeof out - z.avail_out));
                if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)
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
        if (sheet && reader.rows() != sheetRows)
            incomplete(QStringLiteral("%1 de %2 linhas").arg(reader.rows()).arg(sheetRows));
    }
    if (!sheetSeen)
        incomplete(QStringLiteral("sem a folha de dados"));
}

} // namespace plat::report
