#pragma once
// The host's own database session: its connection, session preparation, its handle in
// the session layer, and the hand-over rows it leaves for the plug-in.
#include "platform/db/Session.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class HostSession {
public:
    // Opens the connection from the installation's settings; throws plat::Exception.
    explicit HostSession(const QString& connectionName = QStringLiteral("host"));
    ~HostSession();

    plat::db::Handle handle() const { return m_handle; }
    int company() const { return m_company; }
    QString userName() const;
    // Writes the rows DBSync consumes: language, default company, server and user. Returns
    // them as the parameter lines the plug-in should end up with.
    QStringList writeHandOver(int language);
    QVariant scalar(const QString& sql) const;

private:
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QString m_connection;
    plat::db::Handle m_handle = 0;
    int m_company = 1;
};
