// Start-up, hand-over, data module and server look-ups against the real server.
#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"
#include "platform/db/Query.h"
#include "plugin/Biblioteca.h"
#include "session/ProvaPapel.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_FuncoesServidor.h"
#include "tests/support/PgTestDatabase.h"
#include "ui/U_Erro.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The library started and bound to a fresh host database, as after the host's DBSync.
class Biblioteca_ : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so its own database. As a member it is destroyed
    // after TearDown, so the library is shut down while the host connection still exists.
    PgTestDatabase pg;
    void SetUp() override { Biblioteca::Iniciar(); }
    // This also runs after a test that has already called Finalizar itself, so a repeated call has
    // to be harmless.
    void TearDown() override {
        Biblioteca::Finalizar();
        Biblioteca::Descarregar();
    }
    // Writes one row as the host would. A null value becomes SQL NULL and an empty one becomes '',
    // which are different cases for the reader. The position goes into n_value, which decides the
    // order of the parameter list, not the order of insertion.
    void handOver(const QString& name, const QString& value, int position) {
        pg.exec(
            QStringLiteral(
                "INSERT INTO brexo.brexo_session (name, c_value, n_value) VALUES ('%1', %2, %3)")
                .arg(name, value.isNull() ? QStringLiteral("NULL")
                                          : QLatin1Char('\'') + value + QLatin1Char('\''))
                .arg(position));
    }
    // Reads the global data module, so it may be used only between Iniciar and Finalizar, which
    // sets the pointer to null.
    plat::db::Database* db() const { return DataModule_Library->Database1; }
    int language() const { return DataModule_Library->siLangDispatcher_Main.activeLanguage(); }
};

TEST_F(Biblioteca_, HandOverRowsBecomeTheParameterListInOrderAndAreConsumed) {
    // Inserted with position 2 ahead of the row with position 1, so that a list built in insertion
    // order would fail.
    handOver(QStringLiteral("*BDE*USER NAME"), QStringLiteral("fiscal"), 2);
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    // The marker is removed wherever it occurs in the name, not only at the front, which leaves
    // "AB".
    handOver(QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("x"), 3);
    handOver(QStringLiteral("*BDE*NULO"), QString(), 4);
    // The marker is inside the name but not at its start, so the row is not part of the hand-over
    // and must survive. Its position 0 would put it first in the list if it were taken.
    handOver(QStringLiteral("X*BDE*HOST"), QStringLiteral("keep"), 0);
    handOver(QStringLiteral("HOST ROW"), QStringLiteral("keep"), 5);

    Biblioteca::DBSync(pg.handle());

    EXPECT_TRUE(db()->attached());
    // Sorted by position 1 to 4. The row with a NULL value still gives an entry, with nothing
    // after the equals sign.
    EXPECT_EQ(db()->params(),
              (QStringList{QStringLiteral("LANGUAGE=2"), QStringLiteral("USER NAME=fiscal"),
                           QStringLiteral("AB=x"), QStringLiteral("NULO=")}));
    EXPECT_EQ(language(), 2);
    // Seen from the host's own connection, with no commit by anyone.
    EXPECT_EQ(pg.scalar(QStringLiteral(
                            "SELECT count(*) FROM brexo.brexo_session WHERE name LIKE '*BDE*%'"))
                  .toInt(),
              0);
    EXPECT_EQ(pg.scalar(QStringLiteral(
                            "SELECT string_agg(name, ',' ORDER BY name) FROM brexo.brexo_session"))
                  .toString(),
              QStringLiteral("HOST ROW,X*BDE*HOST"));
}

TEST_F(Biblioteca_, LanguageDefaultsToOneAndRepeatedSyncEmptiesTheList) {
    struct Case {
        QString value; // null: no LANGUAGE row
        int expected;
    } cases[] = {{QStringLiteral("3"), 3},
                 {QStringLiteral("x"), 1},
                 {QStringLiteral(""), 1},
                 {QString(), 1}};
    // The cases share one running library, so their order matters: after "3" has set language 3,
    // "x" must bring it back to 1 rather than leave the earlier choice standing. The lower-case
    // name shows that the parameter is found whatever its case.
    for (const Case& c : cases) {
        // Null means that no row is written at all, whereas passing it to handOver would insert a
        // row with a NULL value.
        if (!c.value.isNull())
            handOver(QStringLiteral("*BDE*language"), c.value, 1);
        Biblioteca::DBSync(pg.handle());
        EXPECT_EQ(language(), c.expected) << c.value.toStdString();
    }
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    Biblioteca::DBSync(pg.handle());
    // The first sync consumed the only row, so this one finds none. It must replace the old list
    // with an empty one and return the language from 2 to 1.
    Biblioteca::DBSync(pg.handle());
    EXPECT_TRUE(db()->attached());
    EXPECT_TRUE(db()->params().isEmpty());
    EXPECT_EQ(language(), 1);
}

TEST_F(Biblioteca_, SyncClosesOpenDatasetsAndAttachingRunsNoAfterConnectStatement) {
    Biblioteca::DBSync(pg.handle());
    plat::db::Query q;
    q.setSql({QStringLiteral("SELECT 1")});
    // The query is left open on purpose; the second DBSync has to close it.
    q.open();
    Biblioteca::DBSync(pg.handle());
    EXPECT_FALSE(q.active());
    // None of the after-connect statements ran: no company chosen, the date style as the
    // host left it (the role is the host's own proof).
    EXPECT_EQ(EmpresaAtual(), 0);
    EXPECT_EQ(pg.scalar(QStringLiteral("SHOW datestyle")).toString(), QStringLiteral("ISO, MDY"));
}

// The permission is missing only while DBSync runs. The count after the GRANT shows that a failed
// hand-over did not consume its row.
TEST_F(Biblioteca_, FailingHandOverPropagatesAndKeepsTheRows) {
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    pg.execAdmin(QStringLiteral("REVOKE ALL ON brexo.brexo_session FROM brexo_user"));
    EXPECT_THROW(Biblioteca::DBSync(pg.handle()), plat::db::EDatabaseError);
    pg.execAdmin(QStringLiteral("GRANT ALL ON brexo.brexo_session TO brexo_user"));
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT count(*) FROM brexo.brexo_session")).toInt(), 1);
}

// Another host program on the same database: a connection, and so a backend, of its own.
class OutroPrograma {
public:
    explicit OutroPrograma(const PgTestDatabase& pg) {
        // The connection has a name of its own, because adding one under a name already in use
        // would replace that connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_nome);
        db.setHostName(PgTestDatabase::host());
        db.setPort(PgTestDatabase::port());
        db.setUserName(QStringLiteral("brexo_app"));
        db.setDatabaseName(pg.name());
        if (!db.open())
            throw std::runtime_error("cannot open the second connection: " +
                                     db.lastError().text().toStdString());
        // as a host program prepares its session
        ProvaPapel::provar(db, plat::db::ConnectionSettings::load(QStringLiteral("estorno")));
    }
    // removeDatabase needs every QSqlDatabase handle to the connection to be gone. The
    // constructor's local handle has ended by now, and the temporary used for close() dies with
    // its statement.
    ~OutroPrograma() {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    // Fetches the connection by name on each call, with false so that a closed connection is not
    // silently reopened. The result is the first column of the first row as text. A statement
    // without rows, such as an INSERT, gives a null string, so it serves for those too.
    QString scalar(const QString& sql) const {
        QSqlQuery q(QSqlDatabase::database(m_nome, false));
        if (!q.exec(sql))
            throw std::runtime_error("statement failed: " + q.lastError().text().toStdString());
        return q.next() ? q.value(0).toString() : QString();
    }

private:
    // Set before the constructor body uses it. The name is the same for every instance, so only
    // one may exist at a time.
    QString m_nome = QStringLiteral("outro_programa");
};

// Host programs that share the database each hand over and record their own rows: one
// session's DBSync, or its clean-up of recorded inconsistencies, neither sees nor deletes
// another's, and a row left by an ended backend whose process id came round again stays
// out of sight.
TEST_F(Biblioteca_, SessionRowsBelongToTheBackendThatWroteThem) {
    OutroPrograma outro(pg);
    // Both sessions use the name *BDE*LANGUAGE with different values, so a row leaking across
    // would show as a 3 or as a second entry.
    outro.scalar(QStringLiteral("INSERT INTO brexo.brexo_session (name, c_value, n_value) VALUES "
                                "('*BDE*LANGUAGE', '3', 1), ('*BDE*USER NAME', 'outro', 2)"));
    outro.scalar(QStringLiteral(
        "INSERT INTO brexo_fis.inconsistencia_contabilizacao (codigo_empresa, descricao_erro) "
        "VALUES (1, 'do outro'), (2, 'do outro')"));
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    // Run on both connections: the same statement gives different rows depending on which backend
    // asks.
    const QString linhasVisiveis =
        QStringLiteral("SELECT string_agg(name || '=' || c_value, ',' ORDER BY n_value) "
                       "FROM brexo.brexo_session");
    EXPECT_EQ(pg.scalar(linhasVisiveis).toString(), QStringLiteral("*BDE*LANGUAGE=2"));

    Biblioteca::DBSync(pg.handle());
    EXPECT_EQ(db()->params(), QStringList{QStringLiteral("LANGUAGE=2")});
    EXPECT_EQ(language(), 2);
    EXPECT_EQ(outro.scalar(linhasVisiveis), QStringLiteral("*BDE*LANGUAGE=3,*BDE*USER NAME=outro"));

    // The accounting path with nothing recorded by this session shows no list and clears
    // only this session's rows.
    QString listaMostrada;
    // An unexpected modal list would block Translate and hang the test. A timer still fires inside
    // the dialog's own event loop, so it can note the dialog's name and close it, and the test
    // then fails on the name instead.
    QTimer usuario; // closes a list that should not have come up
    QObject::connect(&usuario, &QTimer::timeout, [&] {
        if (QWidget* janela = QApplication::activeModalWidget()) {
            listaMostrada = janela->objectName();
            janela->close();
        }
    });
    usuario.start(10);
    F_Erro->Translate(nullptr, plat::Exception(QStringLiteral("CTB_ONLINE: falha")));
    EXPECT_EQ(listaMostrada, QString());
    // Zero rows for this session alone proves little, as the other's rows are hidden from it. The
    // query on the other connection below shows that they were not deleted.
    EXPECT_EQ(
        pg.scalar(QStringLiteral("SELECT count(*) FROM brexo_fis.inconsistencia_contabilizacao"))
            .toInt(),
        0);
    EXPECT_EQ(outro.scalar(QStringLiteral(
                  "SELECT string_agg(codigo_empresa::text, ',' ORDER BY codigo_empresa) "
                  "FROM brexo_fis.inconsistencia_contabilizacao")),
              QStringLiteral("1,2"));

    // The row planted next carries this backend's own process id but a start time in 2000, as if
    // an ended backend had once had the same id. It goes directly into brexo_session_backend so
    // that both columns can be chosen.
    const QString pid = pg.scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    pg.execAdmin(
        QStringLiteral(
            "INSERT INTO brexo.brexo_session_backend (pid, inicio, name, c_value, n_value) "
            "VALUES (%1, TIMESTAMPTZ '2000-01-01 00:00:00+00', '*BDE*LANGUAGE', '9', 1)")
            .arg(pid));
    // The planted row has position 1 and this one position 2. Matching on the process id alone
    // would give LANGUAGE=9 followed by LANGUAGE=3.
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 2);
    Biblioteca::DBSync(pg.handle());
    EXPECT_EQ(db()->params(), QStringList{QStringLiteral("LANGUAGE=3")});
}

TEST_F(Biblioteca_, FinishTwiceIsHarmless) {
    Biblioteca::DBSync(pg.handle());
    Biblioteca::Finalizar();
    EXPECT_EQ(DataModule_Library, nullptr);
    Biblioteca::Finalizar();
    // The library was only attached to the host's connection, so shutting it down must leave that
    // connection open and usable.
    EXPECT_TRUE(pg.db().isOpen());
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// A connection of the library's own: the three after-connect statements.
class ConexaoPropria : public ::testing::Test {
protected:
    PgTestDatabase pg;
    // Declared after pg and so destroyed before it, which ends the library's own connection while
    // the test database is still there.
    std::unique_ptr<TDataModule_Library> dm = std::make_unique<TDataModule_Library>();
    // Replaces the whole parameter list and then opens the connection, which runs the
    // after-connect statements. A null company leaves the parameter out, which is a different case
    // from a value that is not a number.
    void connectWith(const QString& defaultCompany) {
        QStringList params{QStringLiteral("SERVER NAME=") + pg.serverName(),
                           QStringLiteral("USER NAME=brexo_app")};
        if (!defaultCompany.isNull())
            params << QStringLiteral("DEFAULT COMPANY=") + defaultCompany;
        dm->Database1->setParams(params);
        dm->Database1->open();
    }
    // Asks through the library's own Query, so the answer reflects the role and date style of that
    // connection and not those of pg. The connection must be open and the statement must return a
    // row.
    QString one(const QString& sql) {
        plat::db::Query q;
        q.setSql({sql});
        q.open();
        return q.field(0).asString();
    }
};

TEST_F(ConexaoPropria, RoleDateStyleAndDefaultCompany) {
    struct Case {
        QString value;
        int company;
    } cases[] = {{QStringLiteral("3"), 3}, {QStringLiteral("abc"), 1}, {QString(), 1}};
    for (const Case& c : cases) {
        connectWith(c.value);
        EXPECT_EQ(EmpresaAtual(), c.company) << c.value.toStdString();
        EXPECT_EQ(one(QStringLiteral("SELECT current_user")), QStringLiteral("brexo_user"));
        // Day first, '02/03/2024' is 2 March and gives 2024-03-02; read month first it would be
        // 2024-02-03.
        EXPECT_EQ(one(QStringLiteral("SELECT CAST('02/03/2024' AS date)::text")),
                  QStringLiteral("2024-03-02"));
        // Closing makes the next case open afresh, since the statements run when the connection
        // opens.
        dm->Database1->close();
    }
}

// The server logs the failing statement; the password it was given must not be in it.
TEST_F(ConexaoPropria, WrongRolePasswordFailsTheConnectionAndNeverReachesTheServerLog) {
    const QByteArray saved = qgetenv("ESTORNO_ROLE_PASSWORD");
    // The random number makes the password unique to this run, so finding it in the log can only
    // come from this attempt.
    const QByteArray errada =
        "Errada-" + QByteArray::number(QRandomGenerator::global()->generate());
    qputenv("ESTORNO_ROLE_PASSWORD", errada);
    EXPECT_THROW(connectWith(QStringLiteral("1")), plat::db::EDatabaseError);
    // Restored before the ASSERT below, which may leave the test early and would otherwise leave
    // the wrong password to later tests in the same process.
    qputenv("ESTORNO_ROLE_PASSWORD", saved);
    // The host is a directory path here, and the log is expected one level above it.
    QFile log(QDir(PgTestDatabase::host()).filePath(QStringLiteral("../server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray texto = log.readAll();
    // Shows that the failed statement did reach this log; without it, an empty or wrong file would
    // pass the password check that follows.
    EXPECT_TRUE(texto.contains("senha inválida para o papel BREXO_USER"))
        << "the failure was not logged";
    EXPECT_FALSE(texto.contains(errada)) << "the password is in the server log";
    // The same data module must be able to connect after the failure, once the right password is
    // back.
    dm->Database1->close();
    connectWith(QStringLiteral("1"));
    EXPECT_EQ(EmpresaAtual(), 1);
}

TEST_F(ConexaoPropria, SetEmpresaMakesTheCompanyCurrent) {
    connectWith(QStringLiteral("1"));
    dm->SetEmpresa(7);
    EXPECT_EQ(EmpresaAtual(), 7);
}

TEST(DataModule, TranslationFileBesideTheProgramActivatesTheLocalizer) {
    const QString path = QDir(TDataModule_Library::pastaExecutavel())
                             .filePath(QStringLiteral("traducaodevexpress.ini"));
    // A file left by an interrupted run would make the first check fail. When there is none,
    // remove just returns false.
    QFile::remove(path);
    {
        TDataModule_Library dm;
        EXPECT_FALSE(dm.cxLocalizer.active());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Portuguese]\nOK=Confirmar\n[Spanish]\nOK=Aceptar\n");
    f.close();
    {
        // The file is looked for while the module is constructed, so each stage builds a new one.
        // With two languages in the file, index 1 selects the second, Spanish.
        TDataModule_Library dm;
        EXPECT_TRUE(dm.cxLocalizer.active());
        EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("OK"), QStringLiteral("OK")),
                  QStringLiteral("Aceptar"));
    }
    // WriteOnly truncates the file, so the Spanish section is gone and only one language is left.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Portuguese]\nOK=Confirmar\n");
    f.close();
    {
        TDataModule_Library dm; // index 1 is cut back to the only language
        EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("OK"), QStringLiteral("OK")),
                  QStringLiteral("Confirmar"));
    }
    QFile::remove(path);
}

// The base SetUp has to run first, as DBSync needs the library started, and overriding it means
// nothing else would call it.
class Consultas : public Biblioteca_ {
protected:
    void SetUp() override {
        Biblioteca_::SetUp();
        Biblioteca::DBSync(pg.handle());
    }
    // Encodes a small image in memory. Its width and height differ, so the size check on the logo
    // would notice them being swapped.
    static QByteArray bmp() {
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray data;
        QBuffer b(&data);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
        return data;
    }
};

TEST_F(Consultas, NomeEmpresa) {
    pg.exec(
        QStringLiteral("INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social, cgc) VALUES "
                       "(1, 'Indústria e Comércio Ltda', '1'), (2, 'Sem nome', '2')"));
    pg.exec(
        QStringLiteral("UPDATE brexo_fis.empresa SET razao_social = '' WHERE codigo_empresa = 2"));
    // Only unaccented letters are raised to capitals; ú and é stay as they were stored.
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("INDúSTRIA E COMéRCIO LTDA"));
    // A missing company and an empty name give the same result. QString() compares equal to any
    // empty string, so the check does not tell null from empty.
    EXPECT_EQ(NomeEmpresa(99), QString());
    EXPECT_EQ(NomeEmpresa(2), QString());
    // Zero or less never asks the server: it answers with no connection at all.
    DataModule_Library->Database1->close();
    // With the connection closed and no parameters to reopen it, anything that asks the server
    // fails, as the last line of the test confirms for company 1.
    DataModule_Library->Database1->setParams({});
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-5), QStringLiteral("<Todas>"));
    EXPECT_THROW(NomeEmpresa(1), plat::db::EDatabaseError);
}

TEST_F(Consultas, LogotipoOnlyFromAWindowsBitmapAndNeverFails) {
    pg.exec(QStringLiteral(
        "INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (1, 'A', '1')"));
    pg.exec(QStringLiteral("SELECT pkg_brexo.set_empresa(1)"));
    EXPECT_EQ(LogotipoEmpresa(), nullptr); // null logo
    QSqlQuery q(pg.db());
    q.prepare(QStringLiteral("UPDATE brexo_fis.empresa SET logotipo = ? WHERE codigo_empresa = 1"));
    q.addBindValue(bmp());
    ASSERT_TRUE(q.exec());
    auto logo = LogotipoEmpresa();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(4, 3));
    // The same prepared UPDATE runs again with a new value. These bytes do not begin with the BM
    // signature of a bitmap, so no logo may come back, and no exception either.
    q.addBindValue(QByteArray("\x89PNG not a bitmap"));
    ASSERT_TRUE(q.exec());
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
    pg.exec(QStringLiteral("SELECT pkg_brexo.set_empresa(42)")); // no row
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
    DataModule_Library->Database1->close(); // database error
    // In this same state NomeEmpresa(1) throws, but the logo look-up has to answer with null.
    DataModule_Library->Database1->setParams({});
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
}

TEST_F(Consultas, ClockCompanyUserAndRights) {
    // Both times are wall-clock values. The margin of under five seconds allows for the time the
    // query takes.
    EXPECT_LT(qAbs(DataHoraServidor().secsTo(plat::db::wallClock(QDateTime::currentDateTime()))),
              5);
    EXPECT_EQ(EmpresaAtual(), 0); // null reads as 0
    pg.exec(QStringLiteral("SELECT pkg_brexo.set_empresa(12)"));
    EXPECT_EQ(EmpresaAtual(), 12);
    // This is the login name, not the role brexo_user that current_user reports in the connection
    // tests above.
    EXPECT_EQ(UsuarioBanco(), QStringLiteral("brexo_app"));
    EXPECT_FALSE(TemPermissao(QStringLiteral("print"), QStringLiteral("F_REstornoConsumoProprio")));
    // The row holds user, form and action, while TemPermissao takes the action before the form.
    // The last check keeps user and action and changes only the form, so a right must not spread
    // to other forms.
    pg.execAdmin(QStringLiteral("INSERT INTO brexo.direito_acesso VALUES ('brexo_app', "
                                "'F_REstornoConsumoProprio', 'print')"));
    EXPECT_TRUE(TemPermissao(QStringLiteral("print"), QStringLiteral("F_REstornoConsumoProprio")));
    EXPECT_FALSE(TemPermissao(QStringLiteral("print"), QStringLiteral("F_Outra")));
}

} // namespace
