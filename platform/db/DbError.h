#pragma once
#include "platform/app/Exceptions.h"

namespace plat::db {

// A failure reported by the database server (or the loss of the connection);
// the message is the server's own text.
class EDatabaseError : public Exception {
public:
    EDatabaseError(QString message, QString nativeCode = {}, bool connectionLost = false);
    ~EDatabaseError() override;
    const QString& nativeCode() const { return m_nativeCode; }
    bool connectionLost() const { return m_connectionLost; }

private:
    QString m_nativeCode;
    bool m_connectionLost;
};

} // namespace plat::db
