/*
 * Runs statements on the libpq handle of a Qt connection and turns the server's text cells into Qt
 * values. With the handle from nativeConnection, a caller takes a whole result from execParams, or
 * calls sendParams and then nextRow until it gives null. In between, the connection is busy,
 * unless abandonRows cancels and drains it. metaTypeOf and valueFromText switch on the same type
 * identifiers, so a case changed in one should be checked in the other.
 */
#include "platform/db/PgNative.h"
#include <QElapsedTimer>
#include <cerrno>
#include <poll.h>

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QSqlDriver>
#include <libpq-fe.h>

namespace plat::db {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid; fixed for every server).
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
};

// Throws the error of the result or, when there is none, the connection's latest one. A missing
// SQLSTATE counts as a lost connection, because the server gives its errors a code and libpq's own
// have none. The texts are copied first, so the caller's result may be freed while the exception
// unwinds.
[[noreturn]] void raiseResultError(PgConnection* conn, const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = state ? QString::fromLatin1(state) : QString();
    QString text =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    if (!code.isEmpty())
        text += QStringLiteral("\n(%1)").arg(code);
    raiseDatabaseError(text, code,
                       PQstatus(conn) != CONNECTION_OK || code.isEmpty() ||
                           isConnectionLostCode(code));
}

// Reads exactly count digits, or returns -1 with p on the first character that is not one. The
// terminating zero fails the test too, so a short text is not read past its end.
int digits(const char*& p, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
    }
    return value;
}

// "YYYY-MM-DD" (a year of four or more digits), as the server writes dates in ISO style.
std::optional<QDate> parseDate(const char*& p) {
    int year = 0, width = 0;
    while (*p >= '0' && *p <= '9') {
        year = year * 10 + (*p++ - '0');
        ++width;
    }
    if (width < 4 || *p++ != '-')
        return std::nullopt;
    const int month = digits(p, 2);
    if (month < 0 || *p++ != '-')
        return std::nullopt;
    const int day = digits(p, 2);
    const QDate date(year, month, day);
    if (day < 0 || !date.isValid())
        return std::nullopt;
    return date;
}

// "HH:MM:SS[.ffffff]"
std::optional<QTime> parseTime(const char*& p) {
    const int hour = digits(p, 2);
    if (hour < 0 || *p++ != ':')
        return std::nullopt;
    const int minute = digits(p, 2);
    if (minute < 0 || *p++ != ':')
        return std::nullopt;
    const int second = digits(p, 2);
    if (second < 0)
        return std::nullopt;
    int msec = 0;
    if (*p == '.') {
        ++p;
        // The weight falls tenfold per digit: .25 gives 200 + 50 = 250 ms. After three digits it
        // is 0, so .123456 is cut to 123 ms, not rounded.
        int scale = 100;
        while (*p >= '0' && *p <= '9') {
            msec += (*p++ - '0') * scale;
            scale /= 10;
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// "+HH[:MM[:SS]]" or "-HH..." after a timestamp with zone.
std::optional<int> parseOffset(const char*& p) {
    if (*p != '+' && *p != '-')
        return std::nullopt;
    const int sign = *p++ == '-' ? -1 : 1;
    int seconds = digits(p, 2) * 3600;
    // Minutes and seconds are optional: -03:30 gives 3 * 3600 + 30 * 60 = 12600, returned as
    // -12600.
    for (int unit : {60, 1}) {
        if (*p != ':')
            break;
        ++p;
        seconds += digits(p, 2) * unit;
    }
    return sign * seconds;
}

// Gives the whole text back as a string if a part fails or anything is left over. The leftover
// test catches "0044-03-15 10:00:00 BC", whose date and time parse well by themselves. The text
// must end in a zero, as libpq's cells do.
QVariant timestampFromText(const char* text, bool withZone) {
    const char* p = text;
    const auto date = parseDate(p);
    if (date && *p == ' ') {
        ++p;
        if (const auto time = parseTime(p)) {
            if (!withZone && *p == '\0')
                return QDateTime(*date, *time, Qt::UTC);
            if (withZone)
                if (const auto offset = parseOffset(p); offset && *p == '\0')
                    return QDateTime(*date, *time, Qt::OffsetFromUTC, *offset).toLocalTime();
        }
    }
    // infinity, a year before Christ or another date style: shown as the server wrote it
    return QString::fromUtf8(text);
}

} // namespace

void PgResultFree::operator()(PgResultHandle* result) const {
    PQclear(result);
}

PgConnection* nativeConnection(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the handle's type after the struct behind libpq's typedef
    const char* type = handle.isValid() ? handle.typeName() : "";
    if (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)
        throw EDatabaseError(QStringLiteral("A conexão não é uma conexão PostgreSQL (%1).")
                                 .arg(QLatin1String(type)));
    // The variant's value is itself a pointer, hence the one dereference. Qt still owns the
    // connection, so callers must not finish it.
    PgConnection* conn = *static_cast<PgConnection* const*>(handle.constData());
    if (!conn)
        raiseDatabaseError({}, {}, true);
    return conn;
}

PgResultPtr execParams(PgConnection* conn, const QString& statement,
                       const std::vector<std::optional<QByteArray>>& values) {
    const QByteArray text = statement.toUtf8();
    PGresult* raw;
    // PQexec accepts several statements separated by semicolons, PQexecParams just one. A script
    // can therefore run only without values.
    if (values.empty()) {
        raw = PQexec(conn, text.constData());
    } else {
        std::vector<const char*> pointers;
        pointers.reserve(values.size());
        // The pointers borrow the bytes in values. An empty QByteArray has a non-null pointer and
        // arrives as an empty string, while nullptr means NULL.
        for (const auto& v : values)
            pointers.push_back(v ? v->constData() : nullptr);
        raw = PQexecParams(conn, text.constData(), int(values.size()), nullptr, pointers.data(),
                           nullptr, nullptr, 0);
    }
    PgResultPtr result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
        raiseResultError(conn, raw);
    return result;
}

void sendParams(PgConnection* conn, const QString& statement,
                const std::vector<std::optional<QByteArray>>& values) {
    const QByteArray text = statement.toUtf8();
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const auto& v : values)
        pointers.push_back(v ? v->constData() : nullptr);
    // Success means the statement was handed over; an error in it comes later, from nextRow. libpq
    // has copied the values by then, so the local arrays may go.
    if (!PQsendQueryParams(conn, text.constData(), int(values.size()), nullptr, pointers.data(),
                           nullptr, nullptr, 0))
        raiseResultError(conn, nullptr);
    // libpq accepts this mode only right after sending, before the first PQgetResult. Without it
    // the whole result would gather in memory.
    PQsetSingleRowMode(conn);
}

PgResultPtr nextRow(PgConnection* conn, PgResultPtr* endResult) {
    PgResultPtr result(PQgetResult(conn));
    if (!result)
        return nullptr;
    switch (PQresultStatus(result.get())) {
    case PGRES_SINGLE_TUPLE:
        return result;
    // In single-row mode the end is a result without rows that still describes the columns.
    // Through endResult a query with no rows learns its fields.
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        // the end: the connection is idle once the null result is read
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
        if (endResult)
            *endResult = std::move(result);
        return nullptr;
    default:
        // Drained before raising, so the connection can take another statement once the exception
        // is caught. The message survives because it belongs to result.
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
        raiseResultError(conn, result.get());
    }
}

bool rowReady(PgConnection* conn) {
    // What has arrived is looked at first: reading the socket moves the unread input to the
    // front of libpq's buffer, which, done for every row, costs the whole buffer each time.
    if (!PQisBusy(conn))
        return true;
    // A broken connection reads as ready: nextRow then raises its error.
    if (!PQconsumeInput(conn))
        return true;
    return !PQisBusy(conn);
}

// Loops because poll may wake for part of a row or be interrupted by a signal. The time left is
// taken from the clock: of 500 ms, an interruption after 200 leaves 300. With 0 ms it looks once
// and does not wait.
bool waitForRow(PgConnection* conn, int milliseconds) {
    if (rowReady(conn))
        return true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd socket{PQsocket(conn), POLLIN, 0};
        if (::poll(&socket, 1, int(left)) < 0 && errno != EINTR)
            return true; // nextRow then reports what is wrong with the connection
        if (rowReady(conn))
            return true;
    }
}

// Cancelling is just a request, so the results must still be read until null. If it does not get
// through, the loop takes in all the remaining rows. Error results, the cancellation's included,
// are dropped without being raised.
void abandonRows(PgConnection* conn) {
    CancelRequest(conn).send();
    while (PGresult* rest = PQgetResult(conn))
        PQclear(rest);
}

CancelRequest::CancelRequest(PgConnection* conn) : m_cancel(PQgetCancel(conn)) {}

CancelRequest::~CancelRequest() {
    PQfreeCancel(m_cancel);
}

// True means the request was dispatched, not that a statement stopped; the outcome arrives on the
// connection. A null m_cancel gives false.
bool CancelRequest::send() const noexcept {
    char reason[256];
    return m_cancel && PQcancel(m_cancel, reason, sizeof reason);
}

QMetaType metaTypeOf(unsigned int typeOid) {
    switch (typeOid) {
    case BoolOid:
        return QMetaType(QMetaType::Bool);
    case Int8Oid:
        return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType(QMetaType::Int);
    // Numerics are declared Double although valueFromText returns them as text, so the column type
    // does not tell what the variant holds.
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType(QMetaType::Double);
    case DateOid:
        return QMetaType(QMetaType::QDate);
    case TimeOid:
    case TimeTzOid:
        return QMetaType(QMetaType::QTime);
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType(QMetaType::QDateTime);
    case ByteaOid:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

QVariant valueFromText(const char* text, int length, unsigned int typeOid) {
    switch (typeOid) {
    case BoolOid:
        return QVariant(text[0] == 't');
    case Int8Oid: {
        // as Qt's driver gives it: unsigned unless negative
        const QByteArray digits = QByteArray::fromRawData(text, length);
        return text[0] == '-' ? QVariant(digits.toLongLong()) : QVariant(digits.toULongLong());
    }
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QVariant(QByteArray::fromRawData(text, length).toInt());
    case NumericOid:
        return QVariant(QString::fromLatin1(text, length)); // exact decimal text
    case Float4Oid:
    case Float8Oid: {
        bool ok = false;
        const double d = QByteArray::fromRawData(text, length).toDouble(&ok);
        return ok ? QVariant(d) : QVariant(QString::fromLatin1(text, length));
    }
    case DateOid: {
        const char* p = text;
        if (const auto date = parseDate(p); date && *p == '\0')
            return QVariant(*date);
        return QVariant(QString::fromUtf8(text, length));
    }
    case TimeOid:
    case TimeTzOid: {
        const char* p = text;
        // The rest of the text is not checked, so 10:20:30+02 gives 10:20:30 without its offset.
        // QTime cannot hold 24:00:00, which comes back as text.
        if (const auto time = parseTime(p))
            return QVariant(*time);
        return QVariant(QString::fromUtf8(text, length));
    }
    case TimestampOid:
        return timestampFromText(text, false);
    case TimestampTzOid:
        return timestampFromText(text, true);
    case ByteaOid: {
        size_t size = 0;
        // The bytes are allocated by libpq and must be released with PQfreemem after QByteArray
        // has copied them. They may contain zeros, hence the explicit size.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// 10:00 at +02:00 becomes 10:00 UTC: another instant with the same reading.
QDateTime wallClock(const QDateTime& value) {
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

} // namespace plat::db
