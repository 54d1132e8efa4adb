/*
 * Builds a MontadorEfd from the demo database with three queries: participants and then products
 * go into bloco0, documents with their item lines into blocoC. The queries share one FROM/WHERE
 * text, so participants and products are those of the chosen documents. PostgreSQL formats the
 * records and returns them as one newline-joined text, which is cut into lines here. The header
 * fields and totals are set last, from the arguments and constants.
 */
#pragma once
// The EFD file of a CNPJ group's month of the demo data as the ERP would write it: a C100
// (with its C170) for every incoming document the group entered in the month (those that
// ondeDocumentos keeps), its participants and items, and a balance due.
#include "tests/efd/MontadorEfd.h"
#include "tests/support/PgTestDatabase.h"

#include <QString>

inline MontadorEfd efdDoDemo(const PgTestDatabase& pg, const QString& cnpj, QDate inicio,
                             const QString& ondeDocumentos = QStringLiteral("TRUE")) {
    MontadorEfd m;
    // The range is half-open: for inicio 2026-05-01 it takes entries from that day up to, but not
    // including, 2026-06-01. A caller's ondeDocumentos has to use the aliases n and e set here.
    const QString notas =
        QStringLiteral("FROM brexo_fis.nota_fiscal_entrada n JOIN brexo_fis.empresa e USING "
                       "(codigo_empresa) WHERE TRIM(e.cgc) = '%1' AND n.data_entrada >= '%2' AND "
                       "n.data_entrada < '%3' AND (%4)")
            .arg(cnpj, inicio.toString(Qt::ISODate), inicio.addMonths(1).toString(Qt::ISODate),
                 ondeDocumentos);
    // string_agg over no rows gives NULL, which ends up as no lines; the blank test also drops the
    // empty line left by a document without items.
    const auto linhas = [&](const QString& sql) {
        std::vector<QByteArray> l;
        for (const QByteArray& x : pg.scalarAdmin(sql).toString().toLatin1().split('\n'))
            if (!x.isEmpty())
                l.push_back(x);
        return l;
    };
    // The same expression fills 0150 and C100, which keeps the two codes equal; a NULL CNPJ
    // becomes plain 'F'.
    const QString participante =
        QStringLiteral("'F' || regexp_replace(COALESCE(n.cnpj_emitente, ''), '\\D', '', 'g')");
    m.bloco0 = linhas(QStringLiteral("SELECT string_agg(DISTINCT format('|0150|%s|Fornecedor|"
                                     "1058|||||3550308||||||', %1), E'\\n') %2")
                          .arg(participante, notas));
    for (const QByteArray& item :
         linhas(QStringLiteral("SELECT string_agg(DISTINCT format('|0200|%s|Item|||||||||||', "
                               "i.codigo_produto), "
                               "E'\\n') FROM brexo_fis.item_nota_fiscal_entrada i WHERE "
                               "i.id_nota_fiscal IN (SELECT n.id_nota_fiscal %1)")
                    .arg(notas)))
        m.bloco0.push_back(item);
    m.blocoC = linhas(
        QStringLiteral(
            "SELECT string_agg(format('|C100|0|1|%s|55|00|%s|%s||%s|%s|1,00|0|0|0|1,00|0|0|0|"
            "0|0|0|0|0|0|0|0|0|0|', %1, n.serie, n.documento, "
            "to_char(n.data_emissao, 'DDMMYYYY'), to_char(n.data_entrada, 'DDMMYYYY')) "
            "|| E'\\n' || COALESCE((SELECT string_agg(format('|C170|%s|%s|x|1|UN|1,00|0|0|000|"
            "1102|1|1,00|18,00|0,18|0|0|0|0||0|0|0|0|0|0|0|0|0|0|0|0|0||', i.sequencial_item, "
            "i.codigo_produto), E'\\n' ORDER BY i.sequencial_item) FROM "
            "brexo_fis.item_nota_fiscal_entrada i WHERE i.id_nota_fiscal = n.id_nota_fiscal), "
            "''), E'\\n' ORDER BY n.id_nota_fiscal) %2")
            .arg(participante, notas));
    QByteArray digitos;
    for (const QChar c : cnpj)
        if (c.isDigit())
            digitos += char(c.unicode());
    m.cnpj = digitos;
    m.inicio = inicio;
    // 2026-05-01 plus a month is 2026-06-01, less a day 2026-05-31, whatever the month's length.
    m.fim = inicio.addMonths(1).addDays(-1);
    m.debitos = 50000000;
    m.creditos = 1000000;
    return m;
}
