/*
 * Links named database components to PostgreSQL through Qt's QPSQL driver and turns failures into
 * EDatabaseError. A Database enters a process-wide list when constructed, so it can be found by
 * alias; it then borrows a connection through a session handle or opens one from its parameters,
 * and in both cases keeps only the connection's name in Qt's registry. Queries registered with it
 * are closed before the connection goes. The free functions translate a libpq connection string
 * into driver settings and tell a lost connection from a failed statement.
 */
#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <algorithm>
#include <libpq-fe.h>
#include <memory>

namespace plat::db {

namespace {
// The pointers are not owned: the constructor adds one and the destructor removes it. Being a
// local static, the list exists as soon as the first Database needs it, even during static
// initialisation.
std::vector<Database*>& allDatabases() {
    static std::vector<Database*> list;
    return list;
}
// Numbers the names of own connections (plat_own_0, plat_own_1, ...). It only counts up, so
// reopening never reuses a name.
QAtomicInt g_ownConnections;
} // namespace

Database::Database(QObject* parent) : QObject(parent) {
    allDatabases().push_back(this);
}

// The connection is closed first, while the queries can still reach this object; then they are
// told to drop their pointer to it. No Exception may leave a destructor, since that would end the
// program.
Database::~Database() {
    try {
        close();
    } catch (const Exception&) {
        // A failing close while being freed has nobody to report to.
    }
    for (Query* q : m_datasets)
        q->forgetDatabase();
    auto& list = allDatabases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// When two databases share an alias, the one constructed first is found.
Database* Database::findByAlias(const QString& alias) {
    for (Database* db : allDatabases())
        if (db->m_alias.compare(alias, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Database::setParams(const QStringList& lines) {
    if (connected())
        throw EDatabaseError(
            QStringLiteral(
                "Os parâmetros do banco de dados \"%1\" não mudam enquanto ele está conectado")
                .arg(m_alias));
    m_params = lines;
}

void Database::setParamsText(const QString& text) {
    // "\r\n" stands first in the pattern so that a Windows line end counts as one break, not two.
    // "A=1\r\nB=2\r\n" splits into "A=1", "B=2" and an empty text, which the loop removes; blank
    // lines in the middle stay.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setParams(lines);
}

// Only the first "=" separates name from value, so "SERVER NAME=host=db port=5433" yields "host=db
// port=5433". Nothing is trimmed. A line without "=" is a name with an empty value; hasParam tells
// that from an absent one.
QString Database::paramValue(const QString& name) const {
    for (const QString& line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString n = eq < 0 ? line : line.left(eq);
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

bool Database::hasParam(const QString& name) const {
    for (const QString& line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if ((eq < 0 ? line : line.left(eq)).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::attach(Handle handle) {
    // Resolved before the current connection is closed, so a handle that raises here leaves that
    // connection in place.
    const QString conn = Session::byName(m_sessionName).resolve(handle);
    if (connected())
        close();
    // The false argument keeps Qt from opening the connection as a side effect of looking it up. A
    // failure at this point leaves the database closed.
    if (!QSqlDatabase::contains(conn) || !QSqlDatabase::database(conn, false).isOpen())
        throw EDatabaseError(
            QStringLiteral("A conexão do identificador %1 não está aberta").arg(handle));
    m_connectionName = conn;
    m_handle = handle;
    m_mode = Mode::Attached;
}

void Database::open() {
    if (connected())
        return;
    const QString conn = QStringLiteral("plat_own_%1").arg(g_ownConnections.fetchAndAddOrdered(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        // Undoes addDatabase when anything below raises. The local copy must be emptied first,
        // because Qt expects no QSqlDatabase to refer to a connection that is being removed.
        auto forget = qScopeGuard([&] {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(conn);
        });
        // User and password go in before the server name, whose own user or password then
        // overwrites them.
        db.setUserName(paramValue(QStringLiteral("USER NAME")));
        db.setPassword(paramValue(QStringLiteral("PASSWORD")));
        applyServerName(db, paramValue(QStringLiteral("SERVER NAME")));
        // Numeric values arrive as text, so decimals are not rounded through a double.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            const QSqlError err = db.lastError();
            throw EDatabaseError(err.text(), err.nativeErrorCode(), true);
        }
        forget.dismiss();
    }
    // State changes only after a successful open, so the handler below already sees a connected
    // database and may run queries on it.
    m_connectionName = conn;
    m_handle = 0;
    m_mode = Mode::Own;
    if (onAfterConnect)
        onAfterConnect(this);
}

void Database::closeDatasets() {
    // Walks a copy, so a query that unregisters itself while closing does not disturb the loop.
    const std::vector<Query*> open = m_datasets;
    for (Query* q : open)
        q->close();
}

void Database::close() {
    if (m_mode == Mode::Closed)
        return;
    // The mode is still unchanged here, so connection() keeps working for the queries being
    // closed. An attached connection is then merely forgotten: it belongs to the host.
    closeDatasets();
    if (m_mode == Mode::Own) {
        {
            // The inner block ends this copy's life before removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_mode = Mode::Closed;
    m_handle = 0;
    m_connectionName.clear();
}

// The result shares the underlying connection, so callers must let go of it before close() removes
// an own one. It is not reopened if it has dropped.
QSqlDatabase Database::connection() const {
    if (m_mode == Mode::Closed)
        throw EDatabaseError(
            QStringLiteral("O banco de dados \"%1\" não está conectado").arg(m_alias));
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::registerDataset(Query* query) {
    if (std::find(m_datasets.begin(), m_datasets.end(), query) == m_datasets.end())
        m_datasets.push_back(query);
}

void Database::unregisterDataset(Query* query) {
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), query), m_datasets.end());
}

// "host=db port=5433 sslmode=require" sets host and port directly and passes sslmode='require' as
// a driver option. An error may come after some settings were already applied, so the connection
// should be discarded then, as open() does.
void applyServerName(QSqlDatabase& db, const QString& serverName) {
    const QString server = serverName.trimmed();
    const bool conninfo = server.contains(QLatin1Char('=')) ||
                          server.startsWith(QLatin1String("postgresql://")) ||
                          server.startsWith(QLatin1String("postgres://"));
    if (!conninfo) {
        db.setDatabaseName(server);
        return;
    }
    // libpq's own reading, so its quoting holds and a keyword it does not know is refused
    // here instead of being dropped.
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(server.toUtf8().constData(), &error), &PQconninfoFree);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw EDatabaseError(
            QStringLiteral("A configuração de conexão SERVER NAME não é válida: %1").arg(reason));
    }
    // Keywords without a setter, quoted for libpq. Backslashes are doubled before quotes are
    // escaped; the other order would double the backslash just added to a quote.
    QStringList others;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        // libpq lists every keyword it knows, with a null value for those not given.
        if (!o->val)
            continue;
        const QString key = QString::fromLatin1(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        bool isNumber = false;
        // A list such as "5432,5433" is no single number, so it travels as an option instead of
        // through setPort.
        const int port = value.toInt(&isNumber);
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("password"))
            db.setPassword(value);
        else if (key == QLatin1String("port") && isNumber)
            db.setPort(port);
        else if (value.contains(QLatin1Char(';')))
            // the driver turns every ';' of its options into a blank
            throw EDatabaseError(
                QStringLiteral("A configuração de conexão SERVER NAME não é válida: o valor de "
                               "\"%1\" não pode conter \";\"")
                    .arg(key));
        else
            others << key + QStringLiteral("='") +
                          QString(value)
                              .replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                              .replace(QLatin1Char('\''), QLatin1String("\\'")) +
                          QLatin1Char('\'');
    }
    db.setConnectOptions(others.join(QLatin1Char(';')));
}

// Text without a password comes back as written, only trimmed. Otherwise it is rebuilt from
// libpq's parse: "host=db password=x" becomes "host='db'", and a URI becomes keyword form.
QString serverNameWithoutPassword(const QString& serverName) {
    const QString server = serverName.trimmed();
    const bool conninfo = server.contains(QLatin1Char('=')) ||
                          server.startsWith(QLatin1String("postgresql://")) ||
                          server.startsWith(QLatin1String("postgres://"));
    if (!conninfo)
        return server;
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(server.toUtf8().constData(), &error), &PQconninfoFree);
    PQfreemem(error);
    if (!options)
        return QString();
    bool withPassword = false;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
        withPassword = withPassword || (o->val && qstrcmp(o->keyword, "password") == 0);
    if (!withPassword)
        return server;
    QStringList kept;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        const QString key = QString::fromLatin1(o->keyword);
        if (!o->val || key == QLatin1String("password"))
            continue;
        kept << key + QStringLiteral("='") +
                    QString::fromUtf8(o->val)
                        .replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                        .replace(QLatin1Char('\''), QLatin1String("\\'")) +
                    QLatin1Char('\'');
    }
    return kept.join(QLatin1Char(' '));
}

// An error without a server code counts as a loss even if Qt still reports the connection open.
bool isConnectionLost(const QSqlDatabase& db, const QString& nativeCode) {
    if (!db.isOpen() || nativeCode.isEmpty())
        return true;
    return isConnectionLostCode(nativeCode);
}

// Class 57 is not matched as a whole: 57014, a cancelled statement, leaves the session usable.
bool isConnectionLostCode(const QString& code) {
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

void raiseDatabaseError(const QString& serverText, const QString& code, bool connectionLost) {
    if (connectionLost)
        throw EDatabaseError(
            QStringLiteral("A conexão com o banco de dados foi perdida.%1")
                .arg(serverText.isEmpty() ? QString() : QStringLiteral("\n") + serverText),
            code, true);
    throw EDatabaseError(serverText, code, false);
}

void raiseSqlError(const QSqlDatabase& db, const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    // The server's own words are preferred; text() also carries the driver's and serves only when
    // they are empty.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    raiseDatabaseError(text, code, isConnectionLost(db, code));
}

QSqlQuery execOrRaise(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    // A failed prepare skips exec, so lastError() still describes the prepare.
    ok = ok && q.exec();
    if (!ok)
        raiseSqlError(db, q.lastError());
    return q;
}

} // namespace plat::db
