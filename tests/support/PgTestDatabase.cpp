/*
 * Creates a throwaway database per object, opens the host connection on it and drops it again in
 * the destructor. Server-level statements go through short-lived superuser connections, while exec
 * and scalar use the lasting host connection, looked up by name in Qt's registry. One atomic
 * counter supplies the numbers for both database and admin connection names. The constructor's
 * order matters: create, apply settings, connect, prove the role, then register with the session.
 */
#include "tests/support/PgTestDatabase.h"

#include "platform/db/ChallengeAnswer.h"
#include "platform/db/DbError.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {
QAtomicInt g_counter;

// Opens a superuser connection under connName and leaves it registered with Qt; the caller removes
// it after its last handle is gone.
QSqlDatabase adminConnection(const QString& dbname, const QString& connName) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
    db.setHostName(PgTestDatabase::host());
    db.setPort(PgTestDatabase::port());
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(dbname);
    if (!db.open())
        throw std::runtime_error("cannot connect to the test server: " +
                                 db.lastError().text().toStdString());
    return db;
}

void runAdmin(const QString& dbname, const QString& sql) {
    const QString conn = QStringLiteral("admin_%1").arg(g_counter.fetchAndAddOrdered(1));
    {
        // The inner block destroys the query and the handle before removeDatabase, which Qt
        // requires to run with no copy of the connection in use.
        QSqlDatabase db = adminConnection(dbname, conn);
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error("admin statement failed: " +
                                     q.lastError().text().toStdString() + "\n" + sql.toStdString());
    }
    QSqlDatabase::removeDatabase(conn);
}
} // namespace

QString PgTestDatabase::host() {
    const QString h = qEnvironmentVariable("PGHOST");
    if (h.isEmpty())
        throw std::runtime_error("PGHOST is not set: run the tests through scripts/test");
    return h;
}

int PgTestDatabase::port() {
    // An unset or non-numeric PGPORT gives 0.
    return qEnvironmentVariableIntValue("PGPORT");
}

PgTestDatabase::PgTestDatabase(const QString& login, bool withRoleProof,
                               const QStringList& serverSettings) {
    const int n = g_counter.fetchAndAddOrdered(1);
    // The process id keeps test programs running side by side apart, and the counter separates
    // databases within one. Admin connections draw from the same counter, so numbers can skip:
    // t_4711_0 is created through admin_1.
    m_name = QStringLiteral("t_%1_%2").arg(getpid()).arg(n);
    const QString tmpl =
        qEnvironmentVariable("ESTORNO_TEMPLATE_DB", QStringLiteral("estorno_template"));
    // Issued from the postgres database, since the new one does not exist yet; the template must
    // have no other sessions while it is copied.
    runAdmin(QStringLiteral("postgres"),
             QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, tmpl));
    // PostgreSQL applies ALTER DATABASE ... SET to sessions that start afterwards, so this has to
    // precede the host's open().
    for (const QString& setting : serverSettings)
        runAdmin(QStringLiteral("postgres"),
                 QStringLiteral("ALTER DATABASE %1 SET %2").arg(m_name, setting));
    m_connection = QStringLiteral("host_%1").arg(m_name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    db.setHostName(host());
    db.setPort(port());
    db.setUserName(login);
    db.setDatabaseName(m_name);
    // Numerics arrive as text instead of being rounded through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open())
        throw std::runtime_error("cannot open the host connection: " +
                                 db.lastError().text().toStdString());
    if (withRoleProof) {
        try {
            proveRole(db, qEnvironmentVariable("ESTORNO_ROLE_PASSWORD"));
        } catch (const plat::db::EDatabaseError& e) {
            // Rethrown as std::runtime_error, so a failed proof reaches the caller as the same
            // type as the other setup errors here.
            throw std::runtime_error("cannot prove the role password: " +
                                     e.message().toStdString());
        }
    }
    m_handle = plat::db::Session::defaultSession().registerConnection(m_connection);
}

PgTestDatabase::~PgTestDatabase() {
    // Teardown reverses the setup: the session gives up the handle first, then the connection
    // closes and leaves Qt's registry, and the database is dropped last.
    plat::db::Session::defaultSession().unregisterConnection(m_handle);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    // An exception must not leave a destructor, so a failed drop is recorded as a test failure.
    // FORCE ends sessions still connected to the database, which would otherwise block the drop.
    try {
        runAdmin(QStringLiteral("postgres"),
                 QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

QSqlDatabase PgTestDatabase::db() const {
    // Passing false returns the connection as it is, without trying to reopen a closed one.
    return QSqlDatabase::database(m_connection, false);
}

void PgTestDatabase::exec(const QString& sql) const {
    QSqlQuery q(db());
    if (!q.exec(sql))
        throw std::runtime_error("statement failed: " + q.lastError().text().toStdString() + "\n" +
                                 sql.toStdString());
}

void PgTestDatabase::execAdmin(const QString& sql) const {
    runAdmin(m_name, sql);
}

QVariant PgTestDatabase::scalar(const QString& sql) const {
    QSqlQuery q(db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // A statement that yields no row throws just like one that fails; a row holding NULL returns a
    // null QVariant.
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error("scalar failed: " + q.lastError().text().toStdString() + "\n" +
                                 sql.toStdString());
    return q.value(0);
}

QVariant PgTestDatabase::scalarAdmin(const QString& sql) const {
    const QString conn = QStringLiteral("admin_%1").arg(g_counter.fetchAndAddOrdered(1));
    // Declared outside the block so that the result outlives the query and connection it was read
    // from.
    QVariant value;
    {
        QSqlDatabase db = adminConnection(m_name, conn);
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            throw std::runtime_error("admin scalar failed: " + q.lastError().text().toStdString() +
                                     "\n" + sql.toStdString());
        value = q.value(0);
    }
    QSqlDatabase::removeDatabase(conn);
    return value;
}

void PgTestDatabase::proveRole(const QSqlDatabase& db, const QString& secret) {
    plat::db::answerChallenge(db, QStringLiteral("SELECT brexo.desafio_papel()"),
                              QStringLiteral("SELECT brexo.set_role_brexo_user($1)"), secret);
}

QString PgTestDatabase::serverName() const {
    return QStringLiteral("host=%1 port=%2 dbname=%3").arg(host()).arg(port()).arg(m_name);
}

QProcessEnvironment PgTestDatabase::batchEnvironment(const QString& folder,
                                                     const QString& login) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ESTORNO_SERVER_NAME"), serverName());
    env.insert(QStringLiteral("ESTORNO_USER_NAME"), login);
    const QString ini = QDir(folder).filePath(QStringLiteral("estorno.ini"));
    // Written when missing, so an estorno.ini that a test has already put in the folder is kept.
    if (QFile f(ini); !f.exists() && f.open(QIODevice::WriteOnly))
        f.write("[database]\n");
    env.insert(QStringLiteral("ESTORNO_CONFIG"), ini);
    return env;
}
