#pragma once
// The database component: an alias that queries name, a name=value parameter list,
// and either an attached host connection (by handle) or a connection of its own.
#include "platform/db/Session.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace plat::db {

class Query;

class Database : public QObject {
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString& alias) { m_alias = alias; }
    const QString& databaseName() const { return m_alias; }
    void setSessionName(const QString& name) { m_sessionName = name; }
    const QString& sessionName() const { return m_sessionName; }

    // The alias lookup every query uses; names compare without regard to case.
    static Database* findByAlias(const QString& alias);

    // name=value lines; refused while connected.
    const QStringList& params() const { return m_params; }
    void setParams(const QStringList& lines);
    void setParamsText(const QString& text);
    // First line whose name matches (case-insensitive); empty when absent.
    QString paramValue(const QString& name) const;
    bool hasParam(const QString& name) const;

    // Uses the connection behind a session handle; no after-connect handler runs.
    void attach(Handle handle);
    // Opens a connection of its own from the parameter list, then runs onAfterConnect.
    void open();
    // Closes the open datasets, then detaches (attached) or closes (own connection).
    void close();
    void closeDatasets();

    bool connected() const { return m_mode != Mode::Closed; }
    bool attached() const { return m_mode == Mode::Attached; }
    Handle handle() const { return m_handle; }
    QSqlDatabase connection() const;

    std::function<void(Database* sender)> onAfterConnect;

    // Datasets register themselves so close() can close them.
    void registerDataset(Query* query);
    void unregisterDataset(Query* query);

private:
    enum class Mode { Closed, Attached, Own };
    QString m_alias;
    QString m_sessionName = QStringLiteral("Default");
    QStringList m_params;
    Mode m_mode = Mode::Closed;
    Handle m_handle = 0;
    QString m_connectionName;
    std::vector<Query*> m_datasets;
};

// Points a connection at the server a "SERVER NAME" value names: libpq's connection
// string ("host=... port=... dbname=... sslmode=...", any libpq keyword, values quoted
// as libpq quotes them) or URI, or just a database name. A user or password given there
// wins over the connection's own. Raises EDatabaseError naming a keyword libpq does not
// know, or a value it cannot pass on.
void applyServerName(QSqlDatabase& db, const QString& serverName);
// The same "SERVER NAME" value as a connection string without its password, to be copied
// where others may read it (hand-over rows, messages). A value libpq cannot read gives an
// empty text: it may hold a password anywhere.
QString serverNameWithoutPassword(const QString& serverName);

// True when an error text or code means the server connection is gone.
bool isConnectionLost(const QSqlDatabase& db, const QString& nativeCode);
// The server's codes for a connection that is gone (08xxx, 57P01-57P03).
bool isConnectionLostCode(const QString& code);
// Raises the server's error text as an EDatabaseError; a lost connection says so first.
[[noreturn]] void raiseDatabaseError(const QString& serverText, const QString& code,
                                     bool connectionLost);
// Raises the database error of a failed Qt SQL call.
[[noreturn]] void raiseSqlError(const QSqlDatabase& db, const class QSqlError& error);
// Prepares and runs a statement with positional values on a Qt connection (the database
// tools' own, never the host's); raises its error as above.
QSqlQuery execOrRaise(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

} // namespace plat::db
