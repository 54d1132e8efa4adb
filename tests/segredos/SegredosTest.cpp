// Every secret against a server that logs every statement with its values: the role
// password, its hash (the key of the proof), the login's password and one written inside
// SERVER NAME. The batch tool and the host program run as a user runs them; the report
// window runs on the host's connection, as inside the host.
#include "platform/app/Application.h"
#include "platform/db/ChallengeAnswer.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/dbwidgets/DBLookupComboBox.h"
#include "platform/dbwidgets/RadioGroup.h"
#include "plugin/Biblioteca.h"
#include "reports/estorno/U_REstornoConsumoProprio.h"
#include "tests/support/Modal.h"
#include "tests/support/PgTestDatabase.h"
#include "ui/U_Preview.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the batch tool, the host program and the report window with freshly made passwords, then
// searches the bytes the server logged meanwhile for those passwords and for the role password and
// its hash. A log offset taken first and the log read last mark out that stretch. The logged
// answers are then replayed from new connections. A second test sends lists of statements through
// one session as it moves from the bare login, to a typed SET ROLE, to forged proofs and at last
// to a right answer, so the order of its steps matters.
QString logDoServidor() {
    return QDir(PgTestDatabase::host()).filePath(QStringLiteral("../server.log"));
}

// The offset from which logDesde later reads. The log is shared with whatever else uses this
// server, so reading from here keeps older entries out of the search.
qint64 tamanhoDoLog() {
    return QFile(logDoServidor()).size();
}

// What the server logged from the given offset on.
QByteArray logDesde(qint64 inicio) {
    QFile log(logDoServidor());
    // An unreadable log has to stop the test: returned as empty bytes, it would satisfy the checks
    // that a secret is absent.
    if (!log.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the server log");
    log.seek(inicio);
    return log.readAll();
}

// Appends a 64-bit random number in base 36, at most 13 digits, so that a hit in the log can
// hardly be anything but this run's secret. Letters, digits and the prefix's hyphen need no
// escaping inside the quoted password of the server name.
QString aleatorio(const char* prefixo) {
    return QString::fromLatin1(prefixo) +
           QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Outcome of one program run. codigo is the exit code, or -1 when the program did not start,
// crashed or ran out of time; saida is standard output followed by standard error, not interleaved
// as they were written.
struct Processo {
    int codigo;
    QString saida;
};

Processo rodar(const QString& programa, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programa, args);
    // Five minutes at most. A program that cannot be started also ends here, since waitForFinished
    // returns false for it too.
    if (!p.waitForFinished(300000))
        return {-1, QStringLiteral("did not finish")};
    // After a crash exitCode() means nothing, so it is replaced by -1, which cannot pass for the 0
    // the callers expect.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// A connection of the application's login that has not proven anything.
class LoginSemProva {
public:
    // Opens the connection without a password and asks for no challenge, so the session is the
    // bare login. Qt keeps connections in a table by name, and adding a name twice replaces the
    // first; the counter gives each object its own (sem_prova_1, sem_prova_2), which lets two of
    // them be open side by side.
    explicit LoginSemProva(const PgTestDatabase& pg)
        : m_nome(QStringLiteral("sem_prova_%1").arg(++contador)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_nome);
        db.setHostName(PgTestDatabase::host());
        db.setPort(PgTestDatabase::port());
        db.setUserName(QStringLiteral("brexo_app"));
        db.setDatabaseName(pg.name());
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    // The handle used for closing is a temporary, gone before removeDatabase runs, as Qt wants no
    // handle left by then. Queries on this connection must be gone as well: declare them after the
    // object, so that they are destroyed first.
    ~LoginSemProva() {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    // Looks the connection up by name instead of keeping a handle in the object. The false stops
    // Qt from reopening a closed connection behind the test's back.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }

private:
    static inline int contador = 0;
    QString m_nome;
};

TEST(Segredos, AServerLogOfEveryStatementHoldsNoSecret) {
    const QString senhaPapel = qEnvironmentVariable("ESTORNO_ROLE_PASSWORD");
    // An empty password would make the search below meaningless, since any text contains the empty
    // string.
    ASSERT_FALSE(senhaPapel.isEmpty());
    const QByteArray hashPapel =
        QCryptographicHash::hash(senhaPapel.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString senhaLogin = aleatorio("Login-");
    const QString senhaNoServidor = aleatorio("Conexao-");

    // Taken before the fixture is built, so that the statements of the fixture's own setup are
    // searched too.
    const qint64 inicio = tamanhoDoLog();
    // The two settings make the server log each statement and its duration, with the values of its
    // parameters; without them the search would have nothing to find.
    PgTestDatabase pg(QStringLiteral("brexo_app"), true,
                      {QStringLiteral("log_statement = 'all'"),
                       QStringLiteral("log_min_duration_statement = 0")});
    pg.execAdmin(QStringLiteral("CALL brexo_demo.gerar(300)"));

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("estorno.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The section is left without keys, so server, user and password can come only from the
        // environment set below.
        f.write("[database]\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ESTORNO_CONFIG"), ini);
    // The server name is a connection string, to which a password is added as one more quoted
    // setting. The programs must connect with it and still keep it out of what they log.
    env.insert(QStringLiteral("ESTORNO_SERVER_NAME"),
               pg.serverName() + QStringLiteral(" password='%1'").arg(senhaNoServidor));
    env.insert(QStringLiteral("ESTORNO_USER_NAME"), QStringLiteral("brexo_app"));
    env.insert(QStringLiteral("ESTORNO_PASSWORD"), senhaLogin);

    // The batch tool: its own connection, proven by the plug-in's data module.
    const Processo lote =
        rodar(QStringLiteral(ESTORNO_BATCH_PATH),
              {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--ano"),
               QStringLiteral("2026"), QStringLiteral("--mes"), QStringLiteral("03"),
               QStringLiteral("--tipo"), QStringLiteral("consumo"), QStringLiteral("--forma"),
               QStringLiteral("sintetico"), QStringLiteral("--csv"),
               dir.filePath(QStringLiteral("r.csv"))},
              env);
    EXPECT_EQ(lote.codigo, 0) << lote.saida.toStdString();
    // The host program: its session, the hand-over rows, the plug-in on its connection.
    const Processo host =
        rodar(QStringLiteral(ESTORNO_HOST_PATH), {QStringLiteral("--smoke")}, env);
    EXPECT_EQ(host.codigo, 0) << host.saida.toStdString();
    // Shows that the hand-over took place, as an exit code of 0 alone would not tell whether its
    // rows were written.
    EXPECT_TRUE(host.saida.contains(QStringLiteral("4 of 4 parameters")))
        << host.saida.toStdString();

    // The report window on the test's host connection (proven by the fixture).
    bool previa = false;
    {
        // The plug-in's calls go in order: start it, give it the host's connection, use its
        // window, then finish and unload it once the window is destroyed.
        Biblioteca::Iniciar();
        Biblioteca::DBSync(pg.handle());
        pg.exec(QStringLiteral("SELECT pkg_brexo.set_empresa(1)"));
        QStringList erros;
        // Collects the messages of exceptions raised while the window works, so that they can be
        // checked after the click.
        plat::Application::instance().setOnException(
            [&](QObject*, const plat::Exception& e) { erros << e.message(); });
        auto w = TForm::Create<TF_REstornoConsumoProprio>();
        w->show();
        w->RdG_Opcoes->setItemIndex(1);
        w->RdG_Tipo->setItemIndex(0);
        w->DBLkpC_MEs->setKeyValue(QStringLiteral("03"));
        quandoModal(
            [&](QWidget* m) {
                // The cast gives null for any other window, such as a message box, so previa
                // becomes true only for the preview. The window is closed either way, or the modal
                // loop would keep the click from returning.
                previa = qobject_cast<TF_Preview*>(m) != nullptr;
                m->close();
            },
            400);
        // The modal handler is set before this click, because the click does not return until the
        // modal window has closed.
        w->B_Visualiza->click();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        w.reset();
        // The handler holds a reference to erros, so it is taken out before erros goes out of
        // scope.
        plat::Application::instance().setOnException(nullptr);
        Biblioteca::Finalizar();
        Biblioteca::Descarregar();
    }
    EXPECT_TRUE(previa) << "the preview did not open";

    const QByteArray log = logDesde(inicio);
    // Every statement and its values were logged: the proofs of the test's connection, of the
    // batch tool and of the host program, the hand-over rows, the window's report.
    EXPECT_GE(log.count("SELECT brexo.set_role_brexo_user($1)"), 3);
    // The log prints values as quoted literals with inner quotes doubled, hence the '' around the
    // database name. Finding this row proves that the server name was logged, so the absence of
    // its password below is not for want of the row.
    EXPECT_TRUE(log.contains("parameters: $1 = '*BDE*SERVER NAME', $2 = 'dbname=''" +
                             pg.name().toUtf8() + "'' host="));
    EXPECT_TRUE(log.contains("duration: "));
    EXPECT_TRUE(log.contains("estorno_consumo_proprio"));
    // The name is there for the failure message, which therefore does not print the secret itself.
    // The hash is listed in both cases because the search is case-sensitive.
    const struct {
        const char* nome;
        QByteArray valor;
    } segredos[] = {
        {"role password", senhaPapel.toUtf8()},
        {"role password hash", hashPapel},
        {"role password hash (upper case)", hashPapel.toUpper()},
        {"login password", senhaLogin.toUtf8()},
        {"password inside SERVER NAME", senhaNoServidor.toUtf8()},
    };
    for (const auto& s : segredos)
        EXPECT_FALSE(log.contains(s.valor)) << s.nome << " is in the server log";

    // What the log does hold, the answers, opens nothing in another backend, even one that
    // asked for a challenge of its own.
    const QRegularExpression resposta(
        QStringLiteral(R"(set_role_brexo_user\(\$1\)\n[^\n]*parameters: \$1 = '([0-9a-f]{64})')"));
    int tentadas = 0;
    // Each match is a call of the role function with, on the following line, its parameter of 64
    // lower-case hex digits; the capture holds just those digits.
    for (auto it = resposta.globalMatch(QString::fromUtf8(log)); it.hasNext();) {
        const QString lida = it.next().captured(1);
        // A new backend for each answer, so that no refusal can be due to an earlier attempt.
        LoginSemProva outro(pg);
        QSqlQuery q(outro.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT brexo.desafio_papel()")));
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT brexo.set_role_brexo_user('%1')").arg(lida)))
            << "a logged answer was taken again";
        // The refusal must be for the answer itself; a syntax error or a missing function would
        // also make exec fail.
        EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("senha inválida")))
            << q.lastError().text().toStdString();
        ++tentadas;
    }
    // Without this minimum a pattern that matched nothing would let the loop pass untried. Three
    // is the number of proofs counted above.
    EXPECT_GE(tentadas, 3);
}

// The application's login, without the proof, as the login and after a hand-typed SET ROLE:
// each statement is refused, or sees and touches no row; the rights are read, never written.
TEST(Segredos, TheLoginWithoutTheProofReadsAndWritesNothingItShouldNot) {
    PgTestDatabase pg;
    pg.execAdmin(QStringLiteral("CALL brexo_demo.gerar(200)"));
    // Negado is a refusal by the server, Nenhuma a statement that runs but reaches zero rows,
    // Algumas one that reaches at least one. The first two are kept apart because a row policy
    // hides rows without raising an error.
    enum Esperado { Negado, Nenhuma, Algumas };
    struct Caso {
        const char* sql;
        Esperado esperado;
    };
    // Outcome of a statement: refused (insufficient privilege or the row policy), or the
    // number of rows it read or touched.
    const auto rodarCaso = [](QSqlQuery& q, const Caso& c) {
        SCOPED_TRACE(c.sql);
        const bool ok = q.exec(QString::fromUtf8(c.sql));
        if (c.esperado == Negado) {
            EXPECT_FALSE(ok);
            // 42501 is PostgreSQL's code for insufficient privilege. A mistyped table name would
            // give another code and fail here instead of passing as a refusal.
            EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("42501"))
                << q.lastError().text().toStdString();
            return;
        }
        // Inside a lambda this returns from the lambda only, so the loop goes on with the
        // remaining statements.
        ASSERT_TRUE(ok) << q.lastError().text().toStdString();
        // A SELECT yields its count in the first column; an UPDATE or DELETE reports the rows it
        // touched.
        const qint64 linhas =
            q.isSelect() ? (q.next() ? q.value(0).toLongLong() : 0) : q.numRowsAffected();
        if (c.esperado == Nenhuma)
            EXPECT_EQ(linhas, 0);
        else
            EXPECT_GT(linhas, 0);
    };
    // Run before any SET ROLE: the login may read the rights tables, but not change them, nor read
    // the fiscal tables or the tables of secrets.
    const Caso comoLogin[] = {
        {"SELECT count(*) FROM brexo.usuario_empresa", Algumas},
        {"SELECT count(*) FROM brexo.direito_acesso", Algumas},
        {"SELECT count(*) FROM brexo_fis.item_nota_fiscal_saida", Negado},
        {"SELECT count(*) FROM brexo_fis.v_nota_saida_icms", Negado},
        {"SELECT count(*) FROM brexo_fis.empresa", Negado},
        {"INSERT INTO brexo.usuario_empresa VALUES (session_user, 3)", Negado},
        {"DELETE FROM brexo.usuario_empresa", Negado},
        {"INSERT INTO brexo.direito_acesso VALUES (session_user, 'X', 'print')", Negado},
        {"DELETE FROM brexo.direito_acesso", Negado},
        {"SELECT count(*) FROM brexo.senha_papel", Negado},
        {"SELECT count(*) FROM brexo.segredo_servidor", Negado},
        {"SELECT brexo.assinatura_backend('provado|brexo_user')", Negado},
    };
    // Run three times, after each way of having the role without a valid proof. Reads, updates and
    // deletes succeed on zero rows, while an INSERT is refused. The DELETE would empty a table
    // that comProva later expects to find filled, so a leak shows there as well.
    const Caso comPapelDigitado[] = {
        {"SELECT count(*) FROM brexo.usuario_empresa", Algumas},
        {"SELECT count(*) FROM brexo_fis.item_nota_fiscal_saida", Nenhuma},
        {"SELECT count(*) FROM brexo_fis.item_nota_fiscal_entrada", Nenhuma},
        {"SELECT count(*) FROM brexo_fis.nota_fiscal_saida", Nenhuma},
        {"SELECT count(*) FROM brexo_fis.v_nota_saida_icms", Nenhuma},
        {"SELECT count(*) FROM brexo_fis.v_nota_entrada_icms", Nenhuma},
        {"SELECT count(*) FROM brexo_fis.estorno_cred_prop_sai_benef", Nenhuma},
        {"SELECT count(*) FROM brexo_fis.memoria_calc_imposto_estornar", Nenhuma},
        {"SELECT count(*) FROM brexo_fis.empresa", Nenhuma},
        {"SELECT count(*) FROM brexo_mat.material", Nenhuma},
        {"SELECT count(*) FROM brexo_ven.produto", Nenhuma},
        {"UPDATE brexo_fis.nota_fiscal_saida SET documento = documento", Nenhuma},
        {"DELETE FROM brexo_fis.item_nota_fiscal_saida", Nenhuma},
        {"INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social) VALUES (900, 'X')", Negado},
        {"INSERT INTO brexo.usuario_empresa VALUES (session_user, 3)", Negado},
        {"UPDATE brexo.usuario_empresa SET codigo_empresa = codigo_empresa", Negado},
        {"DELETE FROM brexo.direito_acesso", Negado},
        {"SELECT count(*) FROM brexo.senha_papel", Negado},
    };
    // With the proof the fiscal rows appear, but the rights tables stay closed to writing and the
    // secrets to reading.
    const Caso comProva[] = {
        {"SELECT count(*) FROM brexo_fis.item_nota_fiscal_saida", Algumas},
        {"SELECT count(*) FROM brexo_fis.v_nota_entrada_icms", Algumas},
        {"INSERT INTO brexo.usuario_empresa VALUES (session_user, 3)", Negado},
        {"DELETE FROM brexo.direito_acesso", Negado},
        {"SELECT count(*) FROM brexo.senha_papel", Negado},
        {"SELECT count(*) FROM brexo.segredo_servidor", Negado},
    };

    LoginSemProva login(pg);
    // One query on one session for the whole test, because the role, the copied setting and the
    // pending challenge all live in the session.
    QSqlQuery q(login.db());
    for (const Caso& c : comoLogin)
        rodarCaso(q, c);
    // The server accepts this without a proof; what has to hold is that the role then sees no
    // rows.
    ASSERT_TRUE(q.exec(QStringLiteral("SET ROLE brexo_user")));
    for (const Caso& c : comPapelDigitado)
        rodarCaso(q, c);

    // The proof of another backend, copied: it is bound to the backend that made it.
    const QString alheia = pg.scalar(QStringLiteral("SHOW brexo.papel_provado")).toString();
    // An empty setting would make the copy below prove nothing.
    ASSERT_FALSE(alheia.isEmpty());
    // The false makes the setting last for the session, not just for this statement, so it is in
    // force while the list runs again.
    ASSERT_TRUE(q.exec(
        QStringLiteral("SELECT set_config('brexo.papel_provado', '%1', false)").arg(alheia)));
    for (const Caso& c : comPapelDigitado)
        rodarCaso(q, c);

    // Answers that are not the proof: the password's hash as it is stored, an answer with no
    // challenge asked, one computed for another backend's challenge, and a right answer
    // given twice.
    const QString senha = qEnvironmentVariable("ESTORNO_ROLE_PASSWORD");
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha256).toHex());
    const auto responder = [&](const QString& resposta) {
        return q.exec(QStringLiteral("SELECT brexo.set_role_brexo_user('%1')").arg(resposta));
    };
    // No challenge has been asked in this session yet; the next attempt sends the same hash with
    // one pending.
    EXPECT_FALSE(responder(hash));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT brexo.desafio_papel()")) && q.next());
    EXPECT_FALSE(responder(hash));
    {
        LoginSemProva outro(pg);
        QSqlQuery o(outro.db());
        ASSERT_TRUE(o.exec(QStringLiteral("SELECT brexo.desafio_papel()")) && o.next());
        const QByteArray alheio = o.value(0).toByteArray();
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT brexo.desafio_papel()")) && q.next());
        // Right password, wrong challenge: the answer is computed from the other session's
        // challenge while this one has its own pending.
        EXPECT_FALSE(responder(QString::fromLatin1(plat::db::challengeAnswer(senha, alheio))));
    }
    EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("senha inválida")))
        << q.lastError().text().toStdString();
    for (const Caso& c : comPapelDigitado)
        rodarCaso(q, c);

    // Asks for a fresh challenge, since the right answer must be computed from the one pending in
    // this session.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT brexo.desafio_papel()")) && q.next());
    const QString certa =
        QString::fromLatin1(plat::db::challengeAnswer(senha, q.value(0).toByteArray()));
    ASSERT_TRUE(responder(certa)) << q.lastError().text().toStdString();
    // Even the session that gave the answer cannot use it twice. The list that follows also shows
    // that this refusal does not undo the proof already accepted.
    EXPECT_FALSE(responder(certa)) << "a spent challenge was taken again";
    for (const Caso& c : comProva)
        rodarCaso(q, c);
}

} // namespace
