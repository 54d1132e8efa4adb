/*
 * Streams a query to a device as CSV in one pass: first the header from the field names, then each
 * row as it is read, so memory does not grow with the rows here. Lines end in CRLF, and text and
 * column names pass through the same quoting.
 */
#include "host/app/CsvWriter.h"

#include "platform/db/Query.h"

#include <QDateTime>
#include <QStringList>

namespace {

// Quotes only where needed: a,b becomes "a,b", and a quote inside is doubled, so a"b becomes
// "a""b".
QString campo(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString valor(const QVariant& v, QMetaType type)
{
    // A null becomes an empty field, the same as an empty text.
    if (v.isNull())
        return {};
    switch (type.id()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // exact decimal text as the server sent it (no float on the way)
        return v.toString();
    default:
        return campo(v.toString());
    }
}

} // namespace

int escreverCsv(plat::db::Query& query, QIODevice& out)
{
    const int n = query.fieldCount();
    QStringList header;
    for (int c = 0; c < n; ++c)
        header << campo(query.field(c).name());
    out.write(header.join(QLatin1Char(',')).toUtf8() + "\r\n");
    int rows = 0;
    for (query.first(); !query.eof(); query.next(), ++rows) {
        QStringList line;
        for (int c = 0; c < n; ++c)
            line << valor(query.field(c).value(), query.fieldType(c));
        out.write(line.join(QLatin1Char(',')).toUtf8() + "\r\n");
    }
    return rows;
}
