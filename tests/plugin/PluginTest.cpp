// The real plug-in, loaded with dlopen and called by its exported names, as the host does.
#include "host/app/PluginLoader.h"
#include "platform/db/Database.h"
#include "tests/support/PgTestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

const QString kPlugin = QStringLiteral(ESTORNO_PLUGIN_PATH);

TEST(Plugin, ExportsExactlyTheThreeEntryPoints) {
    QProcess nm;
    // Global symbols only: a debug build may keep a local one (std::piecewise_construct) in
    // the dynamic table, which no other object can bind to.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral("--extern-only"), kPlugin});
    ASSERT_TRUE(nm.waitForFinished());
    QStringList names;
    for (const QString& line :
         QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(' '), 2);
    names.sort();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_REstornoConsumoProprio"),
                           QStringLiteral("LibExit")}));
}

TEST(Plugin, HostHandleResolvesInsideTheLoadedLibrary) {
    PgTestDatabase pg;
    pg.exec(QStringLiteral("INSERT INTO brexo.brexo_session (name, c_value, n_value) VALUES "
                           "('*BDE*LANGUAGE', '2', 1), ('HOST', 'x', 2)"));
    {
        PluginLoader plugin(kPlugin);
        plugin.dbSync(pg.handle());
        EXPECT_EQ(pg.scalar(QStringLiteral("SELECT string_agg(name, ',') FROM brexo.brexo_session"))
                      .toString(),
                  QStringLiteral("HOST"));
        plugin.libExit();
        plugin.libExit(); // harmless
    }
    // The host's connection outlives the plug-in.
    EXPECT_TRUE(pg.db().isOpen());
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

QWidget* janelaRelatorio() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("F_REstornoConsumoProprio") && w->isVisible())
            return w;
    return nullptr;
}

TEST(Plugin, ReportWindowModelessForALowByteOfZeroAndModalOtherwise) {
    PgTestDatabase pg;
    pg.execAdmin(QStringLiteral("CALL brexo_demo.gerar(100)"));
    {
        PluginLoader plugin(kPlugin);
        plugin.dbSync(pg.handle());
        plugin.openReportFlag(256); // low byte 0: modeless, returns at once
        QWidget* modeless = janelaRelatorio();
        ASSERT_NE(modeless, nullptr);
        EXPECT_FALSE(modeless->isModal());
        modeless->close(); // hidden, not destroyed
        EXPECT_EQ(janelaRelatorio(), nullptr);

        // Watched until the modal window shows (a loaded machine may take a while), then closed.
        bool modal = false;
        QTimer vigia;
        int tentativas = 0;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w && ++tentativas < 1200)
                return;
            vigia.stop();
            if (w) {
                modal = w->objectName() == QStringLiteral("F_REstornoConsumoProprio");
                w->close();
            }
        });
        vigia.start(50);
        plugin.openReportFlag(0x101); // low byte 1: modal, returns when closed
        EXPECT_TRUE(modal);
        plugin.libExit();
    }
    EXPECT_TRUE(pg.db().isOpen());
}

TEST(Plugin, HandleOfAnotherSessionReachesTheHostAsAnError) {
    PgTestDatabase pg;
    const auto foreign =
        plat::db::Session::byName(QStringLiteral("Outra")).registerConnection(pg.connectionName());
    PluginLoader plugin(kPlugin);
    EXPECT_ANY_THROW(plugin.dbSync(foreign));
    plat::db::Session::byName(QStringLiteral("Outra")).unregisterConnection(foreign);
}

// After LibExit the library starts again when an export is called: the hand-over, the
// report window and a second LibExit work as after loading.
TEST(Plugin, ExportsAfterLibExitStartTheLibraryAgain) {
    PgTestDatabase pg;
    pg.execAdmin(QStringLiteral("CALL brexo_demo.gerar(100)"));
    PluginLoader plugin(kPlugin);
    plugin.dbSync(pg.handle());
    plugin.libExit();

    pg.exec(QStringLiteral("INSERT INTO brexo.brexo_session (name, c_value, n_value) VALUES "
                           "('*BDE*LANGUAGE', '2', 1)"));
    plugin.dbSync(pg.handle());
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT count(*) FROM brexo.brexo_session")).toInt(), 0);
    const plat::db::Database* db = plat::db::Database::findByAlias(QStringLiteral("Data_Base"));
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->params(), QStringList{QStringLiteral("LANGUAGE=2")});
    plugin.openReport(false);
    QWidget* janela = janelaRelatorio();
    ASSERT_NE(janela, nullptr);
    janela->close();
    plugin.libExit();
    EXPECT_EQ(plat::db::Database::findByAlias(QStringLiteral("Data_Base")), nullptr);
    EXPECT_TRUE(pg.db().isOpen());
}

QProcess* iniciarHost(const PgTestDatabase& pg, QObject* dono) {
    auto* host = new QProcess(dono);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ESTORNO_SERVER_NAME"), pg.serverName());
    env.insert(QStringLiteral("ESTORNO_USER_NAME"), QStringLiteral("brexo_app"));
    host->setProcessEnvironment(env);
    host->start(QStringLiteral(ESTORNO_HOST_PATH), {QStringLiteral("--smoke")});
    return host;
}

void esperarSmoke(QProcess& host) {
    ASSERT_TRUE(host.waitForFinished(300000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << out.toStdString() << host.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("hand-over: 4 of 4 parameters reached the plug-in")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("hand-over rows left: 0"))) << out.toStdString();
}

TEST(Plugin, HostProgramSmokeRun) {
    PgTestDatabase pg;
    QObject dono;
    esperarSmoke(*iniciarHost(pg, &dono));
}

// Host programs started at once on one database each get their own hand-over.
TEST(Plugin, TenHostProgramsAtOnceEachGetTheirOwnHandOver) {
    PgTestDatabase pg;
    QObject dono;
    std::vector<QProcess*> hosts;
    for (int i = 0; i < 10; ++i)
        hosts.push_back(iniciarHost(pg, &dono));
    for (QProcess* host : hosts)
        esperarSmoke(*host);
}

// The host program's own session set-up with a wrong role password: it fails, and the
// server's log holds the failing statement but never the password.
TEST(Plugin, HostProgramWithAWrongRolePasswordKeepsItOutOfTheServerLog) {
    PgTestDatabase pg;
    const QByteArray errada =
        "Errada-" + QByteArray::number(QRandomGenerator::global()->generate());
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ESTORNO_SERVER_NAME"), pg.serverName());
    env.insert(QStringLiteral("ESTORNO_USER_NAME"), QStringLiteral("brexo_app"));
    env.insert(QStringLiteral("ESTORNO_ROLE_PASSWORD"), QString::fromLatin1(errada));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(ESTORNO_HOST_PATH), {QStringLiteral("--smoke")});
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_NE(host.exitCode(), 0);
    const QByteArray saida = host.readAllStandardOutput() + host.readAllStandardError();
    EXPECT_FALSE(saida.contains(errada)) << saida.toStdString();
    QFile log(QDir(PgTestDatabase::host()).filePath(QStringLiteral("../server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray texto = log.readAll();
    EXPECT_TRUE(texto.contains("senha inválida para o papel BREXO_USER"))
        << "the failure was not logged";
    EXPECT_FALSE(texto.contains(errada)) << "the password is in the server log";
}

// A role password the host program cannot prove is told as the batch tool tells it: what is
// wrong and where to mend it, never the server's "ORA-01979".
TEST(Plugin, HostProgramSaysWhatIsWrongWithTheRolePassword) {
    PgTestDatabase pg;
    const QString certa = qEnvironmentVariable("ESTORNO_ROLE_PASSWORD");
    ASSERT_FALSE(certa.isEmpty());
    struct Caso {
        const char* nome;
        QString senha;
        QString antes; // run by the database's owner first
        QString esperado;
    } casos[] = {
        {"none configured", QString(), QString(),
         QStringLiteral("A senha do papel da aplicação não está configurada: escreva "
                        "role_password=...")},
        {"not the database's", QStringLiteral("outra"), QString(),
         QStringLiteral("A senha do papel da aplicação configurada não confere com a do banco")},
        // last: the database keeps no password for the role from here on
        {"the database has none", certa, QStringLiteral("DELETE FROM brexo.senha_papel"),
         QStringLiteral("(ou o banco ainda não tem senha para o papel): corrija role_password")},
    };
    // one file without settings, so that the role password is the environment's alone
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath(QStringLiteral("estorno.ini"));
    QFile arquivo(ini);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly) && arquivo.write("[database]\n") > 0);
    arquivo.close();
    for (const Caso& c : casos) {
        if (!c.antes.isEmpty())
            pg.execAdmin(c.antes);
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ESTORNO_CONFIG"), ini);
        env.insert(QStringLiteral("ESTORNO_SERVER_NAME"), pg.serverName());
        env.insert(QStringLiteral("ESTORNO_USER_NAME"), QStringLiteral("brexo_app"));
        env.insert(QStringLiteral("ESTORNO_ROLE_PASSWORD"), c.senha);
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(ESTORNO_HOST_PATH), {QStringLiteral("--smoke")});
        ASSERT_TRUE(host.waitForFinished(120000)) << c.nome;
        const QString erro = QString::fromUtf8(host.readAllStandardError());
        EXPECT_EQ(host.exitCode(), 1) << c.nome;
        EXPECT_TRUE(erro.contains(c.esperado)) << c.nome << ": " << erro.toStdString();
        EXPECT_FALSE(erro.contains(QStringLiteral("ORA-01979"))) << c.nome;
    }
}

} // namespace
