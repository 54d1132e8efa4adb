// The data-bound controls over real queries: model values and display, the check column
// in the query's cache, the footer count, the lookup list's key and text, the radio group.
#include "platform/app/Application.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/dbwidgets/DBGrid.h"
#include "platform/dbwidgets/DBLookupComboBox.h"
#include "platform/dbwidgets/RadioGroup.h"
#include "tests/support/PgTestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace plat::dbwidgets;
using plat::db::Query;

// Fixture for the tests that need a database. SetUp attaches the connection, fills one small table
// and points the application's exception handler at erros, so a test body only opens a query with
// abre, hands it to a model or control and checks both sides: what the control shows and what the
// query holds.
class DbWidgets : public ::testing::Test {
protected:
    // Declared ahead of db because members are destroyed in reverse order: db goes first, while
    // the object its handle came from still exists.
    PgTestDatabase pg;
    plat::db::Database db;
    QStringList erros;

    void SetUp() override {
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.attach(pg.handle());
        // The three rows differ on purpose: one timestamp at midnight and one not, a price with a
        // trailing zero, a row of NULLs, and sel reading 0, 1, 0 in codigo order. The grant gives
        // other roles SELECT and nothing more.
        pg.execAdmin(QStringLiteral(
            "CREATE TABLE public.produto_teste (codigo numeric(6) PRIMARY KEY, "
            "descricao text, preco numeric(12,2), cadastro timestamp(0), sel numeric(1));"
            "INSERT INTO public.produto_teste VALUES "
            "(1, 'Parafuso', 1234.50, '2025-03-05 00:00:00', 0),"
            "(2, 'Porca', 0.75, '2025-03-06 10:30:00', 1),"
            "(3, NULL, NULL, NULL, 0);"
            "GRANT SELECT ON public.produto_teste TO PUBLIC;"));
        // The lambda captures this, while the application instance outlives the fixture. TearDown
        // must therefore clear the handler, or a later exception would write into a destroyed
        // list.
        plat::Application::instance().setOnException(
            [this](QObject*, const plat::Exception& e) { erros << e.message(); });
    }
    void TearDown() override { plat::Application::instance().setOnException(nullptr); }

    // Returns an already open query owned by the caller. Models and controls receive only the raw
    // pointer, so tests declare the query before the control and it is destroyed after it.
    std::unique_ptr<Query> abre(const QString& sql) {
        auto q = std::make_unique<Query>();
        q->setSqlText(sql);
        q->open();
        return q;
    }
};

// A yes/no column reads in Portuguese, in the grid and in a lookup list alike.
TEST_F(DbWidgets, YesNoColumnsReadInPortuguese) {
    // With codigo 1, 2 and 3 the comparison gives true, true, false, hence the two "Sim" and one
    // "Não" below.
    auto q = abre(QStringLiteral("SELECT codigo, codigo < 3 AS barato FROM produto_teste "
                                 "ORDER BY codigo"));
    QueryModel model;
    model.setQuery(q.get());
    QStringList textos;
    for (int r = 0; r < model.rowCount(); ++r)
        textos << model.data(model.index(r, 1), Qt::DisplayRole).toString();
    EXPECT_EQ(textos, (QStringList{"Sim", "Sim", "Não"}));
}

TEST_F(DbWidgets, ModelShowsEveryFieldWithItsDisplayTextAndAlignment) {
    auto q = abre(QStringLiteral("SELECT codigo, descricao, preco, cadastro FROM "
                                 "produto_teste ORDER BY codigo"));
    QueryModel model;
    model.setQuery(q.get());
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    // The header shows the field name in upper case, whereas fieldName keeps the query's own
    // spelling.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "CODIGO");
    EXPECT_EQ(model.fieldName(1), "descricao");
    auto text = [&](int r, int c) {
        return model.data(model.index(r, c), Qt::DisplayRole).toString();
    };
    // 1234.50 shows with a decimal comma, without its trailing zero and without a thousands
    // separator.
    EXPECT_EQ(text(0, 2), "1234,5");
    // A timestamp at midnight shows the date alone; the next row has a time of day and shows both
    // parts.
    EXPECT_EQ(text(0, 3), "05/03/2025");
    EXPECT_EQ(text(1, 3), "06/03/2025 10:30:00");
    EXPECT_EQ(text(2, 1), "");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));
    // reading other rows leaves the query's cursor alone
    q->moveTo(1);
    // Row 2 of the model is codigo 3, read while the cursor stands on row 1, whose descricao is
    // "Porca".
    EXPECT_EQ(text(2, 0), "3");
    EXPECT_EQ(q->fieldByName("descricao").asString(), "Porca");

    q->close();
    // The model is told of the close through reload, after which it must report no rows.
    model.reload();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DbWidgets, CheckColumnTicksLiveInTheQueryCacheOnly) {
    auto q =
        abre(QStringLiteral("SELECT sel, codigo, descricao FROM produto_teste ORDER BY codigo"));
    QueryModel model;
    // Explicit columns replace the query's own list. Their names mix upper and lower case, so
    // matching them to the query's fields must ignore case.
    QVector<QueryModel::Column> cols(3);
    cols[0].fieldName = "SEL";
    cols[0].checkBox = true;
    cols[1].fieldName = "codigo";
    cols[2].fieldName = "DESCRICAO";
    model.setColumns(cols);
    model.setQuery(q.get());
    auto state = [&](int r) { return model.data(model.index(r, 0), Qt::CheckStateRole).toInt(); };
    EXPECT_EQ(state(0), Qt::Unchecked);
    EXPECT_EQ(state(1), Qt::Checked);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    // The check column yields no display text, otherwise the raw 0 or 1 would appear beside the
    // box.
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::DisplayRole).isNull());

    // The spy starts just before the two accepted writes, so it must count one dataChanged for
    // each.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(changed.count(), 2);
    // valueAt takes row, then column. A tick is stored as 1 and a cleared box as 0, the same
    // values the table uses for sel.
    EXPECT_EQ(q->valueAt(0, 0).toString(), "1");
    EXPECT_EQ(q->valueAt(1, 0).toString(), "0");
    EXPECT_EQ(state(0), Qt::Checked);
    EXPECT_EQ(state(1), Qt::Unchecked);
    EXPECT_FALSE(model.setData(model.index(0, 1), Qt::Checked, Qt::CheckStateRole));

    // nothing reached the table; reopening drops the ticks
    EXPECT_EQ(pg.scalar("SELECT string_agg(sel::text, ',' ORDER BY codigo) FROM produto_teste")
                  .toString(),
              "0,1,0");
    q->open();
    model.reload();
    EXPECT_EQ(state(0), Qt::Unchecked);
    EXPECT_EQ(state(1), Qt::Checked);
}

TEST_F(DbWidgets, GridKeepsTheQueryCursorOnItsCurrentRowAndCountsInTheFooter) {
    // The series passes one thousand so that the footer's digit grouping shows, and n is always
    // the zero-based row plus one.
    auto q = abre(QStringLiteral("SELECT n AS codigo FROM generate_series(1, 1234) AS n"));
    DBGrid grid;
    grid.resize(300, 200);
    grid.setQuery(q.get());
    // The text before the comma is literal and ",0" asks for a grouped whole number: 1234 rows
    // give "Total:1.234".
    grid.setFooterCount(0, QStringLiteral("Total:,0"));
    EXPECT_EQ(grid.footerText(0), "Total:1.234");
    EXPECT_EQ(grid.footerText(1), "");
    EXPECT_EQ(grid.currentRow(), 0);
    grid.setCurrentRow(41);
    EXPECT_EQ(q->recNo(), 41);
    EXPECT_EQ(q->fieldByName("codigo").asInteger(), 42);
    // This goes straight to the view, bypassing setCurrentRow, so the grid has to follow the
    // view's own current index to move the query.
    grid.view()->setCurrentIndex(grid.model()->index(99, 0)); // as a click or a key would
    EXPECT_EQ(q->recNo(), 99);

    int titulo = -1;
    grid.onTitleClick = [&](int c) { titulo = c; };
    emit grid.view()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(titulo, 0);

    // the footer follows the query when it is reopened with fewer rows
    q->setSqlText("SELECT 1 AS codigo");
    q->open();
    // Called after the query is open again, so the count is taken from the new single row.
    grid.reload();
    EXPECT_EQ(grid.footerText(0), "Total:1");
}

TEST_F(DbWidgets, CallbackErrorsGoToTheApplicationHandlerNotToQt) {
    auto q = abre(QStringLiteral("SELECT codigo FROM produto_teste ORDER BY codigo"));
    DBGrid grid;
    grid.setQuery(q.get());
    // The title hook throws an ordinary exception and the double-click hook aborts. Both run
    // inside Qt signal or event delivery, which exceptions must not cross, so the grid has to
    // catch them.
    grid.onTitleClick = [](int) { throw plat::Exception("falhou no título"); };
    grid.onDblClick = [] { plat::Abort(); };
    grid.resize(200, 150);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    emit grid.view()->horizontalHeader()->sectionClicked(0);
    // visualRect gives viewport coordinates, which is why the double click is sent to the viewport
    // and not to the grid. The window must be shown first for the cell to have its real place.
    const QRect cell = grid.view()->visualRect(grid.model()->index(1, 0));
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(erros, QStringList{"falhou no título"}); // the silent abort shows nothing
}

TEST_F(DbWidgets, CustomDrawHookColoursCellsAndSeesOtherColumns) {
    auto q =
        abre(QStringLiteral("SELECT codigo, descricao, sel FROM produto_teste ORDER BY codigo"));
    DBGrid grid;
    grid.resize(320, 160);
    grid.setQuery(q.get());
    grid.setColumnVisible(2, false);
    // Selection is tested first and so wins over the sel colour. Row 0 takes the first branch, row
    // 1 the second, and row 2 neither, keeping the palette's base colour.
    grid.onCustomDrawCell = [](CustomDrawCell& c) {
        if (c.selected)
            c.background = QColor(10, 36, 106);
        else if (c.displayText(2) == "1")
            c.background = QColor(255, 255, 0);
    };
    grid.setCurrentRow(0);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage img = grid.grab().toImage();
    // Samples a pixel near the cell's top right corner, clear of the left-aligned text. The image
    // covers the whole grid, so the point is mapped from viewport to grid coordinates.
    auto corDe = [&](int row) {
        const QRect r = grid.view()->visualRect(grid.model()->index(row, 1));
        const QPoint p = grid.view()->viewport()->mapTo(&grid, QPoint(r.right() - 3, r.top() + 3));
        return img.pixelColor(p);
    };
    EXPECT_EQ(corDe(0), QColor(10, 36, 106));
    EXPECT_EQ(corDe(1), QColor(255, 255, 0)); // sel = 1 in a hidden column
    EXPECT_EQ(corDe(2), grid.view()->palette().color(QPalette::Base));
}

TEST_F(DbWidgets, LookupHoldsTheKeyAndShowsTheListField) {
    // FM00 pads to two digits without a leading blank, so 5 becomes '05'. Ordering by the text key
    // puts '00' first.
    auto lista = abre(QStringLiteral(
        "SELECT '00' AS numero, '<Todos>' AS mes UNION ALL "
        "SELECT to_char(m, 'FM00'), 'MES ' || m FROM generate_series(1, 12) AS m ORDER BY 1"));
    DBLookupComboBox meses;
    meses.setKeyField("NUMERO");
    meses.setListField("MES");
    meses.setListSource(lista.get());
    EXPECT_TRUE(meses.keyValue().isNull());
    EXPECT_EQ(meses.displayText(), "");
    // With a null key the typed readers throw instead of returning an empty string or zero, so
    // callers must check keyValue first.
    EXPECT_THROW(meses.keyAsString(), plat::EConvertError);
    EXPECT_THROW(meses.keyAsFloat(), plat::EConvertError);

    meses.setKeyValue(QStringLiteral("00"));
    EXPECT_EQ(meses.displayText(), "<Todos>");
    EXPECT_EQ(meses.keyAsString(), "00");
    meses.setKeyValue(QStringLiteral("05"));
    EXPECT_EQ(meses.displayText(), "MES 5");
    meses.setKeyValue(QStringLiteral("13")); // no such row: the key stays, nothing shows
    EXPECT_EQ(meses.displayText(), "");
    EXPECT_EQ(meses.keyValue().toString(), "13");

    // numeric keys arrive as decimal text and match an integer key
    auto empresas = abre(QStringLiteral(
        "SELECT codigo, descricao FROM produto_teste WHERE descricao IS NOT NULL ORDER BY codigo"));
    DBLookupComboBox empresa;
    empresa.setKeyField("CODIGO");
    empresa.setListField("DESCRICAO");
    empresa.setListSource(empresas.get());
    empresa.setKeyValue(2);
    EXPECT_EQ(empresa.displayText(), "Porca");
    EXPECT_EQ(empresa.keyAsFloat(), 2.0);

    // the user's choice sets the key and runs the change event
    int mudancas = 0;
    empresa.onChange = [&] { ++mudancas; };
    // QComboBox emits activated for a user's choice, not for a change made from code. Index 0 is
    // the row with codigo 1, hence the key 1.0.
    emit empresa.activated(0);
    EXPECT_EQ(empresa.keyAsFloat(), 1.0);
    EXPECT_EQ(mudancas, 1);

    // the list source reopened with other rows: the list follows on reload
    empresas->setSqlText("SELECT 7 AS codigo, 'Arruela' AS descricao");
    empresas->open();
    // Setting the key is the only call made on the combo after the query reopens, and the list
    // must already hold the single new row by then.
    empresa.setKeyValue(7);
    EXPECT_EQ(empresa.count(), 1);
    EXPECT_EQ(empresa.displayText(), "Arruela");
}

// Runs without the fixture, as no database is involved, and so manages the exception handler
// itself.
TEST(RadioGroup, ItemsColumnsIndexAndUserClicks) {
    RadioGroup g;
    g.setColumns(3);
    g.setItems({"Analítico", "Sintético"});
    // Filling in the items selects none of them; -1 stands for no choice.
    EXPECT_EQ(g.itemIndex(), -1);
    g.setItemIndex(1);
    int cliques = 0;
    g.onClick = [&] { ++cliques; };
    EXPECT_EQ(g.itemIndex(), 1);
    EXPECT_EQ(cliques, 0); // choosing from code is no click
    // three columns, two items: side by side
    g.resize(300, 30);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    EXPECT_EQ(g.button(0)->y(), g.button(1)->y());
    EXPECT_LT(g.button(0)->x(), g.button(1)->x());
    QTest::mouseClick(g.button(0), Qt::LeftButton);
    EXPECT_EQ(g.itemIndex(), 0);
    EXPECT_EQ(cliques, 1);

    RadioGroup tipo;
    tipo.setItems(
        {"Estornos Consumo Próprio", "Estornos de Créditos Proporcional as Saídas Beneficiadas"});
    tipo.setItemIndex(0);
    tipo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tipo));
    EXPECT_LT(tipo.button(0)->y(), tipo.button(1)->y()); // one column: one under the other
    QStringList erros;
    // The handler holds a reference to the local erros and must be cleared before the test
    // returns. It is installed after the last ASSERT, whose early return would otherwise skip the
    // reset.
    plat::Application::instance().setOnException(
        [&](QObject*, const plat::Exception& e) { erros << e.message(); });
    tipo.onClick = [] { throw plat::Exception("clique falhou"); };
    QTest::mouseClick(tipo.button(1), Qt::LeftButton);
    plat::Application::instance().setOnException(nullptr);
    // The click's selection stands even though its hook threw.
    EXPECT_EQ(tipo.itemIndex(), 1);
    EXPECT_EQ(erros, QStringList{"clique falhou"});
}
