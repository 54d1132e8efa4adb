// The numeric edit as a widget: real key presses, focus entry and exit, mouse, painting.
#include "ui/NumEdit.h"
#include "platform/app/Application.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Each test gets a new window, which owns both edits as their parent. SetUp leaves the focus on
// the plain edit, so a test starts with the numeric one unfocused and no exits counted.
class NumEditWidget : public ::testing::Test {
protected:
    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    int exits = 0;

    void SetUp() override {
        // Sets the default for the whole process, so the expected decimal comma and thousands dot
        // do not depend on the machine's own locale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        window.setAttribute(Qt::WA_QuitOnClose, false);
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        edit->setGeometry(10, 10, 160, 24);
        edit->setOnExit([this](QObject*) { ++exits; });
        other = new QLineEdit(&window);
        other->setGeometry(10, 40, 160, 24);
        window.resize(200, 80);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        exits = 0; // the edit had the focus first, as the first control of the window
    }
    // The tab reason stands for keyboard entry, as opposed to a mouse click, which has its own
    // test.
    void focusEdit() { edit->setFocus(Qt::TabFocusReason); }
};

// Ink bounds of text painted dark on a light background.
QRect inkBounds(const QImage& image) {
    // Starts empty and grows by one pixel at a time. If nothing dark is found it stays invalid,
    // which the caller checks first.
    QRect box;
    // The margins of 4 rows and 3 columns keep the frame of the edit out of the measured box.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(NumEditWidget, TypingBuildsANumberAndRejectsTheRest) {
    edit->setValue(12);
    focusEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("12,00"));
    EXPECT_EQ(edit->selectedText(), edit->text());

    const int beeps = plat::Application::beepCount();
    // The whole text is selected on entry, so the first digit replaces 12,00. The typed dot
    // becomes the decimal comma.
    QTest::keyClicks(edit, QStringLiteral("1234.56"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234,56"));
    QTest::keyClick(edit, Qt::Key_7);
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,56"));
    // One beep for each rejected key: the 7 finds both decimals taken, the letter is no number,
    // and Ctrl+A arrives as character 1, which the filter refuses.
    EXPECT_EQ(plat::Application::beepCount(), beeps + 3);

    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-1234,56"));
    // The caret stood after the 1 at position 1. The inserted minus moves it to 2, still behind
    // the same digit.
    EXPECT_EQ(edit->cursorPosition(), 2);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->value(), -1234.5L);

    // Ctrl+C and Ctrl+V go through the clipboard as in any edit.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    // Dropping the selection first makes Delete remove only the minus sign, so the text now
    // differs from the copied one and the paste below can be told apart.
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("-1234,5"));
    EXPECT_EQ(plat::Application::beepCount(), beeps + 3);
}

TEST_F(NumEditWidget, KeyPressHandlerRunsFirstAndMayChangeTheCharacter) {
    // The handler gets the character by reference before the filter sees it. The x would be
    // refused, but the 9 it turns into is accepted.
    edit->setOnKeyPress([](QObject*, QChar& key) {
        if (key == QLatin1Char('x'))
            key = QLatin1Char('9');
    });
    int downs = 0;
    // Setting the key to 0 swallows it, yet the handler has still been called. That is why downs
    // reaches 4 for 1, x, Home and 3.
    edit->setOnKeyDown([&](QObject* sender, int& key, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, edit);
        ++downs;
        if (key == Qt::Key_Home)
            key = 0;
    });
    focusEdit();
    QTest::keyClicks(edit, QStringLiteral("1x"));
    QTest::keyClick(edit, Qt::Key_Home); // swallowed by the handler: the caret stays
    QTest::keyClick(edit, Qt::Key_3);
    // Had Home moved the caret, the 3 would stand in front and the text would be 319.
    EXPECT_EQ(edit->text(), QStringLiteral("193"));
    EXPECT_EQ(downs, 4);
}

TEST_F(NumEditWidget, FocusShowsThePlainNumberAndLeavingShowsItFormatted) {
    edit->setValue(1234.5L);
    EXPECT_EQ(edit->formattedText(), QStringLiteral("1.234,50"));
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->formattedText(), QStringLiteral("1234,50"));
    edit->setShowSeparator(true);

    QStringList entered; // the text as each entry sees it
    // The handler must see the text already rewritten for editing, 1234,50, and not the 1.234,5
    // that stood there before the entry.
    edit->setOnEnter([&](QObject*) { entered << edit->text(); });
    edit->setText(QStringLiteral("1.234,5")); // what a paste may leave
    focusEdit();
    EXPECT_EQ(entered, QStringList{QStringLiteral("1234,50")});
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));

    QTest::keyClicks(edit, QStringLiteral("7,1"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("7,1")) << "leaving keeps what was typed";
    // The formatted text is built from the value, so 7,1 is shown with both decimals while text()
    // keeps the typed form.
    EXPECT_EQ(edit->formattedText(), QStringLiteral("7,10"));

    // a window shown again enters its control again
    edit->setFocus();
    EXPECT_EQ(entered.size(), 2);
    // Hiding and showing the window must count as a new entry even though the same control gets
    // the focus back.
    window.hide();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(entered.size(), 3);
    other->setFocus();

    edit->setDecimals(0);
    // Changing the decimals rewrites the text at once: 7,1 with no decimals becomes 7.
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    edit->setValue(-0.4L);
    // -0.4 rounds to zero and must not keep its minus sign.
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
}

TEST_F(NumEditWidget, ExitOutOfRangeIsRefused) {
    edit->setMinValue(1);
    edit->setMaxValue(10);
    // Setting a value from code is not checked against the range. The check comes when the focus
    // leaves.
    edit->setValue(0);
    int enters = 0;
    edit->setOnEnter([&](QObject*) { ++enters; });
    focusEdit();

    const int beeps = plat::Application::beepCount();
    // A refused exit does four things: the focus returns, OnExit stays silent, the text is
    // selected again and a beep sounds.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1) << "taking the focus back is no new entry";
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(plat::Application::beepCount(), beeps + 1);

    int outOfRange = 0;
    // With a handler set, the refusal calls it instead of beeping, so the beep count stays where
    // it was.
    edit->setOnOutOfRange([&](QObject* sender) {
        EXPECT_EQ(sender, edit);
        ++outOfRange;
    });
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(plat::Application::beepCount(), beeps + 1);

    // The refused exit left the text selected, so the 5 replaces it and lies within 1 to 10.
    QTest::keyClicks(edit, QStringLiteral("5"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);

    // Two zero bounds switch the check off, which lets even -99 leave.
    edit->setMinValue(0);
    edit->setMaxValue(0);
    edit->setValue(-99);
    focusEdit();
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(other->hasFocus()) << "without a range any value leaves";
}

TEST_F(NumEditWidget, ClickIntoUnfocusedControlSelectsEverything) {
    edit->setValue(42);
    // Without the selection on entry this click would place the caret among the first characters.
    // The second click at the same point does just that.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 12));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42,00"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 12));
    EXPECT_FALSE(edit->hasSelectedText()) << "a click into the focused control places the caret";
}

TEST_F(NumEditWidget, TakesOnlyWhatFitsItsWidth) {
    edit->setGeometry(10, 10, 34, 24);
    edit->setDecimals(0);
    QFont bold = edit->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    edit->setFont(bold);
    focusEdit();
    const int beeps = plat::Application::beepCount();
    QTest::keyClicks(edit, QStringLiteral("123456789"));
    // How many digits fit depends on the installed font, so the test sets limits only: at least
    // two, but not all nine.
    EXPECT_GE(edit->text().size(), 2);
    EXPECT_LT(edit->text().size(), 9);
    // Each digit that no longer fits costs one beep. If 3 of the 9 are taken, 6 beeps are
    // expected.
    EXPECT_EQ(plat::Application::beepCount(), beeps + 9 - edit->text().size());
    EXPECT_TRUE(QStringLiteral("123456789").startsWith(edit->text()));
}

TEST_F(NumEditWidget, UnfocusedPaintingFormatsAndAligns) {
    edit->setValue(1234.5L);
    // Measured with the widget's own font, so the comparison holds for whatever font is installed.
    const int textWidth = edit->fontMetrics().horizontalAdvance(QStringLiteral("1.234,50"));
    const struct {
        Qt::Alignment align;
        const char* name;
    } cases[] = {{Qt::AlignRight, "right"}, {Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "centre"}};
    for (const auto& c : cases) {
        edit->setAlignment(c.align);
        const QRect ink = inkBounds(edit->grab().toImage());
        ASSERT_TRUE(ink.isValid()) << c.name;
        // The 3-pixel tolerance covers the gap between a text's advance width and the ink it
        // really paints.
        EXPECT_NEAR(ink.width(), textWidth, 3) << c.name << ": the formatted text is painted";
        if (c.align == Qt::AlignRight)
            EXPECT_NEAR(ink.right(), edit->width() - 6, 3) << c.name;
        else if (c.align == Qt::AlignLeft)
            EXPECT_NEAR(ink.left(), 5, 3) << c.name;
        else
            EXPECT_NEAR(ink.center().x(), edit->width() / 2, 3) << c.name;
    }
}
