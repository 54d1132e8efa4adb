#pragma once
// Event references of the library's controls and windows: a handler plus its sender, as
// the window descriptions bind them, and the character a key press types.
#include <QChar>
#include <QObject>
#include <functional>

class QKeyEvent;

using TNotifyEvent = std::function<void(QObject* Sender)>;
// Key may be set to 0 to keep the control from handling the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
// Key may be changed, or set to the null character to swallow it.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

// A member function of a window as an event reference; virtual functions dispatch to the
// actual class when the event fires.
template <class W> TNotifyEvent Handler(W* window, void (W::*method)(QObject*)) {
    return [window, method](QObject* sender) { (window->*method)(sender); };
}

// The character a key press types, as the system delivers it to a key-press handler:
// Ctrl+A..Ctrl+Z give codes 1 to 26, Backspace 8, Tab 9, Enter 13, Esc 27, printable keys
// their text. Keys that type nothing (arrows, Delete, function keys) give the null
// character.
QChar KeyChar(const QKeyEvent& event);
