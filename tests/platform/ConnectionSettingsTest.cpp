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
#include <QScopeGuard>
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

// Where the settings come from: the environment over a file; the file ESTORNO_CONFIG names,
// else the first found of the user's, the system's and the one beside the executable. A
// file that is named or found but cannot be used, and no settings at all, are errors that
// say which file. The product's name is the test's own, so no installation's files count.
TEST(OrdemDaConfiguracao, EnvironmentThenNamedUserSystemAndBesideTheProgram) {
    const QString produto =
        QStringLiteral("estornoteste%1").arg(QCoreApplication::applicationPid());
    const QByteArray prefixo = produto.toUpper().toLatin1() + '_';
    QTemporaryDir home;
    const QString usuario = home.filePath(produto + u'/' + produto + QStringLiteral(".ini"));
    const QString sistema = QStringLiteral("/etc/%1/%1.ini").arg(produto);
    const QString aoLado =
        QDir(QCoreApplication::applicationDirPath()).filePath(produto + QStringLiteral(".ini"));
    const QString nomeado = home.filePath(QStringLiteral("nomeado.ini"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    const bool podeSistema = QDir().mkpath(QFileInfo(sistema).path());
    const auto limpar = [&] {
        for (const QString& f : {usuario, sistema, aoLado, nomeado})
            QFile::remove(f);
        QDir(nomeado).removeRecursively();
        for (const char* v : {"CONFIG", "SERVER_NAME", "USER_NAME"})
            qunsetenv(prefixo + v);
    };
    const auto fim = qScopeGuard([&] {
        limpar();
        QDir().rmdir(QFileInfo(sistema).path());
        qunsetenv("XDG_CONFIG_HOME");
    });
    const auto escrever = [](const QString& arquivo, const QByteArray& texto) {
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
    };
    const auto servidor = [](const char* nome) {
        return QByteArray("[database]\nserver_name=") + nome + "\nuser_name=u_" + nome + "\n";
    };

    enum Onde { Usuario = 1, Sistema = 2, AoLado = 4, Nomeado = 8 };
    struct Caso {
        const char* nome;
        int arquivos;             // which files exist, each naming itself as the server
        const char* nomear;       // ESTORNO_CONFIG: "nomeado", "falta", "pasta"; null: unset
        const char* ambiente;     // ESTORNO_SERVER_NAME; null: unset
        const char* semSecao;     // the file that has no [database]: "usuario", "nomeado"
        const char* servidor;     // expected server; null: an error
        const char* usuarioBanco; // expected user name
        const char* erro;         // expected words of the error
    } casos[] = {
        {"só ao lado", AoLado, nullptr, nullptr, nullptr, "aolado", "u_aolado", nullptr},
        {"sistema antes de ao lado", Sistema | AoLado, nullptr, nullptr, nullptr, "sistema",
         "u_sistema", nullptr},
        {"usuário antes do sistema", Usuario | Sistema | AoLado, nullptr, nullptr, nullptr,
         "usuario", "u_usuario", nullptr},
        {"nomeado antes de todos", Usuario | Sistema | AoLado | Nomeado, "nomeado", nullptr,
         nullptr, "nomeado", "u_nomeado", nullptr},
        {"ambiente sobre o arquivo", Usuario, nullptr, "ambiente", nullptr, "ambiente", "u_usuario",
         nullptr},
        {"só o ambiente", 0, nullptr, "ambiente", nullptr, "ambiente", "", nullptr},
        {"nomeado que falta", Usuario, "falta", nullptr, nullptr, nullptr, nullptr, "não existe"},
        {"nomeado ilegível", Usuario, "pasta", nullptr, nullptr, nullptr, nullptr,
         "não pôde ser lido"},
        {"nomeado sem [database]", Usuario | Nomeado, "nomeado", nullptr, "nomeado", nullptr,
         nullptr, "não tem a seção [database]"},
        {"encontrado sem [database]", Usuario | Sistema, nullptr, nullptr, "usuario", nullptr,
         nullptr, "não tem a seção [database]"},
        {"nenhuma configuração", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
         "Nenhuma configuração de conexão encontrada"},
    };
    QStringList naoRodados;
    for (const Caso& c : casos) {
        limpar();
        if ((c.arquivos & Sistema) && !podeSistema) {
            naoRodados << QString::fromUtf8(c.nome);
            continue;
        }
        const struct {
            int onde;
            QString arquivo;
            const char* nome;
        } lugares[] = {{Usuario, usuario, "usuario"},
                       {Sistema, sistema, "sistema"},
                       {AoLado, aoLado, "aolado"},
                       {Nomeado, nomeado, "nomeado"}};
        for (const auto& l : lugares)
            if (c.arquivos & l.onde) {
                ASSERT_TRUE(escrever(l.arquivo, c.semSecao && qstrcmp(c.semSecao, l.nome) == 0
                                                    ? QByteArray("[outra]\nserver_name=x\n")
                                                    : servidor(l.nome)))
                    << c.nome << ": " << l.arquivo.toStdString();
            }
        QString arquivoNomeado;
        if (c.nomear) {
            arquivoNomeado = qstrcmp(c.nomear, "falta") == 0
                                 ? home.filePath(QStringLiteral("falta.ini"))
                                 : nomeado;
            if (qstrcmp(c.nomear, "pasta") == 0)
                QDir().mkpath(nomeado); // a folder cannot be read as a file
            qputenv(prefixo + "CONFIG", QFile::encodeName(arquivoNomeado));
        }
        if (c.ambiente)
            qputenv(prefixo + "SERVER_NAME", c.ambiente);

        const ConnectionSettings s = ConnectionSettings::load(produto);
        QString erro;
        try {
            s.requireOrRaise();
        } catch (const plat::Exception& e) {
            erro = e.message();
        }
        if (c.servidor) {
            EXPECT_TRUE(erro.isEmpty()) << c.nome << ": " << erro.toStdString();
            EXPECT_EQ(s.serverName, QString::fromUtf8(c.servidor)) << c.nome;
            EXPECT_EQ(s.userName, QString::fromUtf8(c.usuarioBanco)) << c.nome;
        } else {
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro)))
                << c.nome << ": " << erro.toStdString();
            // the error names the file it is about, or every file looked for
            if (!arquivoNomeado.isEmpty())
                EXPECT_TRUE(erro.contains(arquivoNomeado)) << c.nome << ": " << erro.toStdString();
            else if (c.semSecao)
                EXPECT_TRUE(erro.contains(usuario)) << c.nome << ": " << erro.toStdString();
            else
                for (const QString& f : {usuario, sistema, aoLado})
                    EXPECT_TRUE(erro.contains(f)) << c.nome << ": " << erro.toStdString();
        }
    }
    if (!naoRodados.isEmpty())
        GTEST_SKIP() << "cannot write under /etc here; not run: "
                     << naoRodados.join(QStringLiteral(", ")).toStdString();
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
