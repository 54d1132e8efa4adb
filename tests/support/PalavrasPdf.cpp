/*
 * Turns a PDF into pages of positioned words and runs the layout checks on them. paginasPdf has
 * pdftotext write an XHTML file of word boxes into a temporary folder and picks pages and words
 * out of it with regular expressions. Both checks start from that list and return readable
 * descriptions instead of failing the test themselves, so the caller decides what an entry means.
 */
#include "tests/support/PalavrasPdf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Boxes touching within this (points) do not overlap: pdftotext rounds its coordinates.
constexpr double kFolga = 0.05;

QString descricao(const PalavraPdf& p) {
    return QStringLiteral("\"%1\" [x %2-%3, y %4-%5]")
        .arg(p.texto)
        .arg(p.caixa.left(), 0, 'f', 1)
        .arg(p.caixa.right(), 0, 'f', 1)
        .arg(p.caixa.top(), 0, 'f', 1)
        .arg(p.caixa.bottom(), 0, 'f', 1);
}

QString semEntidades(QString texto) {
    texto.replace(QLatin1String("&lt;"), QLatin1String("<"));
    texto.replace(QLatin1String("&gt;"), QLatin1String(">"));
    texto.replace(QLatin1String("&quot;"), QLatin1String("\""));
    texto.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // The ampersand comes last: decoded first, the escaped text "&amp;lt;" would become "&lt;" and
    // then "<", where the PDF's own text is "&lt;".
    texto.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return texto;
}

} // namespace

std::vector<PaginaPdf> paginasPdf(const QString& pdf) {
    QTemporaryDir pasta;
    const QString html = pasta.filePath(QStringLiteral("palavras.html"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, html});
    const bool terminou = p.waitForFinished(300000);
    EXPECT_TRUE(terminou && p.exitCode() == 0) << "pdftotext -bbox " << pdf.toStdString() << ": "
                                               << p.readAllStandardError().toStdString();
    // A failed run has been recorded by the EXPECT above without ending the function, so the file
    // may be absent here and an empty list is returned.
    QFile arquivo(html);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "pdftotext wrote no " << html.toStdString();
        return {};
    }
    const QString texto = QString::fromUtf8(arquivo.readAll());
    static const QRegularExpression pagina(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression palavra(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PaginaPdf> paginas;
    qsizetype desde = 0;
    for (;;) {
        const QRegularExpressionMatch m = pagina.match(texto, desde);
        if (!m.hasMatch())
            break;
        // A page's words run from the end of its tag to the start of the next page's tag, or to
        // the end of the text for the last page.
        const QRegularExpressionMatch seguinte = pagina.match(texto, m.capturedEnd());
        const qsizetype fim = seguinte.hasMatch() ? seguinte.capturedStart() : texto.size();
        PaginaPdf pg{m.captured(1).toDouble(), m.captured(2).toDouble(), {}};
        const QString corpo = texto.mid(m.capturedEnd(), fim - m.capturedEnd());
        for (auto it = palavra.globalMatch(corpo); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            const double x0 = w.captured(1).toDouble();
            const double y0 = w.captured(2).toDouble();
            // The page is not in the list yet, so its number is the current size plus one: 1 while
            // the list is empty.
            pg.palavras.push_back({int(paginas.size()) + 1, semEntidades(w.captured(5)),
                                   QRectF(QPointF(x0, y0), QPointF(w.captured(3).toDouble(),
                                                                   w.captured(4).toDouble()))});
        }
        paginas.push_back(std::move(pg));
        desde = fim;
    }
    return paginas;
}

std::vector<QString> palavrasSobrepostas(const QString& pdf) {
    std::vector<QString> pares;
    for (PaginaPdf& pg : paginasPdf(pdf)) {
        std::vector<PalavraPdf>& ws = pg.palavras;
        std::sort(ws.begin(), ws.end(), [](const PalavraPdf& a, const PalavraPdf& b) {
            return a.caixa.left() < b.caixa.left();
        });
        // Sweep from the left: a word can only overlap those that start before it ends.
        for (size_t i = 0; i < ws.size(); ++i) {
            for (size_t j = i + 1; j < ws.size(); ++j) {
                // The words are sorted by left edge, so once one starts at or past this word's
                // right edge the later ones do too, and the inner loop can stop.
                if (ws[j].caixa.left() >= ws[i].caixa.right() - kFolga)
                    break;
                // Height shared by the two boxes, negative when there is a gap: y 80-89 and 88-97
                // share 1 point and are reported, while 80-89 and 90-99 give -1.
                const double altura = std::min(ws[i].caixa.bottom(), ws[j].caixa.bottom()) -
                                      std::max(ws[i].caixa.top(), ws[j].caixa.top());
                if (altura > kFolga)
                    pares.push_back(QStringLiteral("página %1: %2 sobre %3")
                                        .arg(ws[i].pagina)
                                        .arg(descricao(ws[j]), descricao(ws[i])));
            }
        }
    }
    return pares;
}

std::vector<QString> palavrasForaDaArea(const QString& pdf, double margem) {
    std::vector<QString> fora;
    for (const PaginaPdf& pg : paginasPdf(pdf)) {
        // For a 595 x 842 page and a margin of 18, the area spans x 18-577 and y 18-824; a word
        // ending at 577.03 still passes thanks to kFolga.
        const QRectF area(margem, margem, pg.largura - 2 * margem, pg.altura - 2 * margem);
        for (const PalavraPdf& w : pg.palavras)
            if (!area.adjusted(-kFolga, -kFolga, kFolga, kFolga).contains(w.caixa))
                fora.push_back(QStringLiteral("página %1: %2").arg(w.pagina).arg(descricao(w)));
    }
    return fora;
}
