#include "host/app/HostSession.h"

#include "platform/db/ChallengeAnswer.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

HostSession::HostSession(const QString& connectionName) : m_connection(connectionName) {
    const auto settings = plat::db::ConnectionSettings::load(QStringLiteral("estorno"));
    settings.requireOrRaise();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    db.setUserName(settings.userName);
    db.setPassword(settings.password);
    plat::db::applyServerName(db, settings.serverName);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open())
        throw plat::db::EDatabaseError(
            QStringLiteral("Não foi possível conectar ao banco de dados: ") + db.lastError().text(),
            db.lastError().nativeErrorCode(), true);
    // The host prepares its own session; the plug-in later works on it as it is. The role
    // password is proven, never sent; a refused one is told as the batch tool tells it.
    plat::db::answerChallenge(db, QStringLiteral("SELECT brexo.desafio_papel()"),
                              QStringLiteral("SELECT brexo.set_role_brexo_user($1)"), settings);
    exec(QStringLiteral("SELECT brexo.set_nls_parameters()"));
    const QVariant first =
        scalar(QStringLiteral("SELECT min(codigo_empresa) FROM brexo_fis.empresa WHERE "
                              "brexo.permissao_empresa(codigo_empresa) = 1"));
    m_company = first.isNull() ? 1 : first.toInt();
    exec(QStringLiteral("SELECT pkg_brexo.set_empresa($1)"), {m_company});
    m_handle = plat::db::Session::defaultSession().registerConnection(m_connection);
}

HostSession::~HostSession() {
    plat::db::Session::defaultSession().unregisterConnection(m_handle);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void HostSession::exec(const QString& sql, const QVariantList& values) const {
    // Through libpq with the values out of line: none of them becomes part of a statement
    // text.
    std::vector<std::optional<QByteArray>> texts;
    for (const QVariant& v : values)
        texts.push_back(v.isNull() ? std::nullopt
                                   : std::optional<QByteArray>(v.toString().toUtf8()));
    plat::db::execParams(plat::db::nativeConnection(QSqlDatabase::database(m_connection, false)),
                         sql, texts);
}

QVariant HostSession::scalar(const QString& sql) const {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(sql))
        plat::db::raiseSqlError(db, q.lastError());
    return q.next() ? q.value(0) : QVariant();
}

QString HostSession::userName() const {
    return scalar(QStringLiteral("SELECT session_user")).toString();
}

QStringList HostSession::writeHandOver(int language) {
    const auto settings = plat::db::ConnectionSettings::load(QStringLiteral("estorno"));
    // Passwords stay out of the table, the one a connection string may hold too: the
    // plug-in works on this connection and never needs to open one of its own.
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(m_company)},
        {QStringLiteral("SERVER NAME"), plat::db::serverNameWithoutPassword(settings.serverName)},
        {QStringLiteral("USER NAME"), settings.userName},
    };
    int position = 1;
    QStringList lines;
    for (const auto& [name, value] : rows) {
        exec(QStringLiteral(
                 "INSERT INTO brexo.brexo_session (name, c_value, n_value) VALUES ($1, $2, $3)"),
             {QStringLiteral("*BDE*") + name, value, position++});
        lines << name + QLatin1Char('=') + value;
    }
    return lines;
}
