// The single-value search dialogs driven offscreen against the server: styles, the search
// and its row count, title sorts, ROWID, focus and search-text rules, results.
#include "BancoPesquisa.h"
#include "ui/PesquisaGlobal.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <map>

namespace {

// Has no ORDER BY of its own, so a test that expects a certain row order must get it from the
// dialog's ordering or append one.
const QString kProdutos = QStringLiteral("SELECT codigo, descricao, preco FROM produto");

// Goes through the grid's model instead of the query, so it checks what the user sees: numbers
// come back as strings and row 4's null description as an empty one.
QStringList coluna(plat::dbwidgets::DBGrid* grade, int c) {
    QStringList textos;
    for (int r = 0; r < grade->rowCount(); ++r)
        textos << grade->model()->displayText(r, c);
    return textos;
}

// Keeps the combo's order, so a comparison with the result checks the position of the entries as
// well as their presence. Position matters because Open picks the default field and operator by
// number.
QStringList itens(QComboBox* combo) {
    QStringList textos;
    for (int i = 0; i < combo->count(); ++i)
        textos << combo->itemText(i);
    return textos;
}

// Sends a real mouse click to the header, 4 pixels in from the section's left edge and halfway
// down. The position comes from the header's layout, so a dialog that was never shown needs show()
// and hide() before its first click.
void clicaTitulo(plat::dbwidgets::DBGrid* grade, int c) {
    QHeaderView* h = grade->view()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(c) + 4, h->height() / 2));
}

} // namespace

// Adds nothing to the base fixture; it groups the TF_PesquisaGlobal5 tests under a suite name of
// their own.
class Pesquisa5 : public BancoPesquisa {};

// The callback has to be registered before Open, because Open does not return until the dialog
// closes. The checks inside the callback therefore run first, and the closing key at its end lets
// Open go on to its result.
TEST_F(Pesquisa5, SingleStyleShowsOnlyTheListAndEnterReturnsTheCurrentRow) {
    TF_PesquisaGlobal5 d;
    // With this attribute set, Qt could end the application when the dialog is the last visible
    // window to close.
    EXPECT_FALSE(d.testAttribute(Qt::WA_QuitOnClose));
    // Proves that the callback ran. Without it, a dialog that closed by itself would skip the
    // checks inside and they would count as passed.
    bool passou = false;
    quandoModal(&d, [&] {
        EXPECT_EQ(d.windowTitle(), "Pesquisa ");
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.B_Localiza->isVisible());
        EXPECT_TRUE(d.B_OK->isVisible());
        EXPECT_FALSE(d.Pesquisar1->isEnabled());
        EXPECT_EQ(d.focusWidget(), d.DBGrid1->view());
        // The statement is captured before F3, so an equal text afterwards shows that the disabled
        // menu item's shortcut started no search.
        const QStringList antes = d.Query->sql();
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_F3); // its menu item is disabled
        EXPECT_EQ(d.Query->sql(), antes);
        // Two steps down from row 0 reach recNo 2, the third row. Ordered by codigo that is code
        // 3, whose description, Porca, is what Open returns below.
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
        EXPECT_EQ(d.Query->recNo(), 2);
        passou = true;
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
    });
    // The first 2 picks the result column counting from 1, so descricao is returned. The ordering
    // column arrives with spaces around it and must still sort by codigo, or the third row would
    // not be sure to be Porca.
    const QVariant r = d.Open(kProdutos, 2, 1, 1, pgSingle, QStringLiteral(" codigo "));
    EXPECT_TRUE(passou);
    EXPECT_EQ(r.toString(), "Porca");
    // Open closes the query and empties the grid before it returns, so the result has to be taken
    // from the row before that.
    EXPECT_FALSE(d.Query->active());
    EXPECT_EQ(d.DBGrid1->rowCount(), 0);
    EXPECT_TRUE(erros.isEmpty());
}

TEST_F(Pesquisa5, OneRowFoundClosesWithOkTwoLeaveTheCursorOnTheFirst) {
    TF_PesquisaGlobal5 d;
    // Checking Identico first makes the second call a real change of state whichever button was
    // set at the start. The test needs the upper-case mode, since it types "parafuso" to find
    // "Parafuso".
    d.RadioIdentico->setChecked(true);
    d.RadioMaiuscula->setChecked(true);
    quandoModal(&d, [&] {
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_TRUE(d.B_Localiza->isVisible());
        EXPECT_TRUE(d.Pesquisar1->isEnabled());
        // The entries are the statement's column names in upper case, in the order of its select
        // list.
        EXPECT_EQ(itens(d.ComboBox1), (QStringList{"CODIGO", "DESCRICAO", "PRECO"}));
        EXPECT_EQ(itens(d.ComboBox2), (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                   "<=", ">", ">=", "<>"}));
        // Both defaults are positions counted from 1: Open gets 2 for the field, which is
        // DESCRICAO, and 3 for the operator, which is Contendo.
        EXPECT_EQ(d.ComboBox1->currentText(), "DESCRICAO");
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        // Moves the cursor away from the first row, so that finding it on row 0 after the search
        // proves that the search put it there.
        d.DBGrid1->setCurrentRow(3);
        QTest::keyClicks(d.Word_Search, "parafuso");
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_TRUE(d.emExibicaoModal());
        // The word is in codes 1 and 2. With two rows found the dialog cannot choose for the user,
        // so it stays open.
        EXPECT_EQ(d.DBGrid1->rowCount(), 2);
        EXPECT_EQ(d.DBGrid1->currentRow(), 0);
        EXPECT_EQ(d.Query->recNo(), 0);
        EXPECT_EQ(d.focusWidget(), d.Word_Search); // the silent end kept the focus here
        // The value is trimmed and compared in upper case, so it finds just "Parafuso de rosca". A
        // single row confirms by itself, which is why no OK click follows and Open returns code 2.
        d.Word_Search->setText(QStringLiteral("  Rosca "));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(d.Open(kProdutos, 1, 2, 3, pgWordSearch, "codigo").toString(), "2");
    EXPECT_TRUE(erros.isEmpty());

    // next use: the text stays, selected; Esc cancels
    quandoModal(&d, [&] {
        EXPECT_EQ(d.Word_Search->text(), "  Rosca ");
        EXPECT_EQ(d.Word_Search->selectedText(), "  Rosca ");
        // All five rows are back, including the one with a null description, so opening puts no
        // condition on the statement even though the search text was kept.
        EXPECT_EQ(d.DBGrid1->rowCount(), 5); // the earlier search is gone
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
    });
    EXPECT_TRUE(d.Open(kProdutos, 1, 2, 3, pgWordSearch, "").isNull());
}

// One dialog object goes through three uses in a row, which also shows that a cancelled Open
// leaves it fit for the next one.
TEST_F(Pesquisa5, CloseBoxAndCancelReturnNullEmptyResultToo) {
    TF_PesquisaGlobal5 d;
    // Closing the window has to count as a cancel, with the same null result as the Cancela
    // button.
    quandoModal(&d, [&] { d.close(); });
    EXPECT_TRUE(d.Open(kProdutos, 1, 2, 3, pgWordSearch, "").isNull());
    EXPECT_FALSE(d.isVisible());
    quandoModal(&d, [&] { d.B_Cancela->click(); });
    EXPECT_TRUE(d.Open(kProdutos, 1, 2, 3, pgWordSearch, "").isNull());
    // a search that finds nothing: OK returns the null of an empty result
    quandoModal(&d, [&] {
        d.Word_Search->setText("nada disso");
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_F3);
        // Finding no rows does not close the dialog; the automatic OK is for exactly one row.
        EXPECT_EQ(d.DBGrid1->rowCount(), 0);
        d.B_OK->click();
    });
    // A null result therefore means either a cancel or an OK on an empty grid, and a caller cannot
    // tell the two apart by the value.
    EXPECT_TRUE(d.Open(kProdutos, 1, 2, 3, pgWordSearch, "").isNull());
}

TEST_F(Pesquisa5, EmptySearchContendoKeepsEveryRowWithAValue) {
    TF_PesquisaGlobal5 d;
    quandoModal(&d, [&] {
        d.Word_Search->clear();
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        QTest::keyClick(d.Word_Search, Qt::Key_Return); // searches though the button is off
        // Contendo with an empty text gives the pattern %%, which matches any text but not a null,
        // so code 4 with its null description drops out.
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"1", "2", "3", "5"}));
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
        // The comparison operators bind an empty text as null, and a comparison with null is not
        // true for any row, unlike the %% pattern above.
        d.ComboBox2->setCurrentText("=");
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_F3); // an empty value equals nothing
        EXPECT_EQ(d.DBGrid1->rowCount(), 0);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape);
    });
    EXPECT_TRUE(d.Open(kProdutos, 1, 2, 3, pgWordSearch, "codigo").isNull());
}

TEST_F(Pesquisa5, TitleSortIsKeptBySearchesAndResetByANewOpen) {
    TF_PesquisaGlobal5 d;
    d.show(); // so the grid has its geometry before the first click
    d.hide();
    quandoModal(&d, [&] {
        // Code 4 comes last in this ordering, which is the one passed to Open.
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"5", "3", "1", "2", "4"})); // by preco
        clicaTitulo(d.DBGrid1, 1);
        // The ordering is the statement's last line, with the column name in double quotes, so a
        // new sort can replace that line without touching the rest.
        EXPECT_EQ(d.Query->sql().last(), "ORDER BY \"descricao\"");
        // PostgreSQL puts nulls last in an ascending sort, hence the empty text at the end.
        EXPECT_EQ(coluna(d.DBGrid1, 1), (QStringList{"Arruela lisa", "Parafuso de rosca",
                                                     "Parafuso sextavado", "Porca", ""}));
        clicaTitulo(d.DBGrid1, 1); // always ascending
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"5", "2", "1", "3", "4"}));
        d.Word_Search->setText("a");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        // The search drops code 4 for its null description and leaves the others in title order.
        // By preco they would read 5, 3, 1, 2.
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"5", "2", "1", "3"}));
        EXPECT_EQ(d.DBGrid1->currentRow(), 0);
        d.B_Cancela->click();
    });
    EXPECT_TRUE(d.Open(kProdutos, 1, 2, 3, pgWordSearch, "preco").isNull());
    // The same dialog is opened again with the same arguments, so the ordering by descricao chosen
    // with the title click must give way to the one passed in.
    quandoModal(&d, [&] {
        EXPECT_EQ(d.Query->sql().last(), "ORDER BY \"preco\"");
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"5", "3", "1", "2", "4"}));
        d.B_Cancela->click();
    });
    d.Open(kProdutos, 1, 2, 3, pgWordSearch, "preco");
    EXPECT_TRUE(erros.isEmpty());
}

TEST_F(Pesquisa5, RowidIsHiddenAndUnlistedHereShownAndListedInTheOtherDialog) {
    // PostgreSQL has no ROWID, so its ctid, the physical place of the row, is cast to text and
    // given the column name that the dialog treats specially.
    const QString sql =
        QStringLiteral("SELECT ctid::text AS \"ROWID\", codigo, descricao FROM produto");
    TF_PesquisaGlobal5 d5;
    quandoModal(&d5, [&] {
        EXPECT_FALSE(d5.DBGrid1->columnVisible(0));
        EXPECT_TRUE(d5.DBGrid1->columnVisible(1));
        // ROWID is missing from the list, so a position in the combo is one less than the position
        // in the statement. The default field still counts in the full list.
        EXPECT_EQ(itens(d5.ComboBox1), (QStringList{"CODIGO", "DESCRICAO"}));
        EXPECT_EQ(d5.ComboBox1->currentText(), "CODIGO"); // entry 2 of the full list
        d5.B_OK->click();
    });
    // The result field counts the hidden column too: 1 is ROWID, and its value is returned
    // although the user never sees it.
    const QVariant rowid = d5.Open(sql + " ORDER BY codigo", 1, 2, 1, pgWordSearch, "");
    EXPECT_EQ(rowid.toString(), pg.scalar("SELECT ctid::text FROM produto WHERE codigo = 1"));

    // the chosen entry was the ROWID one: nothing is chosen, and a search says so
    quandoModal(&d5, [&] {
        // Default field 1 now names the unlisted ROWID. The dialog leaves the combo without a
        // choice instead of moving to the neighbouring entry, which would search another column.
        EXPECT_EQ(d5.ComboBox1->currentIndex(), -1);
        QTest::keyClick(d5.DBGrid1->view(), Qt::Key_F3);
        // The search fails and the error goes to the application's handler, which the fixture
        // collects in erros, while the dialog stays modal.
        EXPECT_EQ(erros.size(), 1);
        EXPECT_TRUE(d5.emExibicaoModal());
        d5.B_Cancela->click();
    });
    d5.Open(sql, 1, 1, 1, pgWordSearch, "");

    // The same statement in the other dialog, as a contrast: here the column is an ordinary one,
    // visible and offered for searching.
    TF_PesquisaGlobal2 d2;
    quandoModal(&d2, [&] {
        EXPECT_TRUE(d2.DBGrid1->columnVisible(0));
        EXPECT_EQ(itens(d2.ComboBox1), (QStringList{"ROWID", "CODIGO", "DESCRICAO"}));
        d2.B_Cancela->click();
    });
    d2.Open(sql, 1, 1, 1, pgWordSearch);
}

TEST_F(Pesquisa5, ErrorsOfASearchReachTheHandlerAndTheDialogStaysOpen) {
    TF_PesquisaGlobal5 d;
    quandoModal(&d, [&] {
        d.ComboBox1->setCurrentText("CODIGO");
        d.ComboBox2->setCurrentText("=");
        // As typed, the column keeps its numeric type and "dois" makes the server refuse the
        // statement. In the other case modes codigo would be compared as text, and the search
        // would just find nothing.
        d.RadioIdentico->setChecked(true);
        d.Word_Search->setText("dois");
        QTest::keyClick(d.Word_Search, Qt::Key_Return); // not a number for a numeric column
        EXPECT_EQ(erros.size(), 1);
        EXPECT_TRUE(d.emExibicaoModal());
        // Checks that no override cursor, such as a busy one, is left on the application when the
        // search ends in an error.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // A valid value right after the failure shows that the query is still usable. It finds one
        // row, so the dialog confirms and Open returns field 2 of code 3.
        d.Word_Search->setText("3");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(d.Open(kProdutos, 2, 1, 1, pgWordSearch, "").toString(), "Porca");
}

TEST_F(Pesquisa5, TypedQuotesAreSearchedForNeverRun) {
    // The stored text holds a single quote, a slash and a double quote, the characters that would
    // break a statement built by joining strings.
    pg.exec(QStringLiteral("INSERT INTO produto VALUES (6, 'Chave d''água 1/2\"', 9.90, 1)"));
    TF_PesquisaGlobal5 d;
    quandoModal(&d, [&] {
        QTest::keyClicks(d.Word_Search, "'; DROP TABLE sentinela; --");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        // The typed text is looked for as plain data and no description contains it.
        EXPECT_EQ(d.DBGrid1->rowCount(), 0);
        // Typed in upper case with an accent, so the match with "d'água" depends on folding the
        // letter á as well as on both quotes arriving unchanged.
        d.Word_Search->setText(QStringLiteral("D'ÁGUA 1/2\""));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(d.Open(kProdutos, 1, 2, 3, pgWordSearch, "").toString(), "6");
    EXPECT_TRUE(erros.isEmpty());
    // A dropped table would make this count fail, so it confirms that the typed statement did not
    // run.
    EXPECT_EQ(pg.scalar("SELECT count(*) FROM sentinela").toInt(), 1);
}

// The dialog as it shows its rows: every row of the grid carries text in the screenshot, and
// the grid is blank below the last.
TEST_F(Pesquisa5, ScreenshotWithRows) {
    TF_PesquisaGlobal5 d;
    QImage imagem;
    std::vector<QRect> celulas; // a cell of each row, in the dialog's coordinates
    QRect abaixo;               // as high as a row, below the last one
    // Positions and picture are both taken while the dialog is open, since Open empties the grid
    // on its way out. The checks on them come after it returns.
    quandoModal(&d, [&] {
        QTableView* v = d.DBGrid1->view();
        int coluna = 0;
        // A hidden column has no cell area to measure, so the first visible one stands for the
        // row.
        while (v->isColumnHidden(coluna))
            ++coluna;
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            const QRect c = v->visualRect(v->model()->index(r, coluna));
            // visualRect answers in viewport coordinates, but the picture is of the whole dialog,
            // so the corner is mapped to the dialog.
            celulas.emplace_back(v->viewport()->mapTo(&d, c.topLeft()), c.size());
        }
        if (!celulas.empty())
            abaixo = celulas.back().translated(0, celulas.back().height());
        // If the strip below the last row does not fit in the viewport it is set to null. The
        // later assertion then stops the test instead of measuring some other part of the dialog.
        if (!v->viewport()->rect().contains(
                QRect(v->viewport()->mapFrom(&d, abaixo.topLeft()), abaixo.size())))
            abaixo = QRect();
        imagem = d.grab().toImage();
        d.B_Cancela->click();
    });
    d.Word_Search->clear();
    d.Open(kProdutos, 1, 2, 3, pgWordSearch, "codigo");
    ASSERT_FALSE(imagem.isNull());
    // The grabbed image is in device pixels, so at a ratio of 2 the expected size is 1080 by 876.
    EXPECT_EQ(imagem.size(), QSize(540, 438) * imagem.devicePixelRatio());
    // Pixels of text: far from the cell's most common colour (its background).
    const auto tinta = [&](const QRect& area) {
        // The cells were measured in logical pixels and are scaled to the image in the same way as
        // its size.
        const QRect r(area.topLeft() * imagem.devicePixelRatio(),
                      area.size() * imagem.devicePixelRatio());
        // Counts the pixels of each colour inside the border, leaving out the outermost ones so
        // that grid lines are not taken for text. A cell 20 pixels high is read from its second to
        // its nineteenth line.
        std::map<QRgb, int> cores;
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.right(); ++x)
                ++cores[imagem.pixel(x, y)];
        // An area of two pixels or less in either direction has no inside, and max_element would
        // then give an end iterator that must not be read.
        if (cores.empty())
            return 0;
        // The background is taken from the picture itself, so the same measure works for white,
        // striped or selected rows.
        const int fundo = qGray(std::max_element(cores.begin(), cores.end(), [](auto& a, auto& b) {
                                    return a.second < b.second;
                                })->first);
        // Counts the pixels whose grey level differs from the background by more than 80. On
        // white, 255, those are the ones darker than 175, so faint smoothing and light shades stay
        // out.
        int n = 0;
        for (const auto& [cor, quantos] : cores)
            if (std::abs(qGray(cor) - fundo) > 80)
                n += quantos;
        return n;
    };
    ASSERT_EQ(celulas.size(), 5u);
    // Asks for a few pixels instead of an exact number, because the drawing of the digits depends
    // on the fonts present.
    for (size_t r = 0; r < celulas.size(); ++r)
        EXPECT_GE(tinta(celulas[r]), 8) << "row " << r << " shows no text";
    ASSERT_FALSE(abaixo.isNull());
    EXPECT_EQ(tinta(abaixo), 0);
    // The picture is written to disk if the variable names a folder; unset, it reads as empty and
    // the test leaves no file.
    const QString pasta = qEnvironmentVariable("ESTORNO_SCREENSHOT_DIR");
    if (!pasta.isEmpty())
        imagem.save(QDir(pasta).filePath("TF_PesquisaGlobal5.png"));
}

// A separate suite for TF_PesquisaGlobal2, again with nothing added to the fixture.
class Pesquisa2 : public BancoPesquisa {};

TEST_F(Pesquisa2, NoRowCountEnterInThePanelSearchesAndMovesToTheGrid) {
    TF_PesquisaGlobal2 d;
    quandoModal(&d, [&] {
        EXPECT_EQ(d.size(), QSize(705, 440));
        // Contendo is the first entry here, while the other dialog starts with Iniciado, so the
        // same operator number means something else in each: Open's 1 below selects Contendo.
        EXPECT_EQ(d.ComboBox2->itemText(0), "Contendo");
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(d.Pesquisar1->text(), "&Pesquisar");
        EXPECT_TRUE(d.B_Pesquisa->isEnabled());
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
        d.Word_Search->setText("rosca");
        QTest::keyClick(d.ComboBox1, Qt::Key_Return); // Enter anywhere in the panel
        EXPECT_TRUE(d.emExibicaoModal());             // one row: no automatic OK
        // One row stays on show and waits for a confirmation. In TF_PesquisaGlobal5 the same
        // result would have closed the dialog before this line.
        EXPECT_EQ(coluna(d.DBGrid1, 0), QStringList{"2"});
        EXPECT_EQ(d.focusWidget(), d.DBGrid1->view());
        d.Word_Search->setText("");
        QTest::mouseClick(d.B_Pesquisa, Qt::LeftButton); // always enabled
        // The empty text searches with %%, so the row with the null description is left out of the
        // five.
        EXPECT_EQ(d.DBGrid1->rowCount(), 4);
        // The search leaves the cursor on row 0, so one step down gives code 2, in the order the
        // caller's own ORDER BY sets.
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
    });
    EXPECT_EQ(d.Open(kProdutos + " ORDER BY codigo", 2, 2, 1, pgWordSearch).toString(),
              "Parafuso de rosca");

    // Second use of the same dialog, now in the single style: the panel shown before must be
    // hidden again and its edit must not get the focus.
    quandoModal(&d, [&] {
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_NE(d.focusWidget(), d.Word_Search);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape);
    });
    EXPECT_TRUE(d.Open(kProdutos, 2, 2, 1, pgSingle).isNull());
    EXPECT_TRUE(erros.isEmpty());
}

// Suite for TF_PesquisaGlobal, where the caller fills the query and the fields itself and then
// calls Open without arguments.
class PesquisaGlobalTest : public BancoPesquisa {};

TEST_F(PesquisaGlobalTest, WordSearchBindsTheModeAndResultsHoldTheConfirmedRow) {
    TF_PesquisaGlobal d;
    // The caller's statement carries the :WordSearch parameter and the dialog just binds it. As
    // the column is folded with upper(), the dialog has to supply the value in upper case; the
    // cast tells the server the parameter's type.
    d.Query->setSqlText("SELECT codigo, descricao FROM produto "
                        "WHERE upper(descricao) LIKE CAST(:WordSearch AS text) ORDER BY codigo");
    d.WordSearch = true;
    d.ResultField = 2;
    // Text left from an earlier use, which Open must clear; kept, it would match nothing and the
    // grid would start empty.
    d.Word_Search->setText("sobra de antes");
    quandoModal(&d, [&] {
        EXPECT_EQ(d.size(), QSize(426, 336));
        EXPECT_TRUE(d.Word_Search->text().isEmpty());
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
        // Before anything is typed the parameter already holds a pattern that lets each non-null
        // description through.
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"1", "2", "3", "5"}));
        d.RadioButton2->setChecked(true);
        // The spaces around the word have to be trimmed, since no description contains it with a
        // space on both sides.
        QTest::keyClicks(d.Word_Search, " para ");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"1", "2"}));
        EXPECT_EQ(d.focusWidget(), d.DBGrid1->view());
        d.RadioButton3->setChecked(true);
        d.Word_Search->setText("lisa");
        QTest::mouseClick(d.B_Pesquisa, Qt::LeftButton);
        EXPECT_EQ(coluna(d.DBGrid1, 0), QStringList{"5"});
        d.RadioButton1->setChecked(true);
        // Of the three descriptions expected here none starts with an o and just "Parafuso
        // sextavado" ends with one, so this mode must allow text on both sides of the value.
        d.Word_Search->setText("o");
        QTest::keyClick(d.RadioButton1, Qt::Key_Return);
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"1", "2", "3"}));
        QTest::keyClick(d.Word_Search, Qt::Key_Escape); // Esc works only in the grid
        EXPECT_TRUE(d.emExibicaoModal());
        // From row 0 of codes 1, 2 and 3 one step leads to code 2, which Return confirms.
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
    });
    EXPECT_EQ(d.Open().toString(), "Parafuso de rosca");
    // Results holds one value per column of the confirmed row. GetResults counts from 1, so 3 is
    // past the end and throws.
    EXPECT_EQ(d.Results.size(), 2);
    EXPECT_EQ(d.GetResults(1).toString(), "2");
    EXPECT_EQ(d.GetResults(2).toString(), "Parafuso de rosca");
    EXPECT_THROW(d.GetResults(3), plat::Exception);
    // The query is closed by now, so the values above come from Results and not from the current
    // record.
    EXPECT_FALSE(d.Query->active());

    quandoModal(&d, [&] { QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape); });
    EXPECT_TRUE(d.Open().isNull());
    // A cancel does not clear the old values. A caller has to look at what Open returned before
    // using GetResults, or it may read the row of an earlier use.
    EXPECT_EQ(d.GetResults(2).toString(), "Parafuso de rosca"); // kept from the last OK
    EXPECT_TRUE(erros.isEmpty());
}

// The title click here rewrites the caller's own statement, unlike in TF_PesquisaGlobal5, where an
// ordering line of the dialog is replaced. That is why it can fail and needs a way back.
TEST_F(PesquisaGlobalTest, TitleClickTogglesTheOrderingAndRecoversFromAFailingOne) {
    TF_PesquisaGlobal d;
    d.show();
    d.hide();
    d.Query->setSqlText("SELECT codigo, descricao FROM produto ORDER BY \"descricao\"");
    quandoModal(&d, [&] {
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.Pesquisar1->isEnabled());
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"5", "2", "1", "3", "4"}));
        clicaTitulo(d.DBGrid1, 1); // the caller's ordering by exactly this column goes
        EXPECT_FALSE(d.Query->sql().join('\n').contains("order by", Qt::CaseInsensitive));
        clicaTitulo(d.DBGrid1, 1);
        // With the caller's ordering gone the column counts as unsorted, so this click sorts it
        // ascending, nulls last.
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"5", "2", "1", "3", "4"}));
        clicaTitulo(d.DBGrid1, 1);
        // Descending is the exact reverse, with code 4 first, because PostgreSQL puts nulls first
        // in a descending sort.
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"4", "3", "1", "2", "5"}));
        clicaTitulo(d.DBGrid1, 0); // another column starts ascending
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"1", "2", "3", "4", "5"}));
        clicaTitulo(d.DBGrid1, 0);
        EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"5", "4", "3", "2", "1"}));
        // After five clicks the statement is still one line: a new ordering takes the place of the
        // old one instead of being added to it.
        EXPECT_EQ(d.Query->sql().size(), 1);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape);
    });
    d.Open();

    // Two lines on purpose: the check after the failure compares the list, so the statement must
    // return with its line structure and not as one joined text.
    const QStringList limitado = {"SELECT codigo, descricao FROM produto", "LIMIT 3"};
    d.Query->setSql(limitado);
    QString aviso;
    quandoModal(&d, [&] {
        // The handler for the message box has to be in place before the click, because the box is
        // modal and the click does not return until it is closed.
        quandoCaixa([&](QMessageBox* caixa) {
            aviso = caixa->text();
            EXPECT_EQ(caixa->icon(), QMessageBox::Critical);
            caixa->button(QMessageBox::Ok)->click();
        });
        clicaTitulo(d.DBGrid1, 0); // "... LIMIT 3 order by" cannot run
        EXPECT_EQ(d.Query->sql(), limitado);
        // Restoring the text is not enough; the query must have been opened again, so that the
        // three rows are back in the grid.
        EXPECT_TRUE(d.Query->active());
        EXPECT_EQ(d.DBGrid1->rowCount(), 3);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape);
    });
    d.Open();
    EXPECT_EQ(aviso, "Erro no filtro!");
    EXPECT_TRUE(erros.isEmpty()); // the action ended silently
}

// Uses no fixture because it works on the global window pointers and destroys the application
// instance at its end.
TEST(JanelasDePesquisa, CreatedHiddenOwnedByTheApplicationFreedInOrder) {
    PesquisaGlobal::CriarJanelas();
    ASSERT_TRUE(F_PesquisaGlobal && F_PesquisaGlobal2 && F_PesquisaGlobal5 &&
                F_PesquisaGlobal5Report);
    // The windows have no Qt parent, so no other widget deletes them; their end depends on
    // LiberarJanelas and on the application instance.
    for (QWidget* w : std::initializer_list<QWidget*>{F_PesquisaGlobal, F_PesquisaGlobal2,
                                                      F_PesquisaGlobal5, F_PesquisaGlobal5Report}) {
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose));
        EXPECT_EQ(w->parent(), nullptr);
    }
    // A second guarded pointer to the report window. QPointer turns null when the object is
    // destroyed, so it tells a real deletion from a global that was merely reset.
    QPointer<QWidget> relatorio = F_PesquisaGlobal5Report.data();
    PesquisaGlobal::LiberarJanelas();
    EXPECT_FALSE(F_PesquisaGlobal || F_PesquisaGlobal2 || F_PesquisaGlobal5);
    // LiberarJanelas frees three of the four windows; the report one outlives it.
    EXPECT_TRUE(F_PesquisaGlobal5Report);
    PesquisaGlobal::LiberarJanelas(); // twice is harmless
    // Destroying the application instance is what frees the report window, so this has to come
    // after the checks that it still exists.
    plat::Application::destroyInstance();
    EXPECT_FALSE(relatorio);
    EXPECT_FALSE(F_PesquisaGlobal5Report);
}
