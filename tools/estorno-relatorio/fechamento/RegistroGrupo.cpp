/*
 * Turns a group's figures into tab-separated text and back. The writer puts each figure before its
 * documents and closes with the counts of both; the reader goes through the lines once, attaches
 * documents to the latest figure and accepts the text if the closing counts agree. When documents
 * are not wanted as objects, the figures carry the whole text, from which documentosEmTexto later
 * cuts one kind's lines.
 */
#include "tools/estorno-relatorio/fechamento/RegistroGrupo.h"

#include "platform/app/Exceptions.h"

#include <QStringList>

using plat::report::Decimal;

// The format, one line each, fields separated by tabs (a tab or line break inside a field
// becomes a blank):
//   estorno-registro<TAB>2                          first line: format and version
//   G<TAB>kind<TAB>figure<TAB>rows<TAB>sha256<TAB>e111<TAB>notes
//   D<TAB>kind<TAB>id<TAB>number<TAB>kind<TAB>series<TAB>part<TAB>rows<TAB>sha256
//   fim<TAB><number of G lines><TAB><number of D lines>   last line: the record is whole
// D lines belong to the G line before them.

namespace {

// lerRegistro compares this line whole, so a change to the fields needs a new number here for
// older records to be refused.
constexpr const char* kCabecalho = "estorno-registro\t2";

QByteArray linha(QStringList campos) {
    // A separator left inside a field would change the field count, by which lerRegistro tells a
    // valid line.
    for (QString& c : campos)
        c.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return campos.join(u'\t').toUtf8() + '\n';
}

} // namespace

QByteArray escreverRegistro(const std::vector<Figura>& figuras) {
    QByteArray texto = QByteArray(kCabecalho) + '\n';
    qint64 documentos = 0;
    for (const Figura& f : figuras) {
        texto += linha({QStringLiteral("G"), f.tipo, f.valor.toString(), QString::number(f.linhas),
                        QString::fromLatin1(f.sha256), f.e111, f.observacao});
        for (const auto& [chave, d] : f.documentos) {
            texto += linha({QStringLiteral("D"), f.tipo, QString::fromUtf8(d.id),
                            QString::fromUtf8(d.documento), QString::fromUtf8(d.especie),
                            QString::fromUtf8(d.serie), d.parte.toString(),
                            QString::number(d.linhas), QString::fromLatin1(d.sha256)});
            ++documentos;
        }
    }
    // Two figures with three documents and one document end in "fim", 2 and 4.
    texto += linha(
        {QStringLiteral("fim"), QString::number(figuras.size()), QString::number(documentos)});
    return texto;
}

std::vector<Figura> lerRegistro(const QByteArray& texto, const QString& deQuem,
                                bool comDocumentos) {
    const auto invalido = [&](const QString& porque) {
        return plat::Exception(
            QStringLiteral("O registro do grupo %1 não pôde ser lido: %2.").arg(deQuem, porque));
    };
    QList<QByteArray> linhas = texto.split('\n');
    // The LF after the last line makes split return an empty last piece. One is removed; a further
    // empty line is refused below as unexpected.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    if (linhas.isEmpty() || linhas.first() != kCabecalho)
        throw invalido(QStringLiteral("não é um registro desta versão da ferramenta"));
    std::vector<Figura> figuras;
    qint64 documentos = 0;
    bool fim = false;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QList<QByteArray> c = linhas[i].split('\t');
        if (fim)
            throw invalido(QStringLiteral("há linhas depois do fim"));
        if (c.value(0) == "G" && c.size() == 7) {
            Figura f;
            f.tipo = QString::fromUtf8(c[1]);
            f.valor = Decimal::parse(QString::fromLatin1(c[2]));
            f.linhas = c[3].toLongLong();
            f.sha256 = c[4];
            f.e111 = QString::fromUtf8(c[5]);
            f.observacao = QString::fromUtf8(c[6]);
            figuras.push_back(f);
        } else if (c.value(0) == "D" && c.size() == 9 && !figuras.empty()) {
            // Documents are counted even when they are not kept, so the check against the last
            // line works in both modes.
            if (comDocumentos) {
                Documento d{c[2],
                            c[3],
                            c[4],
                            c[5],
                            Decimal::parse(QString::fromLatin1(c[6])),
                            c[7].toLongLong(),
                            c[8]};
                figuras.back().documentos.emplace(d.chave(), d);
            }
            ++documentos;
        } else if (c.value(0) == "fim" && c.size() == 3) {
            if (c[1].toLongLong() != qint64(figuras.size()) || c[2].toLongLong() != documentos)
                throw invalido(QStringLiteral("as contagens do fim não conferem"));
            fim = true;
        } else {
            throw invalido(QStringLiteral("linha %1 inesperada").arg(i + 1));
        }
    }
    // A text cut exactly between two lines passes all the checks above; the missing last line is
    // what gives it away.
    if (!fim)
        throw invalido(QStringLiteral("está incompleto"));
    // Each figure gets the text of all kinds. QByteArray shares its data, so the assignments do
    // not copy the bytes.
    if (!comDocumentos)
        for (Figura& f : figuras)
            f.registro = texto;
    return figuras;
}

QByteArray documentosEmTexto(const QByteArray& registro, const QString& tipo) {
    // The tab after the kind keeps a kind from matching a longer one that begins with the same
    // letters.
    const QByteArray prefixo = "D\t" + tipo.toUtf8() + '\t';
    QByteArray texto;
    qsizetype inicio = 0;
    while (inicio < registro.size()) {
        qsizetype fim = registro.indexOf('\n', inicio);
        if (fim < 0)
            fim = registro.size();
        // The view avoids copying each line of a large record. For "credito", a line D, credito,
        // 17, 900 and so on is added as 17, 900 and so on.
        const QByteArrayView linha = QByteArrayView(registro).sliced(inicio, fim - inicio);
        if (linha.startsWith(prefixo)) {
            texto += linha.sliced(prefixo.size());
            texto += '\n';
        }
        inicio = fim + 1;
    }
    return texto;
}
