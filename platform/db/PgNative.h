#pragma once
// The libpq side of a Qt connection: statements go to the server through the connection's
// native handle, with every bound value out of line, and values come back as the server's
// own text. Qt's driver would send values inside the statement text (so the server logs
// them with a failing statement) and turn a wall-clock timestamp into local time (so a
// midnight that daylight saving skipped becomes an invalid value).
#include <QDateTime>
#include <QMetaType>
#include <QSqlDatabase>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace plat::db {

using PgConnection = pg_conn;
using PgResultHandle = pg_result;

struct PgResultFree {
    void operator()(PgResultHandle* result) const;
};
using PgResultPtr = std::unique_ptr<PgResultHandle, PgResultFree>;

// The open libpq connection behind a Qt PostgreSQL connection.
PgConnection* nativeConnection(const QSqlDatabase& db);

// Runs a statement whose placeholders are $1..$n; a missing value is SQL NULL. Raises the
// server's error (or the loss of the connection) as an EDatabaseError.
PgResultPtr execParams(PgConnection* conn, const QString& statement,
                       const std::vector<std::optional<QByteArray>>& values);

// The same, its rows to come one at a time: the first result (a row, or the end with none)
// is read by nextRow.
void sendParams(PgConnection* conn, const QString& statement,
                const std::vector<std::optional<QByteArray>>& values);
// The next row of a statement sent by sendParams (a result of one row), or null at its end,
// when the connection is idle again; an error is raised after the connection is idle.
PgResultPtr nextRow(PgConnection* conn, PgResultPtr* endResult = nullptr);
// Whether nextRow would answer now, without waiting for the server: takes what has arrived
// on the connection's socket and never blocks.
bool rowReady(PgConnection* conn);
// Waits at most the given time for rowReady; false when the time ran out first.
bool waitForRow(PgConnection* conn, int milliseconds);
// Stops a statement whose rows are still coming and leaves the connection idle.
void abandonRows(PgConnection* conn);

// A request to the server to cancel what the connection is running; made beforehand, it
// may be sent from a signal handler.
class CancelRequest {
public:
    explicit CancelRequest(PgConnection* conn);
    ~CancelRequest();
    CancelRequest(const CancelRequest&) = delete;
    CancelRequest& operator=(const CancelRequest&) = delete;
    bool send() const noexcept;

private:
    ::pg_cancel* m_cancel;
};

// A column's type as callers see it: the Qt type the server's type maps to.
QMetaType metaTypeOf(unsigned int typeOid);

// The value of a cell from the server's text. Numerics stay exact decimal text; timestamps
// without zone are wall-clock values (a QDateTime in Qt::UTC, so no zone rule touches them).
QVariant valueFromText(const char* text, int length, unsigned int typeOid);

// A wall-clock date and time as it reads, whatever zone a QDateTime was made in.
QDateTime wallClock(const QDateTime& value);

} // namespace plat::db
