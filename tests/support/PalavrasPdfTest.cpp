// The page checks on small PDFs drawn here: words over each other, side by side, one above
// the other, and one in the margin.
#include "tests/support/PalavrasPdf.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A4 at 72 dpi, so that the painter's units are the PDF's points; text in Arial 8 pt.
QString desenhar(const QTemporaryDir& pasta, const std::function<void(QPainter&)>& desenho) {
    // The name is fixed, so a later call with the same folder replaces the earlier PDF; read one
    // before drawing the next.
    const QString arquivo = pasta.filePath(QStringLiteral("palavras.pdf"));
    QPdfWriter writer(arquivo);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the painter's origin is the paper's corner, so drawn coordinates compare
    // directly with the boxes read back.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter p(&writer);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPixelSize(8);
    p.setFont(fonte);
    desenho(p);
    // The second page holds one word well inside the margins, so it adds nothing to the counts and
    // shows that words are kept apart by page.
    writer.newPage();
    p.drawText(QPointF(100, 100), QStringLiteral("segunda"));
    // Ending the painter completes the PDF; it has to happen before the path is handed to a
    // reader.
    p.end();
    return arquivo;
}

TEST(PalavrasPdf, FindsWordsOverEachOtherAndWordsInTheMargin) {
    QTemporaryDir pasta;
    const struct {
        const char* caso;
        std::function<void(QPainter&)> desenho;
        size_t sobrepostas;
        size_t naMargem;
    } casos[] = {
        {"a date run into the next column",
         [](QPainter& p) {
             p.drawText(QPointF(100, 100), QStringLiteral("25/02/2024"));
             // At 8 points the date is about 40 wide and ends near x 140, so a word at 120 lands
             // on it, while the next case's 145 clears it.
             p.drawText(QPointF(120, 100), QStringLiteral("1"));
         },
         1, 0},
        {"two columns side by side",
         [](QPainter& p) {
             p.drawText(QPointF(100, 100), QStringLiteral("25/02/2024"));
             p.drawText(QPointF(145, 100), QStringLiteral("1"));
         },
         0, 0},
        {"two lines, one under the other",
         [](QPainter& p) {
             p.drawText(QPointF(100, 100), QStringLiteral("Biscoito"));
             p.drawText(QPointF(100, 110), QStringLiteral("Biscoito"));
         },
         0, 0},
        {"a line drawn over the one above",
         [](QPainter& p) {
             p.drawText(QPointF(100, 100), QStringLiteral("Biscoito"));
             // The baseline is 4 points lower with text 8 points high, so the boxes share height
             // as well as width.
             p.drawText(QPointF(104, 104), QStringLiteral("Bolacha"));
         },
         1, 0},
        {"a word past the right margin",
         [](QPainter& p) { p.drawText(QPointF(570, 100), QStringLiteral("999.999,99")); }, 0, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString pdf = desenhar(pasta, c.desenho);
        const std::vector<QString> sobre = palavrasSobrepostas(pdf);
        EXPECT_EQ(sobre.size(), c.sobrepostas);
        for (const QString& par : sobre)
            EXPECT_TRUE(par.startsWith(QStringLiteral("página 1: "))) << par.toStdString();
        // With a margin of 18 the limit on A4 is near x 577, which the amount starting at 570
        // crosses.
        EXPECT_EQ(palavrasForaDaArea(pdf, 18).size(), c.naMargem);
    }
    // An empty drawing still yields a first page without words, so "segunda" must be reported on
    // page 2.
    const std::vector<PaginaPdf> paginas = paginasPdf(desenhar(pasta, [](QPainter&) {}));
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_NEAR(paginas[1].largura, 595, 1);
    ASSERT_EQ(paginas[1].palavras.size(), 1u);
    EXPECT_EQ(paginas[1].palavras[0].texto, QStringLiteral("segunda"));
    EXPECT_EQ(paginas[1].palavras[0].pagina, 2);
}

} // namespace
