/*
 * Polls for a modal window with single-shot timers, so the call must come before the blocking
 * exec().
 */
#include "tests/support/Modal.h"

#include <QApplication>
#include <QTimer>

void quandoModal(std::function<void(QWidget*)> f, int tentativas) {
    QTimer::singleShot(10, [f, tentativas] {
        if (QWidget* w = QApplication::activeModalWidget())
            f(w);
        else if (tentativas > 0)
            quandoModal(f, tentativas - 1);
    });
}
