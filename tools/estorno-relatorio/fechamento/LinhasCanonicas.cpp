/*
 * Builds the fingerprints of an analytic report from rows given one at a time: one hash over all
 * lines, and for each document its own hash, line count and summed value. The first row fixes the
 * column positions, and taking the documents at the end closes their hashes. Values are joined as
 * raw text, so the order of columns and rows is part of the result.
 */
#include "tools/estorno-relatorio/fechamento/LinhasCanonicas.h"

#include "platform/db/Query.h"
#include "reports/estorno/RelatoriosEstorno.h"

using plat::report::Decimal;

void LinhasCanonicas::linha(const plat::db::Query& q) {
    if (m_colunas < 0)
        preparar(q);
    m_linha.clear();
    m_linhaDocumento.clear();
    for (int c = 0; c < m_colunas; ++c) {
        if (c > 0)
            m_linha += '\t';
        const qsizetype inicio = m_linha.size();
        const char* texto = nullptr;
        int tamanho = 0;
        // The \N mark keeps a column without a value distinct from an empty text.
        if (q.rawValue(c, texto, tamanho))
            m_linha.append(texto, tamanho);
        else
            m_linha += "\\N";
        if (m_doDocumento[size_t(c)]) {
            m_linhaDocumento += QByteArrayView(m_linha).sliced(inicio);
            m_linhaDocumento += '\t';
        }
    }
    m_linha += '\n';
    m_linhaDocumento += '\n';
    m_total.addData(m_linha);
    ++m_linhas;
    // The document's key as Documento::chave builds it: its fields with tabs and line breaks
    // made blanks, tab between them.
    m_chave.clear();
    // A missing column or value still leaves its empty place, so the key has exactly three tabs
    // and splits back into four fields. Id 15, document 200 and no series give "15", "200", the
    // species and an empty field.
    for (const int c : {m_id, m_documento, m_especie, m_serie}) {
        if (c != m_id)
            m_chave += '\t';
        const char* texto = nullptr;
        int tamanho = 0;
        if (c >= 0 && q.rawValue(c, texto, tamanho)) {
            const qsizetype inicio = m_chave.size();
            m_chave.append(texto, tamanho);
            for (qsizetype i = inicio; i < m_chave.size(); ++i)
                if (m_chave[i] == '\t' || m_chave[i] == '\n' || m_chave[i] == '\r')
                    m_chave[i] = ' ';
        }
    }
    // Consecutive lines of one document reuse the last entry without a search. Lines that come
    // apart still meet in the same entry, since try_emplace returns the existing one.
    if (m_ultimo == m_documentos.end() || m_ultimo->first != m_chave)
        m_ultimo = m_documentos.try_emplace(m_chave).first;
    Aberto& d = m_ultimo->second;
    const char* parte = nullptr;
    int tamanho = 0;
    if (m_parte >= 0 && q.rawValue(m_parte, parte, tamanho) && tamanho > 0)
        d.parte += Decimal::parse(QString::fromLatin1(parte, tamanho));
    ++d.linhas;
    d.hash.addData(m_linhaDocumento);
}

std::map<QByteArray, Documento> LinhasCanonicas::tomarDocumentos() {
    std::map<QByteArray, Documento> feitos;
    // The remembered entry is about to be removed, so the iterator is reset first.
    m_ultimo = m_documentos.end();
    while (!m_documentos.empty()) {
        // Each entry leaves the map before its result is stored, so the two full maps are never
        // held together. Keys come out in order, which makes the end the right hint.
        auto no = m_documentos.extract(m_documentos.begin());
        const QList<QByteArray> campos = no.key().split('\t');
        const Aberto& a = no.mapped();
        Documento d{campos.value(0),
                    campos.value(1),
                    campos.value(2),
                    campos.value(3),
                    a.parte,
                    a.linhas,
                    Sha256Compacto(a.hash).result().toHex()};
        feitos.emplace_hint(feitos.end(), std::move(no.key()), std::move(d));
    }
    return feitos;
}

void LinhasCanonicas::preparar(const plat::db::Query& q) {
    m_colunas = q.fieldCount();
    const QStringList nomes = q.fieldNames();
    // The month's figures repeat on every line (the columns a report's first rows leave for
    // the month's statement): a document's own fingerprint leaves them out, so that a change
    // names the documents that changed, not every one of the month.
    const QStringList doMes =
        QString::fromLatin1(m_relatorio.colunasTardias).split(u',', Qt::SkipEmptyParts);
    m_doDocumento.clear();
    for (const QString& nome : nomes)
        m_doDocumento.push_back(!doMes.contains(nome));
    // A name not found gives -1, which linha() tests before reading the column.
    m_id = int(nomes.indexOf(QStringLiteral("ID_NOTA_FISCAL")));
    m_documento = int(nomes.indexOf(QStringLiteral("DOCUMENTO")));
    m_especie = int(nomes.indexOf(QStringLiteral("ESPECIE")));
    m_serie = int(nomes.indexOf(QStringLiteral("SERIE")));
    m_parte = int(nomes.indexOf(QString::fromLatin1(m_relatorio.colunaDoValor)));
}
