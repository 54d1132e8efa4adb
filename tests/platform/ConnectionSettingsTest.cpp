// The installation's connection settings: the INI file read as written, and the SERVER
// NAME connection string handed whole to libpq, against the real server.
#include "platform/db/ConnectionSettings.h"
#include "platform/app/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/PgTestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
        // it holds a password: only its owner may read it
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
        const ConnectionSettings s = ConnectionSettings::load(QStringLiteral("estorno"));
        EXPECT_EQ(s.rolePassword, QString::fromUtf8(c.senha)) << c.linha;
        EXPECT_EQ(s.serverName, QStringLiteral("host=/tmp/sock port=5432 dbname=estorno"))
            << c.linha;
        EXPECT_EQ(s.userName, QStringLiteral("brexo_app")) << c.linha;
    }
    qputenv("ESTORNO_ROLE_PASSWORD", "do ambiente");
    EXPECT_EQ(ConnectionSettings::load(QStringLiteral("estorno")).rolePassword,
              QStringLiteral("do ambiente"));
}

// The layers of a configuration, in a folder of the test's own (nothing under /etc is
// touched): the files beside the program, the system's and the user's, and the environment
// of a product named after the test, so that no installation's settings count.
class Camadas : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QString produto =
        QStringLiteral("estornoteste%1").arg(QCoreApplication::applicationPid());
    const QByteArray prefixo = produto.toUpper().toLatin1() + '_';
    const QString aoLado = dir.filePath(QStringLiteral("bin/estorno.ini"));
    const QString sistema = dir.filePath(QStringLiteral("etc/estorno.ini"));
    const QString usuario = dir.filePath(QStringLiteral("home/estorno.ini"));

    void TearDown() override {
        for (const char* v : {"CONFIG", "SERVER_NAME", "USER_NAME", "PASSWORD", "ROLE_PASSWORD",
                              "ROLE_PASSWORD_FILE", "SERVIDOR_LEITURA", "ESPERA_LEITURA"})
            qunsetenv(prefixo + v);
    }
    void ambiente(const char* nome, const QByteArray& valor) { qputenv(prefixo + nome, valor); }
    // A file with the given text and Unix mode.
    void escrever(const QString& arquivo, const QByteArray& texto, int modo = 0600) {
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
        ASSERT_EQ(f.write(texto), texto.size());
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), mode_t(modo)), 0);
    }
    ConnectionSettings carregar() const {
        return ConnectionSettings::load(produto, {aoLado, sistema, usuario});
    }
    // The error requireOrRaise gives; empty when there is none.
    static QString erro(const ConnectionSettings& s, bool papel = true) {
        try {
            s.requireOrRaise(papel);
        } catch (const plat::Exception& e) {
            return e.message();
        }
        return {};
    }
};

// Each value comes from the last layer that has it: beside the program, the system's file,
// the user's, the environment. A named file is the only file. Files that are missing are
// skipped; the error of a file that is there but cannot be used names it.
TEST_F(Camadas, EachValueFromTheLastLayerThatHasIt) {
    escrever(aoLado, "[database]\nserver_name=aolado\nespera_leitura=7\n", 0644);
    escrever(sistema, "[database]\nserver_name=\"host=erp dbname=erp\"\nuser_name=brexo_app\n",
             0640);
    escrever(usuario, "[database]\nrole_password=\" se;nha\"\n", 0600);
    ConnectionSettings s = carregar();
    EXPECT_EQ(erro(s), QString());
    EXPECT_EQ(s.serverName, QStringLiteral("host=erp dbname=erp"));
    EXPECT_EQ(s.userName, QStringLiteral("brexo_app"));
    EXPECT_EQ(s.rolePassword, QStringLiteral(" se;nha"));
    EXPECT_EQ(s.readWaitSeconds, 7);
    EXPECT_EQ(s.files, (QStringList{aoLado, sistema, usuario}));

    // the user's file over the system's, the environment over both
    escrever(usuario, "[database]\nuser_name=fiscal\nrole_password=x\n", 0600);
    ambiente("USER_NAME", "do_ambiente");
    ambiente("ESPERA_LEITURA", "0");
    s = carregar();
    EXPECT_EQ(s.serverName, QStringLiteral("host=erp dbname=erp"));
    EXPECT_EQ(s.userName, QStringLiteral("do_ambiente"));
    EXPECT_EQ(s.readWaitSeconds, 0);

    // a named file is the only one; the environment still goes over it
    const QString nomeado = dir.filePath(QStringLiteral("nomeado.ini"));
    escrever(nomeado, "[database]\nserver_name=nomeado\n", 0644);
    ambiente("CONFIG", QFile::encodeName(nomeado));
    s = carregar();
    EXPECT_EQ(s.files, QStringList{nomeado});
    EXPECT_EQ(s.serverName, QStringLiteral("nomeado"));
    EXPECT_EQ(s.userName, QStringLiteral("do_ambiente"));
    EXPECT_EQ(s.rolePassword, QString());
    EXPECT_TRUE(erro(s).contains(QStringLiteral("senha do papel"))) << erro(s).toStdString();
    EXPECT_EQ(erro(s, false), QString()); // a command that proves no role needs none

    // only the environment
    qunsetenv(prefixo + "CONFIG");
    QFile::remove(aoLado);
    QFile::remove(sistema);
    QFile::remove(usuario);
    ambiente("SERVER_NAME", "so_ambiente");
    s = carregar();
    EXPECT_TRUE(s.files.isEmpty());
    EXPECT_EQ(s.serverName, QStringLiteral("so_ambiente"));
    EXPECT_EQ(erro(s, false), QString());
}

// What cannot be used is refused before any connection, in words that name the file or the
// setting, what is wrong, and the mend.
TEST_F(Camadas, WhatCannotBeUsedIsRefusedByName) {
    const QString grande = dir.filePath(QStringLiteral("grande.ini"));
    const QString pasta = dir.filePath(QStringLiteral("pasta.ini"));
    QDir().mkpath(pasta);
    const QString senha = dir.filePath(QStringLiteral("senha"));
    const QByteArray completo = "[database]\nserver_name=erp\nuser_name=brexo_app\n";
    struct Caso {
        const char* nome;
        QString nomeado;    // ESTORNO_CONFIG; empty: unset
        QByteArray sistema; // the system's file (mode 0640); empty: none
        QByteArray usuario; // the user's file (mode 0600, or usuarioModo); empty: none
        int usuarioModo;
        QStringList esperado; // words of the error, each present
    } casos[] = {
        {"nomeado que falta",
         dir.filePath(QStringLiteral("falta.ini")),
         {},
         {},
         0600,
         {QStringLiteral("não existe"), dir.filePath(QStringLiteral("falta.ini"))}},
        {"nomeado é uma pasta",
         pasta,
         {},
         {},
         0600,
         {QStringLiteral("não é um arquivo comum"), pasta}},
        {"nomeado é um dispositivo",
         QStringLiteral("/dev/zero"),
         {},
         {},
         0600,
         {QStringLiteral("não é um arquivo comum"), QStringLiteral("/dev/zero")}},
        {"maior que uma configuração",
         grande,
         {},
         {},
         0600,
         {QStringLiteral("mais de 1024 KiB"), grande}},
        {"sem [database]",
         {},
         completo,
         "[outra]\nx=1\n",
         0600,
         {QStringLiteral("não tem a seção [database]"), usuario}},
        {"nenhum arquivo",
         {},
         {},
         {},
         0600,
         {QStringLiteral("Nenhuma configuração de conexão encontrada"), aoLado, sistema, usuario}},
        {"sem servidor",
         {},
         "[database]\nuser_name=u\n",
         "[database]\nrole_password=s\n",
         0600,
         {QStringLiteral("server_name"), sistema, usuario}},
        {"sem usuário",
         {},
         "[database]\nserver_name=erp\n",
         "[database]\nrole_password=s\n",
         0600,
         {QStringLiteral("user_name"), sistema}},
        {"senha do papel no arquivo do sistema",
         {},
         completo + "role_password=segredo\n",
         {},
         0600,
         {QStringLiteral("role_password (em %1)").arg(sistema), QStringLiteral("modo 0640"),
          QStringLiteral("chmod 600 %1").arg(usuario)}},
        {"senha num arquivo do usuário que outros leem",
         {},
         completo,
         "[database]\npassword=segredo\n",
         0644,
         {QStringLiteral("password (em %1)").arg(usuario), QStringLiteral("modo 0644")}},
        {"arquivo da senha que outros leem",
         {},
         completo,
         "[database]\nrole_password_file=" + QFile::encodeName(senha) + "\n",
         0600,
         {senha, QStringLiteral("modo 0604"), QStringLiteral("chmod 600")}},
        {"arquivo da senha que falta",
         {},
         completo,
         "[database]\nrole_password_file=" + QFile::encodeName(senha + u'x') + "\n",
         0600,
         {QStringLiteral("não existe"), senha + u'x', QStringLiteral("role_password_file")}},
        {"espera_leitura negativa",
         {},
         completo + "espera_leitura=-5\n",
         {},
         0600,
         {QStringLiteral("espera_leitura (em %1)").arg(sistema), QStringLiteral("\"-5\"")}},
        {"espera_leitura com unidade",
         {},
         completo + "espera_leitura=5s\n",
         {},
         0600,
         {QStringLiteral("espera_leitura"), QStringLiteral("\"5s\"")}},
        {"espera_leitura em palavras",
         {},
         completo + "espera_leitura=abc\n",
         {},
         0600,
         {QStringLiteral("espera_leitura"), QStringLiteral("\"abc\"")}},
        {"servidor_leitura inválido",
         {},
         completo + "servidor_leitura=host=r portas=1\n",
         {},
         0600,
         {QStringLiteral("servidor_leitura (em %1)").arg(sistema), QStringLiteral("portas")}},
        {"server_name inválido",
         {},
         "[database]\nserver_name=host=r sslmod=x\nuser_name=u\n",
         {},
         0600,
         {QStringLiteral("server_name (em %1)").arg(sistema), QStringLiteral("sslmod")}},
    };
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[database]\nserver_name=erp\n");
        f.write(QByteArray(ConnectionSettings::MaxFileSize, ';'));
    }
    escrever(senha, "segredo\n", 0604);
    for (const Caso& c : casos) {
        TearDown();
        QFile::remove(sistema);
        QFile::remove(usuario);
        if (!c.nomeado.isEmpty())
            ambiente("CONFIG", QFile::encodeName(c.nomeado));
        if (!c.sistema.isEmpty())
            escrever(sistema, c.sistema, 0640);
        if (!c.usuario.isEmpty())
            escrever(usuario, c.usuario, c.usuarioModo);
        const QString e = erro(carregar());
        EXPECT_FALSE(e.isEmpty()) << c.nome;
        for (const QString& palavra : c.esperado)
            EXPECT_TRUE(e.contains(palavra))
                << c.nome << ": \"" << palavra.toStdString() << "\" not in: " << e.toStdString();
        EXPECT_FALSE(e.contains(QStringLiteral("SERVER NAME"))) << c.nome;
        EXPECT_FALSE(e.contains(QStringLiteral("segredo"))) << c.nome;
    }

    // the environment's values are named by their variable
    TearDown();
    escrever(sistema, completo, 0640);
    QFile::remove(usuario);
    ambiente("ESPERA_LEITURA", "abc");
    const QString e = erro(carregar());
    EXPECT_TRUE(e.contains(QString::fromLatin1(prefixo + "ESPERA_LEITURA"))) << e.toStdString();
}

// The role's password in a private file of its own: its first line, wherever the setting
// is; role_password in a later layer (the environment included) goes over it.
TEST_F(Camadas, RolePasswordFromAPrivateFile) {
    const QString senha = dir.filePath(QStringLiteral("privado/senha_papel"));
    escrever(senha, "se;nha \"x\"\r\nsegunda linha\n", 0600);
    escrever(sistema,
             "[database]\nserver_name=erp\nuser_name=brexo_app\nrole_password_file=" +
                 QFile::encodeName(senha) + "\n",
             0644);
    ConnectionSettings s = carregar();
    EXPECT_EQ(erro(s), QString());
    EXPECT_EQ(s.rolePassword, QStringLiteral("se;nha \"x\""));
    escrever(usuario, "[database]\nrole_password=do_usuario\n", 0600);
    EXPECT_EQ(carregar().rolePassword, QStringLiteral("do_usuario"));
    ambiente("ROLE_PASSWORD_FILE", QFile::encodeName(senha));
    EXPECT_EQ(carregar().rolePassword, QStringLiteral("se;nha \"x\""));
    ambiente("ROLE_PASSWORD", "do_ambiente");
    EXPECT_EQ(carregar().rolePassword, QStringLiteral("do_ambiente"));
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

// The copy handed on leaves the password out, in every form libpq reads, and still reaches
// the same database; a value with no password is handed on as written.
TEST_F(ServerName, ThePasswordIsLeftOutOfTheCopyHandedOn) {
    const struct {
        QString valor;
        QString copia; // null: the same value
    } casos[] = {
        {QStringLiteral("estorno"), QString()},
        {QStringLiteral("host=h port=5 dbname=d"), QString()},
        {QStringLiteral("host=h password=segredo dbname=d"), QStringLiteral("dbname='d' host='h'")},
        {QStringLiteral("dbname=d password='se gr\\'edo' sslmode=disable"),
         QStringLiteral("dbname='d' sslmode='disable'")},
        {QStringLiteral("postgresql://u:segredo@h:5/d?application_name=a"),
         QStringLiteral("user='u' dbname='d' host='h' port='5' application_name='a'")},
        {QStringLiteral("host=h password='segredo"), QStringLiteral("")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(plat::db::serverNameWithoutPassword(c.valor),
                  c.copia.isNull() ? c.valor : c.copia)
            << c.valor.toStdString();

    const QString copia = plat::db::serverNameWithoutPassword(
        pg.serverName() + QStringLiteral(" password='nunca' application_name='copia'"));
    EXPECT_FALSE(copia.contains(QStringLiteral("nunca")));
    db.setParams({QStringLiteral("SERVER NAME=") + copia, QStringLiteral("USER NAME=brexo_app")});
    db.open();
    EXPECT_EQ(one(QStringLiteral("SELECT current_database() || ' ' || "
                                 "current_setting('application_name')")),
              pg.name() + QStringLiteral(" copia"));
}

} // namespace
