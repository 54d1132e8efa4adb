// scripts/lib.sh against the private server: what the role password goes through.
#include "platform/db/DbError.h"
#include "tests/support/PgTestDatabase.h"

#include <QCryptographicHash>
#include <QDir>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace {

// load_host_db stores the role password's hash without the password ever being an
// argument of psql (any local user can read a program's arguments) or, with the hash, part
// of a statement the server logs, and stores it as typed, whatever characters it holds: the
// application's login proves it.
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
    // every statement of the installation in the server's log, with its values
    env.insert(QStringLiteral("PGOPTIONS"),
               QStringLiteral("-c log_statement=all -c log_min_duration_statement=0"));
    bash.setProcessEnvironment(env);
    QFile serverLog(QDir(PgTestDatabase::host()).filePath(QStringLiteral("../server.log")));
    const qint64 inicioLog = serverLog.size();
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

    ASSERT_TRUE(serverLog.open(QIODevice::ReadOnly));
    serverLog.seek(inicioLog);
    const QByteArray logado = serverLog.readAll();
    EXPECT_TRUE(logado.contains("brexo.senha_papel")) << "the installation was not logged";
    EXPECT_FALSE(logado.contains(senha.toUtf8())) << "the password is in the server log";
    EXPECT_FALSE(logado.contains(
        QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha256).toHex()))
        << "the password's hash is in the server log";

    QString papel;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("scripts"));
        db.setHostName(PgTestDatabase::host());
        db.setPort(PgTestDatabase::port());
        db.setUserName(QStringLiteral("brexo_app"));
        db.setDatabaseName(banco);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        try {
            PgTestDatabase::proveRole(db, senha);
        } catch (const plat::db::EDatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT current_user")) && q.next());
        papel = q.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scripts"));
    QProcess::execute(psql, {QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-d"),
                             QStringLiteral("postgres"), QStringLiteral("-c"),
                             QStringLiteral("DROP DATABASE IF EXISTS %1").arg(banco)});
    EXPECT_EQ(papel, QStringLiteral("brexo_user"));
}

// A run of the scripts as root from a folder the postgres user cannot enter, with no runtime
// folder (su, sudo, cron): it says nothing of folders on standard error, and leaves nothing in
// the temporary folder (the private server's and Qt's runtime folder go with it).
TEST(Scripts, WithPgLeavesNothingInTheTemporaryFolderAndSaysNothingOfFolders) {
    QTemporaryDir tmp; // the scripts' temporary folder, which the postgres user may traverse
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    QTemporaryDir fechada; // where it is run from: the owner's alone
    QFile::setPermissions(fechada.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    for (const char* v : {"PGHOST", "PGPORT", "ESTORNO_TEMPLATE_DB"})
        env.remove(QString::fromLatin1(v));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(fechada.path());
    p.start(
        QStringLiteral(ESTORNO_SOURCE_DIR "/scripts/with-pg"),
        {QStringLiteral("bash"), QStringLiteral("-c"),
         QStringLiteral("test -d \"$XDG_RUNTIME_DIR\" && psql -X -Atq -d \"$ESTORNO_TEMPLATE_DB\" "
                        "-c 'SELECT 1'")});
    ASSERT_TRUE(p.waitForFinished(600000));
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    const QString erro = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << erro.toStdString();
    EXPECT_EQ(saida, QStringLiteral("1\n")) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral("could not change directory"))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << erro.toStdString();
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

// In an unpacked source tarball (no .git) the format check still reads every C++ file
// outside the build folders: a misformatted one fails it by name, and once scripts/format
// has rewritten it the check passes.
TEST(Scripts, FormatCheckWorksWithoutGit) {
    QTemporaryDir arvore;
    const QDir raiz(arvore.path());
    raiz.mkpath(QStringLiteral("scripts"));
    raiz.mkpath(QStringLiteral("src"));
    raiz.mkpath(QStringLiteral("build-x"));
    for (const char* f : {"scripts/format", "scripts/lib.sh", ".clang-format"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ESTORNO_SOURCE_DIR "/") + QLatin1String(f),
                                raiz.filePath(QLatin1String(f))))
            << f;
    const auto escrever = [&](const QString& arquivo, const QByteArray& texto) {
        QFile f(raiz.filePath(arquivo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    };
    escrever(QStringLiteral("src/a.cpp"), "int  f( ){return 1;}\n");
    escrever(QStringLiteral("build-x/CMakeCache.txt"), "");
    escrever(QStringLiteral("build-x/moc_gerado.cpp"), "int  g( ){return 2;}\n");
    const auto formatar = [&](const QStringList& args) {
        QProcess p;
        p.start(raiz.filePath(QStringLiteral("scripts/format")), args);
        p.waitForFinished(120000);
        return std::pair{p.exitCode(),
                         QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    };
    auto [saida, texto] = formatar({QStringLiteral("--check")});
    EXPECT_EQ(saida, 1) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("src/a.cpp"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("moc_gerado"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("fatal"))) << texto.toStdString();
    EXPECT_EQ(formatar({}).first, 0);
    std::tie(saida, texto) = formatar({QStringLiteral("--check")});
    EXPECT_EQ(saida, 0) << texto.toStdString();
}

} // namespace
