#pragma once
// A fresh database made from the host-schema template, with an open Qt SQL connection
// registered in the default session (as the host program does). Dropped at the end.
#include "platform/db/Session.h"

#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class PgTestDatabase {
public:
    // login: the role the "host" connects as (brexo_app by default). Like the host program,
    // the connection proves the application role's password (ESTORNO_ROLE_PASSWORD) unless
    // told not to. serverSettings ("name = value") hold for every connection to the
    // database, the host's included (ALTER DATABASE ... SET, superuser settings too).
    explicit PgTestDatabase(const QString& login = QStringLiteral("brexo_app"),
                            bool withRoleProof = true, const QStringList& serverSettings = {});
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    const QString& name() const { return m_name; }
    const QString& connectionName() const { return m_connection; }
    QSqlDatabase db() const;
    plat::db::Handle handle() const { return m_handle; }

    // Runs statements on the host connection; fails the test on error.
    void exec(const QString& sql) const;
    // Runs statements as the superuser on a separate connection.
    void execAdmin(const QString& sql) const;
    QVariant scalar(const QString& sql) const;
    // The first value of a statement run as the superuser on a separate connection.
    QVariant scalarAdmin(const QString& sql) const;
    // "SERVER NAME" value that reaches this database (for own connections).
    QString serverName() const;
    // The environment of a run of the batch tool against this database as login: the
    // settings come from the environment, with an empty installation file of its own in
    // folder, so that no file of the machine is read.
    QProcessEnvironment batchEnvironment(const QString& folder,
                                         const QString& login = QStringLiteral("brexo_app")) const;

    // Enables the application role on a connection as the host program does: the backend's
    // challenge answered with the password's keyed hash. Raises EDatabaseError.
    static void proveRole(const QSqlDatabase& db, const QString& secret);

    static QString host();
    static int port();

private:
    QString m_name;
    QString m_connection;
    plat::db::Handle m_handle = 0;
};
