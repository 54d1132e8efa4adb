/*
 * Keeps the library's single application object, created on first use and deleted on request
 * together with what it owns. Exceptions caught by guard() arrive in handleException(), which
 * drops silent aborts and passes the rest to the installed handler or a message box. The remaining
 * functions wrap Qt's event, beep and cursor calls.
 */
#include "platform/app/Application.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

namespace plat {

namespace {
Application* g_instance = nullptr;
int g_beeps = 0;
} // namespace

Application& Application::instance() {
    if (!g_instance)
        g_instance = new Application();
    return *g_instance;
}

// The pointer is cleared only after the delete, so an owned object's destructor that calls
// instance() does not create a second one.
void Application::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

Application::~Application() {
    // Newest first. An object already destroyed elsewhere has left a null QPointer, and deleting
    // null does nothing.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
        delete it->data();
    m_owned.clear();
}

// Being noexcept, it would end the process if anything escaped, hence the outer try around the
// handler and the message boxes.
void Application::handleException(QObject* sender, std::exception_ptr e) noexcept {
    try {
        try {
            // Rethrown to recover the type; EAbort is caught before its base, Exception.
            std::rethrow_exception(e);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& ex) {
            if (m_onException)
                m_onException(sender, ex);
            else
                messageBox(ex.message(), QStringLiteral("Erro"), QMessageBox::Critical);
        } catch (const std::exception& ex) {
            messageBox(QString::fromLocal8Bit(ex.what()), QStringLiteral("Erro"),
                       QMessageBox::Critical);
        }
    } catch (const std::exception& inner) {
        // A failure inside the handler itself leaves it; nothing more is shown.
        std::fprintf(stderr, "%s: error while handling an error: %s\n",
                     qPrintable(QCoreApplication::applicationName()), inner.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error while handling an error\n",
                     qPrintable(QCoreApplication::applicationName()));
    }
}

void Application::release(QObject* object) {
    if (object)
        object->deleteLater();
}

void Application::processMessages() {
    QCoreApplication::processEvents();
}

QMessageBox::StandardButton Application::messageBox(const QString& text, const QString& caption,
                                                    QMessageBox::Icon icon,
                                                    QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    // Closing the box must not count as closing the last window, which would quit the program.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Application::beep() {
    ++g_beeps;
    QApplication::beep();
}

int Application::beepCount() {
    return g_beeps;
}

HourglassCursor::HourglassCursor() {
    // Qt stacks override cursors, so nested objects each remove their own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassCursor::~HourglassCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace plat
