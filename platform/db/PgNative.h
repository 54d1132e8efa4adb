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

// A column's type as callers see it: the Qt type the server's type maps to.
QMetaType metaTypeOf(unsigned int typeOid);

// The value of a cell from the server's text. Numerics stay exact decimal text; timestamps
// without zone are wall-clock values (a QDateTime in Qt::UTC, so no zone rule touches them).
QVariant valueFromText(const char* text, int length, unsigned int typeOid);

// A wall-clock date and time as it reads, whatever zone a QDateTime was made in.
QDateTime wallClock(const QDateTime& value);

} // namespace plat::db
