/*
 * Puts the number rules of NumEditCore behind a QLineEdit. A typed character passes the
 * m_onKeyPress handler and filterKey; setState then writes the corrected text and caret back, and
 * deliver hands over the character that is left. The m_entered flag links the focus handlers: it
 * is set on a real entry, survives a trip to another window or a menu, and is cleared by an
 * accepted exit or a hide. While the control lacks the focus, painting skips the base class and
 * draws formattedText.
 */
#include "ui/NumEdit.h"

#include "platform/app/Application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

using namespace NumEditCore;

namespace {
// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int kHorizontalMargin = 2;

// The locale returns its separators as strings; the fallback covers an empty one, where at(0)
// would be out of range.
QChar firstOf(const QString& s, char fallback) {
    return s.isEmpty() ? QLatin1Char(fallback) : s.at(0);
}
} // namespace

TNumEdit::TNumEdit(QWidget* owner) : QLineEdit(owner) {
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

// Built anew on each call, so a change of default locale, decimals or object name counts from the
// next parse or key.
Settings TNumEdit::settings() const {
    const QLocale locale;
    Settings s;
    s.decimals = m_decimals;
    s.decimalSeparator = firstOf(locale.decimalPoint(), ',');
    s.thousandSeparator = firstOf(locale.groupSeparator(), '.');
    s.name = objectName();
    return s;
}

long double TNumEdit::value() const {
    return parse(text(), settings());
}

void TNumEdit::setValue(long double x) {
    setText(format(x, settings(), false));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (decimals == m_decimals)
        return;
    // Read before m_decimals changes: value() raises when the number is too large, and the old
    // setting then stays with the old text. Going from 2 decimals to 1 turns "1,25" into "1,3".
    const long double v = value();
    m_decimals = decimals;
    setValue(v);
}

void TNumEdit::setAlignment(Qt::Alignment alignment) {
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal == (QLineEdit::alignment() & Qt::AlignHorizontal_Mask))
        return;
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setShowSeparator(bool show) {
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

// An empty text reads as 0 and shows as "0,00" with two decimals and a comma. A number too large
// to hold is shown as typed, so painting never has to deal with the conversion error.
QString TNumEdit::formattedText() const {
    const Settings s = settings();
    if (const auto v = tryParse(text(), s))
        return format(*v, s, m_showSeparator);
    return text();
}

EditState TNumEdit::state() const {
    // selectionStart() is -1 without a selection, so the caret position stands in for it.
    if (hasSelectedText())
        return {text(), selectionStart(), selectionLength()};
    return {text(), cursorPosition(), 0};
}

void TNumEdit::setState(const EditState& st) {
    if (st == state())
        return;
    // The text goes first because setText moves the caret to the end and drops the selection.
    if (st.text != text())
        setText(st.text);
    if (st.selLength > 0)
        setSelection(st.selStart, st.selLength);
    else
        setCursorPosition(st.selStart);
}

QRect TNumEdit::textLineRect() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return r.marginsRemoved(textMargins());
}

// Without horizontal scrolling the edit takes only what fits its width.
bool TNumEdit::fits(const QString& candidate) const {
    const int room = textLineRect().width() - 2 * kHorizontalMargin;
    return fontMetrics().horizontalAdvance(candidate) < room;
}

// What the plain edit does with the character the rules let through.
void TNumEdit::deliver(QChar key) {
    if (key.isNull())
        return;
    switch (key.unicode()) {
    case kBackspace:
        backspace();
        return;
    case kCtrlC:
        copy();
        return;
    case kCtrlV:
        paste();
        return;
    case kCtrlX:
        cut();
        return;
    default:
        break;
    }
    // Measures the text as it would be after the key, with the selection already replaced, so
    // typing over a selection in a full edit still works.
    if (!fits(typeKey(state(), key).text)) {
        plat::Application::beep();
        return;
    }
    insert(QString(key));
}

// Rewrites the text from its value, so an empty edit, or one still holding the object name, opens
// as a formatted zero.
void TNumEdit::enter() {
    m_entered = true;
    setText(format(value(), settings(), false));
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    plat::Application::instance().guard(this, [&] {
        // Taking the focus back, or coming back from another window or a menu: the
        // control never left, so it is not entered again.
        if (m_refusing || m_entered) {
            QLineEdit::focusInEvent(event);
            if (m_refusing)
                selectAll();
            return;
        }
        // Kept for mousePressEvent, which has to tell the click that brought the focus from later
        // ones.
        m_focusedByMouse = event->reason() == Qt::MouseFocusReason;
        enter();
        QLineEdit::focusInEvent(event);
        if (m_onEnter)
            m_onEnter(this);
        // Comes after m_onEnter so that the selection also covers a text the handler has just set.
        selectAll();
    });
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    plat::Application::instance().guard(this, [&] {
        const Qt::FocusReason reason = event->reason();
        // Losing the focus to another window or a popup is no exit: no range check and no
        // m_onExit, and m_entered stays set.
        if (!m_entered || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
            QLineEdit::focusOutEvent(event);
            return;
        }
        if (inRange(value(), m_minValue, m_maxValue)) {
            // Cleared before m_onExit runs, so a handler that sends the focus back here starts a
            // new entry.
            m_entered = false;
            update();
            QLineEdit::focusOutEvent(event);
            if (m_onExit)
                m_onExit(this);
            return;
        }
        m_refusing = true;
        // The flag must last through setFocus, where it makes focusInEvent select the text again;
        // the scope guard also drops it if the handler throws. With bounds 1 and 10, an edit left
        // empty reads 0 and ends up here.
        const auto done = qScopeGuard([this] { m_refusing = false; });
        if (m_onOutOfRange)
            m_onOutOfRange(this);
        else
            plat::Application::beep();
        selectAll();
        setFocus(Qt::OtherFocusReason);
    });
}

void TNumEdit::hideEvent(QHideEvent* event) {
    // A window shown again enters its controls again.
    m_entered = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    plat::Application::instance().guard(this, [&] {
        int key = event->key();
        if (m_onKeyDown)
            m_onKeyDown(this, key, event->modifiers());
        // Taken from the event, not from key, so a key code set to 0 stops caret keys and Delete
        // but not a typed character.
        QChar c = KeyChar(*event);
        if (c.isNull()) {
            // a key that types nothing (caret movement, Delete) goes to the edit as is
            if (key != 0)
                QLineEdit::keyPressEvent(event);
            else
                event->accept();
            return;
        }
        event->accept();
        if (m_onKeyPress)
            m_onKeyPress(this, c);
        if (isReadOnly()) {
            if (c == kCtrlC)
                copy();
            return;
        }
        const KeyOutcome out = filterKey(state(), c, settings());
        if (out.beep)
            plat::Application::beep();
        // Must precede deliver, which inserts at the caret set here. With two decimals, typing 7
        // after the comma of "1,25" first cuts the text to "1,2", then gives "1,72".
        setState(out.state);
        deliver(out.key);
    });
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    plat::Application::instance().guard(this, [&] {
        // Qt gives the focus before the press arrives; this press brought it when the
        // focus came by mouse just now.
        const bool hadFocus = !m_focusedByMouse;
        m_focusedByMouse = false;
        // The base handler places the caret and drops the selection, so selectAll has to follow
        // it.
        QLineEdit::mousePressEvent(event);
        if (event->button() == Qt::LeftButton && !hadFocus)
            selectAll();
    });
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    plat::Application::instance().guard(this, [&] {
        if (hasFocus()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter p(this);
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);

        const QRect r = textLineRect();
        const QString shown = formattedText();
        const QFontMetrics fm = fontMetrics();
        const int width = fm.horizontalAdvance(shown);
        const Qt::Alignment h = QLineEdit::alignment() & Qt::AlignHorizontal_Mask;
        const Align align = (h & Qt::AlignRight)     ? Align::Right
                            : (h & Qt::AlignHCenter) ? Align::Center
                                                     : Align::Left;
        // The right edge is passed as left plus width because textLeft expects it exclusive;
        // QRect::right() is one less. From 2 to 102, a right-aligned text 40 wide starts at 59.
        const int x = textLeft(align, r.left(), r.left() + r.width(), width, kHorizontalMargin);
        const int y = r.top() + (r.height() - fm.height() + 1) / 2;
        p.setClipRect(r);
        p.setFont(font());
        p.setPen(
            palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
        // drawText takes the baseline, hence the ascent added to the top of the line.
        p.drawText(x, y + fm.ascent(), shown);
    });
}
