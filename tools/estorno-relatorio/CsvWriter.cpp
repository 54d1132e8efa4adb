/*
 * Turns an open query into CSV, one cell at a time, in a memory block that goes to the device in
 * large pieces. escreverCsv takes the names and types once, then acrescentar copies the server's
 * bytes for each cell where their form already fits. Other cells take the slower way through valor
 * and campo, which convert and quote.
 */
#include "tools/estorno-relatorio/CsvWriter.h"

#include "platform/db/Query.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace {

QString campo(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString valor(const QVariant& v, QMetaType type) {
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

// The server's own text goes out as it came wherever it already has the CSV's form
// (numbers, ISO dates and times), so a row costs no conversions.
void acrescentar(QByteArray& linha, const plat::db::Query& query, int coluna, QMetaType tipo) {
    const char* texto = nullptr;
    int tamanho = 0;
    // A null adds nothing, so it comes out as an empty cell between its commas.
    if (!query.rawValue(coluna, texto, tamanho))
        return;
    const QByteArrayView bruto(texto, tamanho);
    switch (tipo.id()) {
    case QMetaType::QDateTime:
        // The length is tested first, so positions 4 and 10 exist. "2026-03-05 14:07:09.123" is
        // cut to its first 19 characters, "2026-03-05 14:07:09".
        if (tamanho >= 19 && texto[4] == '-' && texto[10] == ' ') {
            linha += bruto.first(19); // seconds and no fraction: yyyy-MM-dd HH:mm:ss
            return;
        }
        break;
    case QMetaType::QDate:
        if (tamanho == 10 && texto[4] == '-') {
            linha += bruto;
            return;
        }
        break;
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        linha += bruto;
        return;
    case QMetaType::QString:
        if (bruto.contains(',') || bruto.contains('"') || bruto.contains('\n') ||
            bruto.contains('\r')) {
            linha += '"';
            linha += bruto.toByteArray().replace('"', "\"\"");
            linha += '"';
        } else {
            linha += bruto;
        }
        return;
    default:
        break;
    }
    // Reached by dates in another form and by types with no case above.
    linha += valor(query.field(coluna).value(), tipo).toUtf8();
}

} // namespace

int escreverCsv(plat::db::Query& query, QIODevice& out,
                const std::function<void(int linhas)>& aCadaLinha) {
    const int n = query.fieldCount();
    QStringList header;
    std::vector<QMetaType> tipos;
    for (int c = 0; c < n; ++c) {
        header << campo(query.field(c).name());
        tipos.push_back(query.fieldType(c));
    }
    QByteArray bloco = header.join(QLatin1Char(',')).toUtf8() + "\r\n";
    constexpr qsizetype kBloco = 1 << 20;
    bloco.reserve(kBloco + 4096);
    int rows = 0;
    for (query.first(); !query.eof(); query.next(), ++rows) {
        for (int c = 0; c < n; ++c) {
            if (c > 0)
                bloco += ',';
            acrescentar(bloco, query, c, tipos[c]);
        }
        bloco += "\r\n";
        // Called before the block is written, so raising here leaves the rows still in memory out
        // of the device.
        if (aCadaLinha)
            aCadaLinha(rows + 1);
        // Tested after whole rows, so a block may pass 1 MiB by part of a row but never ends
        // inside one.
        if (bloco.size() >= kBloco) {
            out.write(bloco);
            bloco.clear();
        }
    }
    out.write(bloco);
    return rows;
}
