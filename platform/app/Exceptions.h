#pragma once
// The one exception family of the library and its platform layers.
#include <QString>
#include <exception>
#include <string>

namespace plat {

// Every failure the library reports carries a message text.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Stops the current action after the window has shown its own message; never displayed.
class EAbort : public Exception {
public:
    EAbort();
    ~EAbort() override;
};

// A value could not be converted (empty lookup key, text that is not a number, ...).
class EConvertError : public Exception {
public:
    using Exception::Exception;
    ~EConvertError() override;
};

[[noreturn]] void Abort();

} // namespace plat
