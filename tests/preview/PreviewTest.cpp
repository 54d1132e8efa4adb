// The preview window driven as a user would: generation once per showing, the page box
// and its keys, the buttons, the zoom list and the context menu's shortcuts.
#include "platform/app/Application.h"
#include "platform/report/RecordingDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"
#include "platform/report/RowSource.h"
#include "platform/report/Viewer.h"
#include "ui/NumEdit.h"
#include "ui/U_Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace plat::report;

namespace {

// A plain list of 200 lines: five A4 pages.
std::unique_ptr<Report> listReport(int& generations, const QString& field = QStringLiteral("N"),
                                   int lines = 200) {
    std::vector<QVariantList> rows;
    for (int i = 1; i <= lines; ++i)
        rows.push_back({i, QStringLiteral("Linha %1").arg(i)});
    auto report = std::make_unique<Report>(QStringLiteral("RB_Lista"));
    report->pipeline().setSource(
        std::make_unique<MemoryRowSource>(QStringList{"N", "TEXTO"}, std::move(rows)));
    report->beforePrint = [&generations] { ++generations; };
    report->pageHeader().height = 15;
    report->pageHeader().addLabel("ppLbl_Titulo", {0, 2, 100, 0}, "Lista",
                                  TextElement::arial(14, true));
    report->detail().height = 5.5;
    report->detail().addDBText("ppDBT_N", field, {0, 0.5, 15, 0}, TextElement::arial(8),
                               Qt::AlignRight);
    report->detail().addDBText("ppDBT_TEXTO", "TEXTO", {20, 0.5, 60, 0}, TextElement::arial(8));
    report->pageFooter().height = 8;
    report->pageFooter().addSystemVariable("ppSystemVariable1", SystemVariable::Kind::PageSetDesc,
                                           {150, 2, 47, 0}, TextElement::arial(7), Qt::AlignRight);
    return report;
}

// Runs steps while the window is shown modally by Execute, then closes it if still open.
void whileShown(TF_Preview& window, Report* report, const std::function<void()>& steps) {
    bool ran = false;
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &window; }));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.NumEdit1->hasFocus(); }));
        steps();
        ran = true;
        if (window.isVisible())
            window.close();
    });
    window.Execute(report);
    EXPECT_TRUE(ran);
}

int shownPage(const TF_Preview& w) {
    return int(w.NumEdit1->value());
}

void typeInPageBox(TF_Preview& w, const char* digits, Qt::Key finish) {
    QTest::keyClick(w.NumEdit1, Qt::Key_A, Qt::ControlModifier); // select all
    QTest::keyClicks(w.NumEdit1, QString::fromLatin1(digits));
    QTest::keyClick(QApplication::focusWidget(), finish);
}

} // namespace

// A long report shows its first page at once and counts the others while the user reads:
// until the count is known the page and the status line say it is still counting; paper
// always waits for the count.
TEST(Preview, FirstPageAtOnceThePageCountWhileTheUserReads) {
    int generations = 0;
    auto report = listReport(generations, QStringLiteral("N"), 40000); // 852 pages
    int total = 0;
    {
        ReportRun& run = report->run();
        ASSERT_TRUE(run.hasPage(0));
        EXPECT_FALSE(run.isComplete());
        QStringList texts;
        for (const RecordedItem& item : RecordingDevice::record(run, 0, false))
            texts << item.text;
        EXPECT_TRUE(texts.contains(QStringLiteral("Página 1 de … (contando)")))
            << texts.join('|').toStdString();
        EXPECT_FALSE(run.isComplete());
        texts.clear();
        for (const RecordedItem& item : RecordingDevice::record(run, 0))
            texts << item.text;
        total = run.pageCount();
        EXPECT_GT(total, 500);
        EXPECT_TRUE(texts.contains(QStringLiteral("Página 1 de %1").arg(total)));
    }
    TF_Preview window;
    whileShown(window, report.get(), [&] {
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.ppViewer1->run()->isComplete(); }, 60000));
        EXPECT_EQ(window.ppViewer1->pageCount(), total);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return window.L_Status->text() == QStringLiteral("Página 1 de %1").arg(total);
        }));
    });
}

// The page box takes every digit of a long year's page numbers (24 660 pages and more): a
// box that takes only what fits its width refused the fifth.
TEST(Preview, PageBoxTakesSixDigitPages) {
    int generations = 0;
    auto report = listReport(generations);
    TF_Preview window;
    whileShown(window, report.get(), [&] {
        QTest::keyClick(window.NumEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window.NumEdit1, QStringLiteral("124660"));
        EXPECT_EQ(shownPage(window), 124660);
        const QString pasta = qEnvironmentVariable("ESTORNO_SCREENSHOT_DIR");
        if (!pasta.isEmpty())
            window.grab().save(QDir(pasta).filePath(QStringLiteral("TF_Preview_pagina.png")));
    });
}

TEST(Preview, GeneratesOncePerShowingAndNavigates) {
    int generations = 0;
    auto report = listReport(generations);
    TF_Preview window;
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Visualização"));
    whileShown(window, report.get(), [&] {
        EXPECT_TRUE(window.Executed);
        EXPECT_EQ(generations, 1);
        EXPECT_TRUE(window.isMaximized());
        const int pages = window.ppViewer1->pageCount();
        ASSERT_EQ(pages, 5);
        EXPECT_EQ(shownPage(window), 1);
        EXPECT_EQ(window.L_Status->text(), QStringLiteral("Página 1 de 5"));

        struct Step {
            TSpeedButton* button;
            int page;
        } steps[] = {{window.SpeedButton5, 2}, {window.SpeedButton6, 5}, {window.SpeedButton5, 5},
                     {window.SpeedButton4, 4}, {window.SpeedButton3, 1}, {window.SpeedButton4, 1}};
        for (const Step& s : steps) {
            QTest::mouseClick(s.button, Qt::LeftButton);
            EXPECT_EQ(window.ppViewer1->absolutePageNo(), s.page)
                << s.button->objectName().toStdString();
            EXPECT_EQ(shownPage(window), s.page);
        }
        EXPECT_EQ(window.L_Status->text(), QStringLiteral("Página 1 de 5"));

        // Leaving and entering the page box again does not generate again.
        QTest::keyClick(window.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(window.AdrockComboBox1->hasFocus());
        QTest::keyClick(window.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(window.NumEdit1->hasFocus());
        EXPECT_EQ(generations, 1);

        // A typed page and Enter: that page, and the focus stays in the box.
        typeInPageBox(window, "3", Qt::Key_Return);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 3);
        EXPECT_TRUE(window.NumEdit1->hasFocus());
        // A typed page and Tab: that page as the box loses the focus.
        typeInPageBox(window, "2", Qt::Key_Tab);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 2);
        EXPECT_FALSE(window.NumEdit1->hasFocus());
        window.NumEdit1->setFocus();
        // A number beyond the report shows its last page.
        typeInPageBox(window, "99", Qt::Key_Return);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 5);
        EXPECT_EQ(shownPage(window), 5);

        // Esc closes the window wherever the focus is.
        QTest::keyClick(window.NumEdit1, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_EQ(generations, 1);

    // A second showing of the same window generates again.
    whileShown(window, report.get(), [&] {
        EXPECT_EQ(generations, 2);
        EXPECT_TRUE(window.Executed);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 1);
    });
}

TEST(Preview, PageBoxKeysScrollAndTurnPages) {
    int generations = 0;
    auto report = listReport(generations);
    TF_Preview window;
    whileShown(window, report.get(), [&] {
        window.ppViewer1->setZoomPercentage(150);
        QScrollBar* v = window.ppViewer1->verticalScrollBar();
        QScrollBar* h = window.ppViewer1->horizontalScrollBar();
        ASSERT_GT(v->maximum(), 0);
        ASSERT_GT(h->maximum(), 0);
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(window.NumEdit1, k, m);
        };

        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 5);
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 1);
        // With Shift as well, End only scrolls to the bottom of the page.
        key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        key(Qt::Key_Home);
        EXPECT_EQ(v->value(), 0);
        key(Qt::Key_Down);
        EXPECT_EQ(v->value(), v->singleStep());
        key(Qt::Key_Up);
        EXPECT_EQ(v->value(), 0);
        key(Qt::Key_Right);
        EXPECT_EQ(h->value(), h->singleStep());
        key(Qt::Key_Left);
        EXPECT_EQ(h->value(), 0);

        // Page Down scrolls ten steps at a time, then turns to the top of the next page.
        key(Qt::Key_PageDown);
        EXPECT_EQ(v->value(), std::min(v->maximum(), 10 * v->singleStep()));
        for (int i = 0; i < 200 && v->value() < v->maximum(); ++i)
            key(Qt::Key_PageDown);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 1);
        key(Qt::Key_PageDown);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 2);
        EXPECT_EQ(v->value(), 0);
        EXPECT_EQ(shownPage(window), 2);
        // Page Up at the top turns to the bottom of the page before.
        key(Qt::Key_PageUp);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        key(Qt::Key_PageUp);
        EXPECT_EQ(v->value(), std::max(0, v->maximum() - 10 * v->singleStep()));
        EXPECT_EQ(generations, 1);
    });
}

TEST(Preview, ZoomListSetsTheViewerAndReturnsToThePageBox) {
    int generations = 0;
    auto report = listReport(generations);
    TF_Preview window;
    whileShown(window, report.get(), [&] {
        QComboBox* zoom = window.AdrockComboBox1;
        EXPECT_EQ(zoom->currentIndex(), 0);
        ASSERT_EQ(zoom->count(), 9);
        EXPECT_EQ(window.ppViewer1->zoomMode(), Viewer::ZoomMode::PageWidth);
        const double pageWidthScale = window.ppViewer1->scale();

        auto choose = [&](int index) {
            QTest::keyClick(window.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
            zoom->setCurrentIndex(index);
            emit zoom->activated(index); // what a choice in the list sends
            EXPECT_TRUE(window.NumEdit1->hasFocus()) << index;
        };
        choose(1);
        EXPECT_EQ(window.ppViewer1->zoomMode(), Viewer::ZoomMode::WholePage);
        EXPECT_LT(window.ppViewer1->scale(), pageWidthScale);
        choose(2);
        const double normal = window.ppViewer1->scale();
        EXPECT_EQ(window.ppViewer1->zoomMode(), Viewer::ZoomMode::Percentage);
        EXPECT_EQ(window.ppViewer1->zoomPercentage(), 100);
        choose(3);
        EXPECT_EQ(window.ppViewer1->zoomPercentage(), 10);
        choose(7);
        EXPECT_DOUBLE_EQ(window.ppViewer1->scale(), normal); // "100%" equals "Tamanho Normal"
        choose(8);
        EXPECT_EQ(window.ppViewer1->zoomPercentage(), 150);
        choose(0);
        EXPECT_EQ(window.ppViewer1->zoomMode(), Viewer::ZoomMode::PageWidth);

        // Page keys work at once after a zoom choice.
        QTest::keyClick(window.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 5);
        EXPECT_EQ(generations, 1);
    });
}

TEST(Preview, PrintOpensThePrintDialogAndComesBack) {
    int generations = 0;
    auto report = listReport(generations);
    TF_Preview window;
    whileShown(window, report.get(), [&] {
        int dialogs = 0;
        auto cancelDialog = [&] {
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(QTest::qWaitFor(
                    [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); }));
                if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                    ++dialogs;
                    EXPECT_TRUE(window.ppViewer1->busy());
                    d->reject();
                }
            });
        };
        cancelDialog();
        QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
        EXPECT_EQ(dialogs, 1);
        // The window manager gives the window back its activation (offscreen has none).
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        cancelDialog();
        QTest::keyClick(window.NumEdit1, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(dialogs, 2);
        EXPECT_FALSE(window.ppViewer1->busy());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.L_Status->text(), QStringLiteral("Página 1 de 5"));
        EXPECT_EQ(generations, 1); // the pages printed are the ones shown
    });
}

TEST(Preview, AGenerationErrorGoesToTheHandlerAndTheWindowStays) {
    QStringList errors;
    plat::Application::instance().setOnException(
        [&](QObject*, const plat::Exception& e) { errors << e.message(); });
    int generations = 0;
    auto report = listReport(generations, QStringLiteral("NAO_EXISTE"));
    TF_Preview window;
    whileShown(window, report.get(), [&] {
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.Executed);
        // Buttons do nothing without pages.
        QTest::mouseClick(window.SpeedButton6, Qt::LeftButton);
        EXPECT_EQ(window.ppViewer1->absolutePageNo(), 0);
    });
    plat::Application::instance().setOnException({});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("NAO_EXISTE")));
}
