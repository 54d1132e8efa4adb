// The multi-select search dialog driven offscreen against the server: results of each
// mode, the tick buttons, the activity filter and its information box, row colours,
// parameters back to their defaults, errors swallowed by Open.
#include "BancoPesquisa.h"
#include "ui/C_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Rows 1 and 3 ticked; row 3 inactive.
const QString kMarcados = QStringLiteral(
    "SELECT CASE WHEN codigo IN (1, 3) THEN 1 ELSE 0 END AS sel, codigo, descricao, ativo "
    "FROM produto WHERE codigo <= 3 ORDER BY codigo");

// Reads grid column 1 in both modes. Column 0 is the tick column, which the single mode hides but
// does not remove, so the statement's codigo sits at 1 either way.
QStringList codigos(TF_PesquisaGlobal5Report& d) {
    QStringList textos;
    const int c = d.parametrosPesquisa.utilizaMultiplasSelecao ? 1 : 1;
    for (int r = 0; r < d.cxGrid1->rowCount(); ++r)
        textos << d.cxGrid1->model()->displayText(r, c);
    return textos;
}

// Writes the ticks as one digit per row in grid order, so "101" means that the first and third
// rows are ticked.
QString marcas(TF_PesquisaGlobal5Report& d) {
    QString s;
    for (int r = 0; r < d.cxGrid1->rowCount(); ++r)
        s += d.cxGrid1->model()->isChecked(r, 0) ? '1' : '0';
    return s;
}

// The state that Open must leave behind however it ends: field 1 returned, field 2 searched,
// operator 3, no statement and no multiple selection. The tests call it after a confirm, a cancel
// and an error.
bool parametrosPadrao(const TParametrosPesquisa& p) {
    return p.Sql.isEmpty() && p.ResultField.toInt() == 1 && p.DefaultField.toInt() == 2 &&
           p.DefaultOperator.toInt() == 3 && p.nomeCampoAtivo.isEmpty() &&
           p.Style == pgWordSearch && !p.utilizaMultiplasSelecao;
}

} // namespace

// The dialog belongs to the fixture, so each test starts with a new one. Within a test Open puts
// the parameters back to their defaults, so they have to be filled in again before the next call.
class PesquisaRelatorio : public BancoPesquisa {
protected:
    TF_PesquisaGlobal5Report d;
    void multipla(const QString& sql) {
        d.parametrosPesquisa.Sql = sql;
        d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    }
};

TEST_F(PesquisaRelatorio, MultiSelectReturnsTheTickedCodesInQueryOrder) {
    EXPECT_TRUE(parametrosPadrao(d.parametrosPesquisa));
    multipla(kMarcados);
    quandoModal(&d, [&] {
        EXPECT_EQ(d.windowTitle(), "Pesquisa ");
        EXPECT_TRUE(d.pnlMultiplasSelecao->isVisible());
        EXPECT_TRUE(d.pnlAtivo->isVisible());
        EXPECT_TRUE(d.cxGrid1->columnVisible(0));
        // The tick column has no title, so the statement's name for it, sel, does not appear on
        // screen.
        EXPECT_EQ(d.cxGrid1->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                  "");
        EXPECT_FALSE(d.cxGrid1->columnVisible(3)); // ATIVO
        // The grid has more columns than this statement fills, and those without a field stay
        // hidden.
        EXPECT_FALSE(d.cxGrid1->columnVisible(10));
        // Of the four columns of the statement codigo and descricao are offered for searching; the
        // tick and activity columns are left out.
        EXPECT_EQ(d.ComboBox1->count(), 2);
        EXPECT_EQ(d.ComboBox1->currentText(), "DESCRICAO");
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(codigos(d), (QStringList{"1", "2"})); // opened on active rows only
        EXPECT_TRUE(d.chkAtivos->isChecked());
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);
        // Ticking Inativos runs the search at once and adds code 3, which is ticked in the
        // statement and hidden until now.
        EXPECT_EQ(codigos(d), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(marcas(d), "101");
        d.B_OK->click();
    });
    const auto lista = d.Open();
    ASSERT_TRUE(lista);
    // ResultField is 1 by default and gives codigo although sel comes first in the statement, so
    // the tick column is not counted.
    EXPECT_EQ(*lista, (QStringList{"1", "3"}));
    EXPECT_TRUE(parametrosPadrao(d.parametrosPesquisa));
    EXPECT_TRUE(erros.isEmpty());
}

TEST_F(PesquisaRelatorio, TickButtonsAndDoubleClickKeepTheCursor) {
    multipla(kMarcados);
    // Asks for the second data column, so the list returned at the end holds descriptions in place
    // of codes.
    d.parametrosPesquisa.ResultField = 2;
    quandoModal(&d, [&] {
        d.chkInativos->setChecked(true);
        EXPECT_EQ(marcas(d), "101");
        // The buttons have to go through the rows to change them, so the cursor is put on the last
        // one to show that they bring it back.
        d.cxGrid1->setCurrentRow(2);
        // Inverting turns 101 into 010, which setting or clearing all ticks could not produce.
        d.b_InverterSelecao->click();
        EXPECT_EQ(marcas(d), "010");
        EXPECT_EQ(d.cxGrid1->currentRow(), 2);
        EXPECT_EQ(d.Query->recNo(), 2);
        d.b_SelecionarTodos->click();
        EXPECT_EQ(marcas(d), "111");
        d.b_DesmarcarTodos->click();
        EXPECT_EQ(marcas(d), "000");
        EXPECT_EQ(d.cxGrid1->currentRow(), 2);
        // a click on a row's box ticks it
        const QRect caixa = d.cxGrid1->view()->visualRect(d.cxGrid1->model()->index(0, 0));
        QTest::mouseClick(d.cxGrid1->view()->viewport(), Qt::LeftButton, {}, caixa.center());
        EXPECT_EQ(marcas(d), "100");
        // a double click ticks the row under it and confirms
        const QRect linha = d.cxGrid1->view()->visualRect(d.cxGrid1->model()->index(1, 2));
        // The click lands in the description column, away from the tick box. From 100 the double
        // click on row 1 must lead to 110, which the two descriptions returned by Open confirm.
        QTest::mouseClick(d.cxGrid1->view()->viewport(), Qt::LeftButton, {}, linha.center());
        QTest::mouseDClick(d.cxGrid1->view()->viewport(), Qt::LeftButton, {}, linha.center());
    });
    const auto lista = d.Open();
    ASSERT_TRUE(lista);
    EXPECT_EQ(*lista, (QStringList{"Parafuso sextavado", "Parafuso de rosca"}));
    // nothing was written to the table
    EXPECT_EQ(pg.scalar("SELECT count(*) FROM produto").toInt(), 5);
}

// A lone row does not confirm itself in multiple mode, so the callback can still look at the grid
// and press OK.
TEST_F(PesquisaRelatorio, MultiSelectWithOneRowStaysOpenAndReturnsTheWholeRow) {
    multipla(QStringLiteral("SELECT 0 AS sel, codigo, descricao, preco, ativo FROM produto "
                            "WHERE codigo = 2"));
    quandoModal(&d, [&] {
        EXPECT_EQ(d.cxGrid1->rowCount(), 1);
        EXPECT_EQ(d.ComboBox1->count(), 3);
        d.B_OK->click();
    });
    const auto lista = d.Open();
    ASSERT_TRUE(lista);
    // No row is ticked, and the list holds the whole row, one text per column, with sel and ativo
    // included. Here the items are fields of one record, not codes of several.
    EXPECT_EQ(*lista, (QStringList{"0", "2", "Parafuso de rosca", "2", "1"}));
}

TEST_F(PesquisaRelatorio, SingleModeReturnsTheRowUnderTheCursorAndASearchOfOneRowConfirms) {
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, descricao, preco FROM produto "
                                              "ORDER BY codigo");
    quandoModal(&d, [&] {
        EXPECT_FALSE(d.pnlMultiplasSelecao->isVisible());
        EXPECT_FALSE(d.pnlAtivo->isVisible());
        EXPECT_FALSE(d.cxGrid1->columnVisible(0));
        EXPECT_TRUE(d.cxGrid1->columnVisible(3));
        EXPECT_FALSE(d.cxGrid1->columnVisible(4));
        // Opening already searches with the empty text. Contendo then means %%, which a null
        // description does not match, so code 4 is missing.
        EXPECT_EQ(codigos(d), (QStringList{"1", "2", "3", "5"})); // null description left out
        // Finds code 3 alone, which in single mode sets OK without a further key.
        d.Word_Search->setText("porca");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    auto lista = d.Open();
    ASSERT_TRUE(lista);
    // The values are the displayed texts, so preco comes with a decimal comma and cannot be read
    // back as a number without regard to the locale.
    EXPECT_EQ(*lista, (QStringList{"3", "Porca", "0,75"}));

    d.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, descricao FROM produto");
    quandoModal(&d, [&] {
        EXPECT_EQ(d.Word_Search->text(), "porca"); // kept, and searched at once
        // One row found while opening does not close the dialog, unlike one found by a search
        // inside it; otherwise a leftover word could answer for the user.
        EXPECT_EQ(d.cxGrid1->rowCount(), 1);
        QTest::keyClick(d.cxGrid1->view(), Qt::Key_Escape);
    });
    // A cancel gives no list at all, which differs from a list without items.
    EXPECT_FALSE(d.Open());
    EXPECT_TRUE(parametrosPadrao(d.parametrosPesquisa));

    // The statement is set again because the cancelled Open has just put the parameters back to
    // their defaults.
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, descricao FROM produto");
    d.Word_Search->setText("parafuso");
    quandoModal(&d, [&] { d.close(); });
    EXPECT_FALSE(d.Open());
    EXPECT_TRUE(parametrosPadrao(d.parametrosPesquisa));
}

TEST_F(PesquisaRelatorio, ActivityBoxesFilterAndNeitherAsksForASituation) {
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, descricao, ativo FROM produto "
                                              "ORDER BY codigo");
    QString aviso;
    quandoModal(&d, [&] {
        // Code 3 is missing because it is inactive, and code 4 because its null description fails
        // the search.
        EXPECT_EQ(codigos(d), (QStringList{"1", "2", "5"}));
        d.chkInativos->setChecked(true);
        EXPECT_EQ(codigos(d), (QStringList{"1", "2", "3", "5"}));
        d.chkAtivos->setChecked(false);
        EXPECT_EQ(codigos(d), QStringList{"3"}); // one row found: the search's OK is set
        EXPECT_EQ(d.modalResult(), JanelaPesquisa::mrOk);
    });
    auto lista = d.Open();
    ASSERT_TRUE(lista);
    // The activity column is hidden in the grid but still part of the returned row, as the closing
    // 0.
    EXPECT_EQ(*lista, (QStringList{"3", "Porca", "0"}));

    d.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, descricao, ativo FROM produto");
    quandoModal(&d, [&] {
        // the boxes were set back to active only, with no question on the way
        EXPECT_TRUE(d.chkAtivos->isChecked());
        EXPECT_FALSE(d.chkInativos->isChecked());
        // Registered before the box is unticked, because the message is modal and setChecked does
        // not return until it is answered.
        quandoCaixa([&](QMessageBox* caixa) {
            aviso = caixa->text();
            EXPECT_EQ(caixa->icon(), QMessageBox::Information);
            caixa->button(QMessageBox::Ok)->click();
        });
        const QStringList antes = d.Query->sql();
        // Unticking Ativos with Inativos already off leaves no situation to filter by, so the
        // dialog asks for one and keeps the statement it had.
        d.chkAtivos->setChecked(false);
        EXPECT_EQ(d.Query->sql(), antes); // no search ran
        d.B_Cancela->click();
    });
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(aviso, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
    EXPECT_TRUE(erros.isEmpty());
}

// Colours are checked on a picture of the grid, with code 1 selected, code 2 active and code 3
// inactive, so each of the three looks appears once.
TEST_F(PesquisaRelatorio, InactiveRowsAreRedAndTheSelectedRowWhiteOnDarkBlue) {
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, descricao, ativo FROM produto "
                                              "WHERE codigo <= 3 ORDER BY codigo");
    struct Celula {
        QColor fundo;
        int vermelhos = 0, brancos = 0, escuros = 0;
    };
    QVector<Celula> celulas;
    quandoModal(&d, [&] {
        d.chkInativos->setChecked(true);
        d.cxGrid1->setCurrentRow(0);
        // The focus goes to the grid because a selection can be drawn differently when its view is
        // not the active one; pending paint events are handled before the picture is taken.
        d.cxGrid1->view()->setFocus();
        QApplication::processEvents();
        const QImage img = d.cxGrid1->view()->viewport()->grab().toImage();
        const QString pasta = qEnvironmentVariable("ESTORNO_SCREENSHOT_DIR");
        if (!pasta.isEmpty())
            d.grab().save(pasta + "/TF_PesquisaGlobal5Report.png");
        for (int r = 0; r < 3; ++r) {
            const QRect rect = d.cxGrid1->view()->visualRect(d.cxGrid1->model()->index(r, 2));
            Celula c;
            // The background is sampled 2 pixels from the upper right corner of the description
            // cell, clear of its text.
            c.fundo = img.pixelColor(rect.right() - 2, rect.top() + 2);
            for (int y = rect.top() + 1; y < rect.bottom(); ++y)
                for (int x = rect.left() + 1; x < rect.right(); ++x) {
                    const QColor p = img.pixelColor(x, y);
                    // The limits leave a gap between the groups, so smoothed edge pixels count for
                    // none. The selection's dark blue, 10, 36, 106, is not dark here either, since
                    // its blue is above 90.
                    if (p.red() > 180 && p.green() < 80 && p.blue() < 80)
                        ++c.vermelhos;
                    else if (p.red() > 200 && p.green() > 200 && p.blue() > 200)
                        ++c.brancos;
                    else if (p.red() < 90 && p.green() < 90 && p.blue() < 90)
                        ++c.escuros;
                }
            celulas << c;
        }
        d.B_Cancela->click();
    });
    EXPECT_FALSE(d.Open());
    ASSERT_EQ(celulas.size(), 3);
    EXPECT_EQ(celulas[0].fundo, QColor(10, 36, 106)); // selected: dark blue, white text
    EXPECT_GT(celulas[0].brancos, 5);
    EXPECT_EQ(celulas[0].vermelhos, 0);
    EXPECT_EQ(celulas[1].fundo, QColor(Qt::white)); // active: black text
    EXPECT_GT(celulas[1].escuros, 5);
    EXPECT_EQ(celulas[1].vermelhos, 0);
    EXPECT_EQ(celulas[2].fundo, QColor(Qt::white)); // inactive: red text
    EXPECT_GT(celulas[2].vermelhos, 5);
    // Zero dark pixels means that the whole text is red, not just part of it.
    EXPECT_EQ(celulas[2].escuros, 0);
}

TEST_F(PesquisaRelatorio, ErrorsInsideOpenAreSwallowedAndTheDefaultsReturn) {
    // "ATIVO" only inside another name: the panel shows and the filter names a column the
    // statement lacks
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, descricao, ativo AS inativo "
                                              "FROM produto");
    d.parametrosPesquisa.DefaultField = 1;
    // Shows whether the dialog ever became modal. It must not: the statement fails before the
    // window is shown.
    bool mostrou = false;
    quandoModal(&d, [&] {
        mostrou = true;
        d.B_Cancela->click();
    });
    // An error gives the same empty answer as a cancel, and nothing reaches the error handler, so
    // a caller sees no difference between them.
    EXPECT_FALSE(d.Open());
    EXPECT_FALSE(mostrou);
    EXPECT_TRUE(erros.isEmpty());
    EXPECT_TRUE(parametrosPadrao(d.parametrosPesquisa));
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.Query->active());

    d.parametrosPesquisa.Sql = QStringLiteral("SELECT nada FROM tabela_que_nao_existe");
    // The multiple mode fails in the same way and must also be switched off again afterwards.
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_FALSE(d.Open());
    EXPECT_TRUE(parametrosPadrao(d.parametrosPesquisa));
    EXPECT_TRUE(erros.isEmpty());
}
