#pragma once
// The library's application object: owns the shared windows, holds the one exception
// handler, releases windows later, and is the only place where exceptions meet Qt.
#include "platform/app/Exceptions.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

class Application {
public:
    using ExceptionHandler = std::function<void(QObject* sender, const Exception& e)>;

    static Application& instance();
    // Destroys what the application object still owns (library unload).
    static void destroyInstance();

    // The installed handler receives every Exception that reaches a guarded call.
    void setOnException(ExceptionHandler handler) { m_onException = std::move(handler); }
    bool hasExceptionHandler() const { return bool(m_onException); }

    // Runs f; an escaping exception goes to the handler (silent aborts are swallowed).
    // Every slot, event override and timer of the library goes through here.
    template <class F> bool guard(QObject* sender, F&& f) noexcept {
        try {
            std::forward<F>(f)();
            return true;
        } catch (...) {
            handleException(sender, std::current_exception());
            return false;
        }
    }
    void handleException(QObject* sender, std::exception_ptr e) noexcept;

    // Ownership of library-wide objects; freed in reverse order on destroyInstance().
    template <class T> T* own(std::unique_ptr<T> object) {
        T* raw = object.get();
        m_owned.emplace_back(QPointer<QObject>(raw));
        object.release();
        return raw;
    }
    // Deferred release: the object goes when Qt next handles its events.
    static void release(QObject* object);

    static void processMessages();

    // Message boxes of the library (the engine never shows any; windows do).
    static QMessageBox::StandardButton
    messageBox(const QString& text, const QString& caption, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static void beep();
    // Tests observe beeps here (offscreen Qt does not beep).
    static int beepCount();

    ~Application();

private:
    Application() = default;
    ExceptionHandler m_onException;
    std::vector<QPointer<QObject>> m_owned;
};

// Shows the hourglass cursor while long database work runs; restores it also on error.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

} // namespace plat
