#include "tools/estorno-relatorio/fechamento/LinhasCanonicas.h"

#include "platform/db/Query.h"
#include "reports/estorno/RelatoriosEstorno.h"

using plat::report::Decimal;

namespace {

QByteArray limpo(const char* texto, int tamanho) {
    QByteArray t(texto, tamanho);
    t.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return t;
}

} // namespace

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
    const auto campo = [&](int c) {
        const char* texto = nullptr;
        int tamanho = 0;
        return c >= 0 && q.rawValue(c, texto, tamanho) ? limpo(texto, tamanho) : QByteArray();
    };
    Documento chave{campo(m_id), campo(m_documento), campo(m_especie), campo(m_serie), {}, 0, {}};
    Aberto& d = m_documentos[chave.chave()];
    if (!d.iniciado) {
        d.documento = chave;
        d.iniciado = true;
    }
    const QByteArray parte = campo(m_parte);
    if (!parte.isEmpty())
        d.documento.parte += Decimal::parse(QString::fromLatin1(parte));
    ++d.documento.linhas;
    d.hash.addData(m_linhaDocumento);
}

std::map<QByteArray, Documento> LinhasCanonicas::documentos() const {
    std::map<QByteArray, Documento> feitos;
    for (const auto& [chave, aberto] : m_documentos) {
        Documento d = aberto.documento;
        d.sha256 = Sha256Compacto(aberto.hash).result().toHex();
        feitos.emplace(chave, d);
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
    m_id = int(nomes.indexOf(QStringLiteral("ID_NOTA_FISCAL")));
    m_documento = int(nomes.indexOf(QStringLiteral("DOCUMENTO")));
    m_especie = int(nomes.indexOf(QStringLiteral("ESPECIE")));
    m_serie = int(nomes.indexOf(QStringLiteral("SERIE")));
    m_parte = int(nomes.indexOf(QString::fromLatin1(m_relatorio.colunaDoValor)));
}
