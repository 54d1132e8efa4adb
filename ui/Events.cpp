/*
 * Turns a key event into the single character a key-press handler sees, trying Ctrl+letter first,
 * then the fixed control keys, then the event's own text.
 */
#include "ui/Events.h"

#include <QKeyEvent>

QChar KeyChar(const QKeyEvent& event) {
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Ctrl together with Alt is how AltGr can arrive, so that pair falls through to the text.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        return QChar();
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(char16_t(8));
    case Qt::Key_Tab:
        return QChar(char16_t(9));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(char16_t(13));
    case Qt::Key_Escape:
        return QChar(char16_t(27));
    default:
        break;
    }
    const QString text = event.text();
    if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127)
        return text.at(0);
    return QChar();
}
