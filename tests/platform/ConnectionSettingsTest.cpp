// The installation's connection settings: the INI file read as written, and the SERVER
// NAME connection string handed whole to libpq, against the real server.
#include "platform/db/ConnectionSettings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/PgTestDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// ESTORNO_CONFIG pointing at an INI file of the test's own, no ESTORNO_* overrides.
class ArquivoIni : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("estorno.ini"));
    QHash<QByteArray, QByteArray> saved;
    void SetUp() override {
        for (const char* name : {"ESTORNO_CONFIG", "ESTORNO_SERVER_NAME", "ESTORNO_USER_NAME",
                                 "ESTORNO_PASSWORD", "ESTORNO_ROLE_PASSWORD"}) {
            if (qEnvironmentVariableIsSet(name))
                saved.insert(name, qgetenv(name));
            qunsetenv(name);
        }
        qputenv("ESTORNO_CONFIG", QFile::encodeName(path));
    }
    void TearDown() override {
        qunsetenv("ESTORNO_CONFIG");
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            qputenv(it.key().constData(), it.value());
    }
    void write(const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

// Characters the INI syntax of QSettings takes as list separators, comments, quotes or
// escapes reach the connection as written; a value wholly in double quotes keeps its
// blanks and reads \" and \\ as " and \.
TEST_F(ArquivoIni, ValuesAreReadAsWritten) {
    struct Caso {
        const char* linha;
        const char* senha;
    } casos[] = {
        {"role_password=a,b;c\"d\\e", "a,b;c\"d\\e"},
        {"role_password = x;y # z ", "x;y # z"},
        {"role_password=\"  a\\\"b\\\\c;d \"", "  a\"b\\c;d "},
        {"role_password=\"", "\""},
        {"Role_Password=\\\\", "\\\\"},
        {"role_password=", ""},
    };
    for (const Caso& c : casos) {
        write(QByteArray("; installation settings\r\n[outra]\r\nrole_password=errada\r\n"
                         "[database]\r\n# the demo's form\r\n"
                         "server_name=\"host=/tmp/sock port=5432 dbname=estorno\"\r\n"
                         "user_name=brexo_app\r\n") +
              c.linha + "\r\n");
        const ConnectionSettings s = ConnectionSettings::load();
        EXPECT_EQ(s.rolePassword, QString::fromUtf8(c.senha)) << c.linha;
        EXPECT_EQ(s.serverName, QStringLiteral("host=/tmp/sock port=5432 dbname=estorno"))
            << c.linha;
        EXPECT_EQ(s.userName, QStringLiteral("brexo_app")) << c.linha;
    }
    qputenv("ESTORNO_ROLE_PASSWORD", "do ambiente");
    EXPECT_EQ(ConnectionSettings::load().rolePassword, QStringLiteral("do ambiente"));
}

class ServerName : public ::testing::Test {
protected:
    PgTestDatabase pg;
    Database db;
    void SetUp() override { db.setDatabaseName(QStringLiteral("Data_Base")); }
    void openWith(const QString& extra) {
        db.setParams({QStringLiteral("SERVER NAME=") + pg.serverName() + QLatin1Char(' ') + extra,
                      QStringLiteral("USER NAME=brexo_app")});
        db.open();
    }
    QString one(const QString& sql) {
        Query q;
        q.setSql({sql});
        q.open();
        return q.field(0).asString();
    }
};

// Every libpq keyword reaches the connection, quoted values included.
TEST_F(ServerName, LibpqKeywordsReachTheConnection) {
    openWith(QStringLiteral("application_name = 'relatorio \\'lote\\'' connect_timeout=5 "
                            "sslmode=prefer options='-c search_path=brexo_fis,public'"));
    EXPECT_EQ(one(QStringLiteral("SELECT current_setting('application_name')")),
              QStringLiteral("relatorio 'lote'"));
    EXPECT_EQ(one(QStringLiteral("SELECT current_setting('search_path')")),
              QStringLiteral("brexo_fis,public"));
    db.close();
}

// A keyword libpq does not know, a value it refuses, or a value the driver cannot pass on
// is an error that names it, and no connection is left behind.
TEST_F(ServerName, UnknownKeywordsAndBadValuesAreRefusedByName) {
    struct Caso {
        const char* extra;
        const char* nome;
    } casos[] = {
        {"sslmod=disable", "sslmod"},
        {"sslmode=sempre", "sslmode"},
        {"application_name='a;b'", "application_name"},
        {"dbname", "dbname"},
    };
    const QStringList before = QSqlDatabase::connectionNames();
    for (const Caso& c : casos) {
        QString message;
        try {
            openWith(QString::fromUtf8(c.extra));
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.nome)))
            << c.extra << ": " << message.toStdString();
        EXPECT_FALSE(db.connected()) << c.extra;
        EXPECT_EQ(QSqlDatabase::connectionNames(), before) << c.extra;
        db.close();
    }
}

} // namespace
