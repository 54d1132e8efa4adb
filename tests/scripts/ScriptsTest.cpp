// scripts/lib.sh against the private server: what the role password goes through.
#include "tests/support/PgTestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// load_host_db stores the role password's hash without the password ever being an
// argument of psql (any local user can read a program's arguments), and stores it as
// typed, whatever characters it holds.
TEST(Scripts, LoadHostDbKeepsTheRolePasswordOutOfPsqlArguments) {
    QTemporaryDir dir;
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    ASSERT_FALSE(psql.isEmpty());
    // A psql that writes down its arguments, then runs the real one.
    const QString log = dir.filePath(QStringLiteral("argumentos.log"));
    QFile shim(dir.filePath(QStringLiteral("psql")));
    ASSERT_TRUE(shim.open(QIODevice::WriteOnly));
    shim.write(QStringLiteral("#!/bin/bash\nprintf '%s\\n' \"$*\" >> '%1'\nexec '%2' \"$@\"\n")
                   .arg(log, psql)
                   .toUtf8());
    shim.close();
    shim.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString senha = QStringLiteral("Sé'nh\"a \\x;1,$(id) %s");
    const QString banco = QStringLiteral("s_%1").arg(getpid());
    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               dir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("ESTORNO_ROLE_PASSWORD"), senha);
    bash.setProcessEnvironment(env);
    bash.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("source '%1/scripts/lib.sh' && load_host_db %2")
                                   .arg(QStringLiteral(ESTORNO_SOURCE_DIR), banco)});
    ASSERT_TRUE(bash.waitForFinished(300000));
    const QString saida =
        QString::fromUtf8(bash.readAllStandardOutput() + bash.readAllStandardError());
    ASSERT_EQ(bash.exitCode(), 0) << saida.toStdString();
    EXPECT_FALSE(saida.contains(senha)) << saida.toStdString();

    QFile argumentos(log);
    ASSERT_TRUE(argumentos.open(QIODevice::ReadOnly));
    const QString chamadas = QString::fromUtf8(argumentos.readAll());
    EXPECT_GT(chamadas.count(QLatin1Char('\n')), 3);
    EXPECT_FALSE(chamadas.contains(QStringLiteral("Sé'nh"))) << chamadas.toStdString();

    bool confere = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("scripts"));
        db.setHostName(PgTestDatabase::host());
        db.setPort(PgTestDatabase::port());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(banco);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT brexo.confere_senha_papel('brexo_user', ?)"));
        q.addBindValue(senha);
        ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        confere = q.value(0).toBool();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scripts"));
    QProcess::execute(psql, {QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-d"),
                             QStringLiteral("postgres"), QStringLiteral("-c"),
                             QStringLiteral("DROP DATABASE IF EXISTS %1").arg(banco)});
    EXPECT_TRUE(confere);
}

} // namespace
