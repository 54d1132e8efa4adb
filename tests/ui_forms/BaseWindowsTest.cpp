// The base windows driven as a user drives them: guarded clicks, Enter, Esc, the print
// right asked on show, and windows derived from them as the library's windows are.
#include "platform/app/Application.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h" // DBGrid.h needs it complete
#include "platform/dbwidgets/DBGrid.h"
#include "tests/support/PgTestDatabase.h"
#include "ui/C_Print_Form.h"
#include "ui/C_Single_Form5.h"
#include "ui/NumEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Errors that reach the application object land here instead of in a message box.
QStringList g_errors;

// The ASSERT leaves only this helper when it fails: the failure is recorded, but the calling test
// goes on. Tests call it before they press keys or move the focus, because focusWidget() returns a
// widget only while its window is active.
void showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// The key goes to whichever widget holds the focus at the moment of the call, so a row of calls
// follows the focus from field to field.
void pressEnter() {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
}

// Where a tool-bar item sits; the tool bar centres its 26-pixel row vertically.
QRect place(const QWidget* item) {
    // With the 30-pixel tool bar of the report window the expected top is (30 - 26) / 2 = 2. The
    // result carries top 0 instead, so callers compare only left, width and height.
    const QRect g = item->geometry();
    EXPECT_EQ(g.top(), (item->parentWidget()->height() - 26) / 2)
        << item->objectName().toStdString();
    return QRect(g.left(), 0, g.width(), g.height());
}

// A report window as the library builds one: fields below the tool bar, B_Imprime bound
// to the same run handler as B_Visualiza, FormShow extending the base one.
class TF_TesteRelatorio : public TF_Print_Form {
public:
    TF_TesteRelatorio() {
        // The suite grants the print right to this very name, so a window that keeps it has its
        // run buttons enabled on show.
        setObjectName(QStringLiteral("F_TesteRelatorio"));
        setWindowTitle(QStringLiteral("Relatório de Teste"));
        setClientSize(575, 234);
        auto* label = new QLabel(QStringLiteral("Ano Calendário"), this);
        label->setGeometry(43, 65, 75, 13);
        Edt_Ano = new QLineEdit(this);
        Edt_Ano->setObjectName(QStringLiteral("Edt_Ano"));
        Edt_Ano->setGeometry(121, 62, 70, 21);
        Mmo_Obs = new QPlainTextEdit(this);
        Mmo_Obs->setObjectName(QStringLiteral("Mmo_Obs"));
        Mmo_Obs->setGeometry(121, 90, 338, 60);
        auto* pagina = new QLabel(QStringLiteral("Página"), this);
        pagina->setGeometry(83, 163, 35, 13);
        NumEdit1 = new TNumEdit(this);
        NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
        NumEdit1->setGeometry(121, 160, 70, 21);
        NumEdit1->setValue(1234.5L);
        // The handler names the override below, so both buttons end in the same method and differ
        // only in the Sender they pass.
        B_Imprime->OnClick = Handler(this, &TF_TesteRelatorio::B_VisualizaClick);
    }

    // The base call comes first, so the buttons are already set for this showing when the counter
    // goes up.
    void FormShow(QObject* Sender) override {
        TF_Print_Form::FormShow(Sender);
        ++shows;
    }

    // The base method runs first. If it leaves by an exception, nothing below happens, so senders
    // counts the runs that started and not the presses.
    void B_VisualizaClick(QObject* Sender) override {
        TF_Print_Form::B_VisualizaClick(Sender);
        // Recorded before onRun, so a run that throws is counted as well.
        senders << Sender;
        if (onRun)
            onRun();
    }

    QLineEdit* Edt_Ano;
    QPlainTextEdit* Mmo_Obs;
    TNumEdit* NumEdit1;
    // May be empty. Tests exchange it between presses to check or disturb a single run.
    std::function<void()> onRun;
    QList<QObject*> senders;
    int shows = 0;
};

// A list window as the library builds one: a divider and "&Imprime" after the inherited
// "&Sair", and a grid filling the area below the tool bar.
class TF_TesteLista : public TF_Single_Form5 {
public:
    TF_TesteLista() {
        setWindowTitle(QStringLiteral("Lista de Teste"));
        setBorderIcons(true, true);
        setClientSize(885, 560);
        // Items take their place in the order they are added: the divider follows the inherited
        // button at 66 and is 8 pixels wide, so B_Imprime starts at 74.
        ToolButton1 = AddToolDivider(ToolBar1, QStringLiteral("ToolButton1"));
        B_Imprime =
            AddSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir o relatório"), 65);
        B_Imprime->OnClick = Handler(this, &TF_TesteLista::B_ImprimeClick);
        Grid = new QTableView(this);
        SetAlign(Grid, alClient);
    }

    void B_ImprimeClick(QObject*) { ++prints; }

    QWidget* ToolButton1;
    TSpeedButton* B_Imprime;
    QTableView* Grid;
    int prints = 0;
};

// Any error that reaches the application object fails the running test in TearDown. A test that
// provokes one on purpose has to check g_errors and clear it before it ends.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The lambda captures nothing and writes only to the global list, so it stays valid after
        // the test objects are gone.
        plat::Application::instance().setOnException(
            [](QObject*, const plat::Exception& e) { g_errors << e.message(); });
    }
    void SetUp() override { g_errors.clear(); }
    void TearDown() override {
        EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(u'\n').toStdString();
    }
};

// One database serves the whole suite, so rights granted in one test still hold in the tests that
// run after it.
class PrintFormTest : public WindowTest {
protected:
    static inline std::unique_ptr<PgTestDatabase> pg;
    static inline std::unique_ptr<plat::db::Database> db;

    static void SetUpTestSuite() {
        // This static method hides the one of the base class and the framework calls only this
        // one, so the error handler has to be installed from here.
        WindowTest::SetUpTestSuite();
        pg = std::make_unique<PgTestDatabase>();
        db = std::make_unique<plat::db::Database>();
        db->setDatabaseName(QStringLiteral("Data_Base"));
        db->attach(pg->handle());
        grant(QStringLiteral("F_TesteRelatorio"));
    }
    static void TearDownTestSuite() {
        // db is attached to a handle that belongs to pg, so it has to go first.
        db.reset();
        pg.reset();
    }
    // The right is a row for one user, one window name and one action. janela must equal the
    // window's objectName, which is what the tests vary to gain or lose the right.
    static void grant(const QString& janela) {
        pg->execAdmin(QStringLiteral("INSERT INTO brexo.direito_acesso (usuario, janela, acao) "
                                     "VALUES ('brexo_app', '%1', 'print')")
                          .arg(janela));
    }
};

using SingleFormTest = WindowTest;

} // namespace

TEST_F(PrintFormTest, BothButtonsRunTheReportWithThePressedButtonAsSender) {
    auto w = TForm::Create<TF_TesteRelatorio>();
    showActive(w.get());
    w->NumEdit1->setFocus();
    // Entering the numeric edit selects its whole text, so the two digits replace the 1234,50 set
    // by the constructor.
    QTest::keyClicks(w->NumEdit1, QStringLiteral("77"));
    int exits = 0;
    // The exit is counted from here and checked inside the run. If the click ran the report first,
    // exits would still be 0 and the report would work with a field not yet left.
    w->NumEdit1->setOnExit([&](QObject*) { ++exits; });
    w->onRun = [&] {
        EXPECT_EQ(exits, 1) << "the field being edited leaves before the run";
        EXPECT_EQ(w->NumEdit1->value(), 77);
    };

    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    // The expectations above belong to the first press, and an empty function is skipped by the
    // click handler.
    w->onRun = nullptr;
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(w->senders.size(), 2);
    EXPECT_EQ(w->senders[0], w->B_Imprime);
    EXPECT_EQ(w->senders[1], w->B_Visualiza);
    EXPECT_EQ(w->shows, 1);

    // The context menu's items click the buttons.
    QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(w->senders.size(), 4);
    EXPECT_EQ(w->senders[2], w->B_Visualiza);
    EXPECT_EQ(w->senders[3], w->B_Imprime);
}

TEST_F(PrintFormTest, SecondPressWhileARunIsUnderWayIsIgnored) {
    auto w = TForm::Create<TF_TesteRelatorio>();
    int presses = 0;
    w->onRun = [&] {
        // the user presses again while the run lets messages through
        if (++presses == 1) {
            // Queued calls are delivered by processMessages() below, while the first run is still
            // on the stack. Only the first run posts them, so a guard that let them through would
            // show as a count above 1 and not as endless recursion.
            QMetaObject::invokeMethod(w->B_Visualiza, "click", Qt::QueuedConnection);
            QMetaObject::invokeMethod(w->B_Imprime, "click", Qt::QueuedConnection);
            plat::Application::processMessages();
        }
    };
    w->B_Visualiza->click();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(g_errors.isEmpty()) << "the second press ends silently";

    // A failing run reaches the error handler and frees the buttons again.
    w->onRun = [] { throw plat::Exception(QStringLiteral("falha no relatório")); };
    // The exception must not leave the buttons blocked, which the press after it proves.
    w->B_Imprime->click();
    EXPECT_EQ(g_errors, QStringList{QStringLiteral("falha no relatório")});
    // The error was expected. Left in the list, it would fail the test in TearDown.
    g_errors.clear();
    w->onRun = nullptr;
    w->B_Visualiza->click();
    // Three runs started: the first, the failing one and the last. The two queued presses left no
    // entry.
    EXPECT_EQ(w->senders.size(), 3);
}

TEST_F(PrintFormTest, PrintRightDecidesBothButtonsOnShow) {
    auto granted = TForm::Create<TF_TesteRelatorio>();
    showActive(granted.get());
    EXPECT_TRUE(granted->B_Visualiza->isEnabled());
    EXPECT_TRUE(granted->B_Imprime->isEnabled());
    granted->close();

    auto refused = TForm::Create<TF_TesteRelatorio>();
    // Renamed before the first show, because the right is looked up by name at that moment. No row
    // exists for this name yet.
    refused->setObjectName(QStringLiteral("F_SemDireito"));
    showActive(refused.get());
    EXPECT_FALSE(refused->B_Visualiza->isEnabled());
    EXPECT_FALSE(refused->B_Imprime->isEnabled());
    QTest::keyClick(refused.get(), Qt::Key_L, Qt::ControlModifier);
    // click() on a disabled button does nothing, so the handler is not reached this way either.
    refused->B_Imprime->click();
    EXPECT_TRUE(refused->senders.isEmpty()) << "no run without the right, not by shortcut either";

    // asked again on every showing
    refused->close();
    // The same window object is shown again after the grant. A right remembered from the first
    // showing would leave the buttons disabled.
    grant(QStringLiteral("F_SemDireito"));
    showActive(refused.get());
    EXPECT_TRUE(refused->B_Visualiza->isEnabled());
    EXPECT_EQ(refused->shows, 2);
}

TEST_F(PrintFormTest, EnterMovesToTheNextFieldEvenFromAMultiLineEdit) {
    auto w = TForm::Create<TF_TesteRelatorio>();
    showActive(w.get());
    // QLineEdit emits returnPressed when it handles Return itself, so a count of 0 shows that the
    // window took the key first.
    QSignalSpy returns(w->Edt_Ano, &QLineEdit::returnPressed);
    w->Edt_Ano->setFocus();
    // The numeric edit rejects character 13 with a beep, so an unchanged count shows that Enter
    // did not reach it.
    const int beeps = plat::Application::beepCount();

    pressEnter();
    EXPECT_TRUE(w->Mmo_Obs->hasFocus());
    EXPECT_EQ(returns.count(), 0) << "the edit never sees the Enter";
    pressEnter();
    EXPECT_TRUE(w->NumEdit1->hasFocus());
    EXPECT_TRUE(w->Mmo_Obs->toPlainText().isEmpty());
    // The third Enter wraps from the last field back to the first.
    pressEnter();
    EXPECT_TRUE(w->Edt_Ano->hasFocus());
    EXPECT_EQ(plat::Application::beepCount(), beeps) << "the numeric edit never sees it either";

    // a toolkit grid takes the Enter as a move to the next column
    QStandardItemModel model(2, 3);
    auto* grid = new QTableView(w.get());
    grid->setModel(&model);
    grid->setGeometry(200, 160, 200, 60);
    grid->show();
    grid->setFocus();
    grid->setCurrentIndex(model.index(1, 2));
    pressEnter();
    EXPECT_TRUE(grid->hasFocus());
    // The move stays in its row: from the last of three columns, (1, 2), it wraps to (1, 0).
    EXPECT_EQ(grid->currentIndex(), model.index(1, 0));
    // The model is a local that is destroyed before w, so the grid is removed first and does not
    // outlive it.
    delete grid;
}

TEST_F(PrintFormTest, EscClosesTheWindow) {
    auto w = TForm::Create<TF_TesteRelatorio>();
    showActive(w.get());
    w->Edt_Ano->setFocus();
    QTest::keyClick(w->Edt_Ano, Qt::Key_Escape);
    // Closing only hides the window. The object still belongs to w and can be asked for its state.
    EXPECT_FALSE(w->isVisible());
    // With this attribute off, closing the last visible window does not make the application quit.
    EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(PrintFormTest, ToolBarPlacesVisualizaImprimeAndSairWithTheirTipAndShortcut) {
    auto w = TForm::Create<TF_TesteRelatorio>();
    showActive(w.get());
    EXPECT_EQ(w->size(), QSize(575, 234));
    EXPECT_EQ(w->Panel_ToolBar->geometry(), QRect(0, 0, 575, 37));
    EXPECT_EQ(w->ToolBar1->geometry(), QRect(0, 5, 575, 30));
    // The items stand side by side: 0 + 80 = 80, 80 + 80 = 160, and the 8-pixel divider puts
    // B_Sair at 168.
    EXPECT_EQ(place(w->B_Visualiza), QRect(0, 0, 80, 26));
    EXPECT_EQ(place(w->B_Imprime), QRect(80, 0, 80, 26));
    EXPECT_EQ(place(w->ToolButton7), QRect(160, 0, 8, 26));
    EXPECT_EQ(place(w->B_Sair), QRect(168, 0, 80, 26));
    EXPECT_EQ(w->B_Sair->toolTip(), QStringLiteral("Fecha a tela"));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("Imprime1"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_P));

    w->Edt_Ano->setText(QStringLiteral("2024"));
    // A picture is written only when the variable names a folder. The folder must exist, or save()
    // fails and the test with it.
    if (const QString dir = qEnvironmentVariable("ESTORNO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("TF_Print_Form.png"))));
    }
}

TEST_F(SingleFormTest, EnterMovesOnButMultiLineEditsAndGridsKeepIt) {
    auto w = TForm::Create<TF_TesteLista>();
    // The aligned grid would cover the controls placed by hand below. The pointer dangles from
    // here on, so this test uses its own grid.
    delete w->Grid;
    auto* first = new QLineEdit(w.get());
    first->setGeometry(10, 50, 100, 21);
    auto* memo = new QPlainTextEdit(w.get());
    memo->setGeometry(10, 80, 200, 60);
    auto* grid = new QTableView(w.get());
    grid->setGeometry(10, 150, 300, 100);
    QStandardItemModel model(2, 3);
    grid->setModel(&model);
    auto* gridView = new plat::dbwidgets::DBGrid(w.get());
    gridView->setGeometry(10, 260, 300, 100);
    showActive(w.get());

    first->setFocus();
    pressEnter();
    EXPECT_TRUE(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("a"));
    pressEnter();
    // The second letter proves where the Enter went: it made a line break inside the memo, giving
    // two lines, and the focus stayed.
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));

    grid->setFocus();
    grid->setCurrentIndex(model.index(0, 1));
    pressEnter();
    // Enter steps through the columns of one row: (0, 1) to (0, 2), then back to (0, 0).
    EXPECT_EQ(grid->currentIndex(), model.index(0, 2));
    pressEnter();
    EXPECT_EQ(grid->currentIndex(), model.index(0, 0));
    EXPECT_TRUE(grid->hasFocus());

    // The focus belongs to the view inside the DBGrid, not to the DBGrid widget itself.
    gridView->view()->setFocus();
    pressEnter();
    EXPECT_TRUE(gridView->view()->hasFocus()) << "the grid view receives the Enter itself";
}

TEST_F(SingleFormTest, DerivedListWindowAddsButtonsAndEscCloses) {
    auto w = TForm::Create<TF_TesteLista>();
    showActive(w.get());
    EXPECT_EQ(w->size(), QSize(885, 560));
    EXPECT_EQ(place(w->B_Sair), QRect(1, 0, 65, 26));
    EXPECT_EQ(place(w->ToolButton1), QRect(66, 0, 8, 26));
    EXPECT_EQ(place(w->B_Imprime), QRect(74, 0, 65, 26));
    // The grid gets what the 37-pixel tool bar panel leaves: 560 - 37 = 523, and 600 - 37 = 563
    // after the resize.
    EXPECT_EQ(w->Grid->geometry(), QRect(0, 37, 885, 523));
    w->resize(900, 600);
    EXPECT_EQ(w->Grid->geometry(), QRect(0, 37, 900, 563));
    EXPECT_EQ(w->Panel_ToolBar->width(), 900);

    if (const QString dir = qEnvironmentVariable("ESTORNO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("TF_Single_Form5.png"))));
    }
    w->B_Imprime->click();
    EXPECT_EQ(w->prints, 1);
    w->Grid->setFocus();
    QTest::keyClick(w->Grid, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}
