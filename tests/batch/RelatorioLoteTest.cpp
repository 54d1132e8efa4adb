// The batch tool as a user runs it: arguments, exit codes, CSV and PDF output.
#include "tests/support/PgTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>

namespace {

struct Resultado {
    int codigo;
    QString saida;
    QString erro;
    bool morto = false; // ended by a signal
};

// How the tool is run besides its arguments.
struct Execucao {
    QString servidor;              // SERVER NAME; null: the test database
    rlim_t limiteArquivo = 0;      // largest file it may write (0: no limit), as a full disk
    bool morreNoLimite = false;    // going past the limit ends it, half-way through a file
    std::function<void()> antes;   // before it starts
    std::function<void()> durante; // while it runs
    std::function<void(qint64 pid)> aoIniciar; // once it runs, with its process id
};

class RelatorioLote : public ::testing::Test {
protected:
    static inline PgTestDatabase* pg = nullptr;
    QTemporaryDir dir;

    static void SetUpTestSuite() {
        pg = new PgTestDatabase;
        pg->execAdmin(QStringLiteral("CALL brexo_demo.gerar(600)"));
        // Company 125 exists, but this user may not see it.
        pg->execAdmin(
            QStringLiteral("DELETE FROM brexo.usuario_empresa WHERE codigo_empresa = 125"));
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
    }
    Resultado rodar(const QStringList& args, const QString& servidor = QString()) {
        Execucao e;
        e.servidor = servidor;
        return rodar(args, e);
    }
    Resultado rodar(const QStringList& args, const Execucao& e) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ESTORNO_SERVER_NAME"),
                   e.servidor.isNull() ? pg->serverName() : e.servidor);
        env.insert(QStringLiteral("ESTORNO_USER_NAME"), QStringLiteral("brexo_app"));
        env.insert(QStringLiteral("ESTORNO_CONFIG"), dir.filePath(QStringLiteral("none.ini")));
        p.setProcessEnvironment(env);
        const rlim_t limite = e.limiteArquivo;
        const bool morre = e.morreNoLimite;
        p.setChildProcessModifier([limite, morre] {
            if (limite == 0)
                return;
            rlimit r{};
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = limite;
            setrlimit(RLIMIT_FSIZE, &r);
            signal(SIGXFSZ, morre ? SIG_DFL : SIG_IGN);
        });
        if (e.antes)
            e.antes();
        p.start(QStringLiteral(ESTORNO_BATCH_PATH), args);
        if (e.aoIniciar)
            e.aoIniciar(p.processId());
        if (e.durante)
            e.durante();
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError()), p.exitStatus() == QProcess::CrashExit};
    }
    QString arquivo(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }
};

TEST_F(RelatorioLote, HelpAndBadArguments) {
    // In the user's language, Qt's own parts of the help included.
    const Resultado ajuda = rodar({QStringLiteral("--help")});
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* parte : {"Uso: ", "[opções]", "Opções:", "Mostra esta ajuda.",
                              "--empresa <código>", "Ano calendário.", "--pdf <arquivo>"})
        EXPECT_TRUE(ajuda.saida.contains(QString::fromUtf8(parte))) << parte << "\n"
                                                                    << ajuda.saida.toStdString();

    const QStringList base{"--empresa", "1",       "--ano",   "2026",
                           "--tipo",    "consumo", "--forma", "sintetico"};
    const struct {
        QStringList args;
        const char* mensagem;
    } ruins[] = {
        {{"--ano", "2026", "--tipo", "consumo", "--forma", "sintetico", "--csv", "x.csv"},
         "--empresa é obrigatório"},
        {QStringList{base} << "--mes"
                           << "13"
                           << "--csv"
                           << "x.csv",
         "--mes deve ser 00 (todos os meses) ou de 01 a 12"},
        {QStringList{base} << "--mes"
                           << "ab"
                           << "--csv"
                           << "x.csv",
         "--mes deve ser 00 (todos os meses) ou de 01 a 12"},
        {{"--empresa", "x", "--ano", "2026", "--tipo", "consumo", "--forma", "sintetico", "--csv",
          "x.csv"},
         "--empresa deve ser o código de uma empresa"},
        {{"--empresa", "1", "--ano", "dois mil", "--tipo", "consumo", "--forma", "sintetico",
          "--csv", "x.csv"},
         "--ano deve ser um ano, como 2026"},
        {{"--empresa", "1", "--ano", "2026", "--tipo", "outro", "--forma", "sintetico", "--csv",
          "x.csv"},
         "--tipo deve ser consumo ou credito"},
        {QStringList{base}, "informe um só destino"}, // no output
        {QStringList{base} << "--csv"
                           << "a.csv"
                           << "--pdf"
                           << "b.pdf",
         "informe um só destino"}, // two outputs
        {QStringList{base} << "--nada", "Opção desconhecida: 'nada'."},
        {QStringList{base} << "--csv", "Falta o valor depois de '--csv'."},
    };
    for (const auto& [args, mensagem] : ruins) {
        const Resultado r = rodar(args);
        EXPECT_EQ(r.codigo, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(mensagem)))
            << args.join(' ').toStdString() << "\n"
            << r.erro.toStdString();
    }
}

TEST_F(RelatorioLote, CsvHasTheColumnsInOrderAndExactNumbers) {
    const Resultado r = rodar({"--empresa", "1", "--ano", "2026", "--mes", "03", "--tipo",
                               "consumo", "--forma", "sintetico", "--csv", arquivo("s.csv")});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    QFile f(arquivo("s.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas =
        QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(
        linhas[0],
        QStringLiteral("MES,MES_EXTENSO,CONSUMO_PROPRIO,FATURAMENTO,ESCRITURADO,DEVOLUCAO,CREDITO,"
                       "FATOR,ICMS_ESTORNAR"));
    const QStringList campos = linhas[1].split(QLatin1Char(','));
    ASSERT_EQ(campos.size(), 9);
    EXPECT_EQ(campos[0], QStringLiteral("03"));
    EXPECT_EQ(campos[1], QStringLiteral("MARÇO    "));
    for (int i = 2; i < 9; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"))
                        .match(campos[i])
                        .hasMatch())
            << campos[i].toStdString();

    const Resultado a = rodar({"--empresa", "1", "--ano", "2026", "--mes", "03", "--tipo",
                               "consumo", "--forma", "analitico", "--csv", arquivo("a.csv")});
    ASSERT_EQ(a.codigo, 0) << a.erro.toStdString();
    QFile fa(arquivo("a.csv"));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(fa.readAll());
    // Dates as YYYY-MM-DD HH:MM:SS.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(",2026-0[23]-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},"))
            .match(texto)
            .hasMatch());
}

TEST_F(RelatorioLote, PdfThroughTheLayoutWithItsHeader) {
    const Resultado r = rodar({"--empresa", "1", "--ano", "2026", "--tipo", "credito", "--forma",
                               "sintetico", "--pdf", arquivo("c.pdf")});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), arquivo("c.pdf"), QStringLiteral("-")});
    p.waitForFinished();
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(
        QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético")));
    EXPECT_TRUE(texto.contains(QStringLiteral(" 01 - ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<Todos>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("DEZEMBRO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL")));
}

// A year of two digits is the one in the century nearest the server's year, as the window
// reads it: the current year's two digits give the current year's report.
TEST_F(RelatorioLote, TwoDigitYearIsReadAsTheWindowReadsIt) {
    const int corrente =
        pg->scalar(QStringLiteral("SELECT extract(year FROM LOCALTIMESTAMP)::int")).toInt();
    const QString doisDigitos = QStringLiteral("%1").arg(corrente % 100, 2, 10, QLatin1Char('0'));
    const QStringList base{"--empresa", "1",       "--mes",   "00",
                           "--tipo",    "consumo", "--forma", "sintetico"};
    const Resultado curto =
        rodar(QStringList{base} << "--ano" << doisDigitos << "--csv" << arquivo("curto.csv"));
    const Resultado longo = rodar(QStringList{base} << "--ano" << QString::number(corrente)
                                                    << "--csv" << arquivo("longo.csv"));
    ASSERT_EQ(curto.codigo, 0) << curto.erro.toStdString();
    ASSERT_EQ(longo.codigo, 0) << longo.erro.toStdString();
    QFile a(arquivo("curto.csv")), b(arquivo("longo.csv"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray linhas = a.readAll();
    EXPECT_EQ(linhas, b.readAll());
    EXPECT_EQ(linhas.count('\n'), 13); // the header and twelve months

    const Resultado pdf =
        rodar(QStringList{base} << "--ano" << doisDigitos << "--pdf" << arquivo("curto.pdf"));
    ASSERT_EQ(pdf.codigo, 0) << pdf.erro.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), arquivo("curto.pdf"), QStringLiteral("-")});
    p.waitForFinished();
    static const QRegularExpression ano(QStringLiteral("Ano Calend.rio:?\\s+(\\d+)"));
    const QRegularExpressionMatch m = ano.match(QString::fromUtf8(p.readAllStandardOutput()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1), QString::number(corrente));
}

TEST_F(RelatorioLote, NoDataAndDatabaseErrorsExitNonZero) {
    const Resultado vazio = rodar({"--empresa", "4", "--ano", "2026", "--tipo", "consumo",
                                   "--forma", "analitico", "--pdf", arquivo("v.pdf")});
    EXPECT_EQ(vazio.codigo, 3);
    EXPECT_FALSE(QFile::exists(arquivo("v.pdf")));
    const Resultado banco = rodar({"--empresa", "1", "--ano", "2026", "--tipo", "consumo",
                                   "--forma", "sintetico", "--csv", arquivo("e.csv")},
                                  QStringLiteral("host=/nonexistent port=1 dbname=nada"));
    EXPECT_EQ(banco.codigo, 1);
    EXPECT_TRUE(banco.erro.contains(QStringLiteral("erro no banco de dados")))
        << banco.erro.toStdString();
}

// A superuser connection of the test's own to the test database.
class Administrador {
public:
    explicit Administrador(const QString& banco) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_nome);
        db.setHostName(PgTestDatabase::host());
        db.setPort(PgTestDatabase::port());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(banco);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    ~Administrador() {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    QString exec(const QString& sql) const {
        QSqlQuery q(QSqlDatabase::database(m_nome, false));
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
        return q.next() ? q.value(0).toString() : QString();
    }

private:
    QString m_nome = QStringLiteral("administrador");
};

// The process id of a backend waiting for the lock on the rule table, once one waits
// (esperando) or once none does any more; empty when that does not come within a minute.
QString esperarPelaTrava(const Administrador& admin, bool esperando) {
    for (int i = 0; i < 1200; ++i) {
        const QString pid = admin.exec(
            QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted "
                           "AND relation = 'brexo_fis.estorno_consumo_proprio'::regclass"));
        if (pid.isEmpty() != esperando)
            return esperando ? pid : QStringLiteral("nenhum");
        QThread::msleep(50);
    }
    return {};
}

enum class Antes {
    Nada,
    ArquivoAntigo, // the target holds a file of before, which must stay as it was
    SobArquivo,    // the target's folder is a regular file
};

struct CasoLote {
    const char* nome;
    QStringList args; // "{pasta}": the case's own folder
    Antes antes;
    int codigo; // -1: ended by a signal
    const char* mensagem;
    rlim_t limiteArquivo = 0;
    bool morreNoLimite = false;
    bool servidorCai = false;
    const char* servidor = nullptr; // appended to the test database's SERVER NAME
};

// What a user or an administrator meets: bad arguments, a company that does not exist or
// may not be seen, targets that cannot be written, a disk that fills up, a run killed
// half-way, a server that goes away, a connection setting with a typo. Each gives its exit
// status and a message that says what went wrong; nothing partial is left behind, a file
// that was there stays as it was, and the role password never shows.
TEST_F(RelatorioLote, ExitStatusMessagesAndNothingLeftBehind) {
    const QStringList consumo{"--empresa", "1",       "--ano",   "2026",
                              "--tipo",    "consumo", "--forma", "sintetico"};
    const QStringList credito{"--empresa", "1",       "--ano",   "2026",
                              "--tipo",    "credito", "--forma", "analitico"};
    const QStringList consumoAnalitico{"--empresa", "1",       "--ano",   "2026",
                                       "--tipo",    "consumo", "--forma", "analitico"};
    auto de = [](const char* empresa, const char* saida) {
        return QStringList{
            "--empresa", empresa,
            "--ano",     "2026",
            "--tipo",    "consumo",
            "--forma",   "sintetico",
            saida,       QString::fromLatin1(saida) == "--csv" ? "{pasta}/r.csv" : "{pasta}/r.pdf"};
    };
    const CasoLote casos[] = {
        {"mes com sinal",
         QStringList(consumo) << "--mes"
                              << "+1"
                              << "--csv"
                              << "{pasta}/r.csv",
         Antes::ArquivoAntigo, 2, "--mes deve ser 00 (todos os meses) ou de 01 a 12"},
        {"mes fora do ano",
         QStringList(consumo) << "--mes"
                              << "13"
                              << "--pdf"
                              << "{pasta}/r.pdf",
         Antes::Nada, 2, "--mes"},
        {"empresa que não é número", de("1x", "--csv"), Antes::Nada, 2,
         "--empresa deve ser o código"},
        {"sem arquivo de saída", consumo, Antes::Nada, 2, "--csv ARQUIVO ou --xlsx ARQUIVO"},
        {"empresa inexistente, CSV", de("999", "--csv"), Antes::ArquivoAntigo, 2,
         "a empresa 999 não existe"},
        {"empresa inexistente, PDF", de("999", "--pdf"), Antes::ArquivoAntigo, 2,
         "a empresa 999 não existe"},
        {"empresa não permitida, CSV", de("125", "--csv"), Antes::ArquivoAntigo, 2,
         "não tem permissão para ver a empresa 125"},
        {"empresa não permitida, PDF", de("125", "--pdf"), Antes::ArquivoAntigo, 2,
         "não tem permissão para ver a empresa 125"},
        {"pasta inexistente",
         QStringList(consumo) << "--csv"
                              << "{pasta}/nao/existe.csv",
         Antes::Nada, 1, "Não foi possível gravar o arquivo"},
        {"alvo é uma pasta",
         QStringList(consumo) << "--pdf"
                              << "{pasta}",
         Antes::Nada, 1, "Não foi possível gravar o arquivo"},
        {"pasta do alvo é um arquivo",
         QStringList(consumo) << "--csv"
                              << "{pasta}/arquivo/r.csv",
         Antes::SobArquivo, 1, "Não foi possível gravar o arquivo"},
        {"disco cheio, PDF",
         QStringList(consumoAnalitico) << "--pdf"
                                       << "{pasta}/r.pdf",
         Antes::ArquivoAntigo, 1, "Não foi possível gravar o arquivo", 64 * 1024},
        {"disco cheio, CSV",
         QStringList(credito) << "--csv"
                              << "{pasta}/r.csv",
         Antes::ArquivoAntigo, 1, "Não foi possível gravar o arquivo", 16 * 1024},
        {"morto no meio, PDF",
         QStringList(consumoAnalitico) << "--pdf"
                                       << "{pasta}/r.pdf",
         Antes::ArquivoAntigo, -1, "", 64 * 1024, true},
        {"morto no meio, CSV",
         QStringList(credito) << "--csv"
                              << "{pasta}/r.csv",
         Antes::ArquivoAntigo, -1, "", 16 * 1024, true},
        {"servidor cai",
         QStringList(consumo) << "--pdf"
                              << "{pasta}/r.pdf",
         Antes::ArquivoAntigo, 1, "A conexão com o banco de dados foi perdida", 0, false, true},
        {"SERVER NAME com erro de digitação",
         QStringList(consumo) << "--csv"
                              << "{pasta}/r.csv",
         Antes::ArquivoAntigo, 1, "sslmod", 0, false, false, "sslmod=disable"},
    };
    const QString senha = qEnvironmentVariable("ESTORNO_ROLE_PASSWORD");
    ASSERT_FALSE(senha.isEmpty());
    const QByteArray antigo("conteúdo de antes\n");
    int n = 0;
    for (const CasoLote& c : casos) {
        const QString pasta = dir.filePath(QStringLiteral("caso%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(pasta));
        QStringList args;
        for (const QString& a : c.args)
            args << QString(a).replace(QStringLiteral("{pasta}"), pasta);
        QString alvo;
        for (qsizetype i = 0; i + 1 < args.size(); ++i)
            if (args[i] == QLatin1String("--pdf") || args[i] == QLatin1String("--csv"))
                alvo = args[i + 1];
        if (c.antes == Antes::ArquivoAntigo) {
            QFile f(alvo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.nome;
            f.write(antigo);
        }
        if (c.antes == Antes::SobArquivo) {
            QFile f(pasta + QStringLiteral("/arquivo"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.nome;
        }
        const QStringList antes =
            QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        Execucao e;
        e.limiteArquivo = c.limiteArquivo;
        e.morreNoLimite = c.morreNoLimite;
        if (c.servidor)
            e.servidor = pg->serverName() + QLatin1Char(' ') + QString::fromLatin1(c.servidor);
        std::unique_ptr<Administrador> admin;
        if (c.servidorCai) {
            // The computation waits for a rule table; its backend is then ended, as when
            // the server goes away.
            admin = std::make_unique<Administrador>(pg->name());
            e.antes = [&] {
                admin->exec(QStringLiteral("BEGIN"));
                admin->exec(QStringLiteral(
                    "LOCK TABLE brexo_fis.estorno_consumo_proprio IN ACCESS EXCLUSIVE MODE"));
            };
            e.durante = [&] {
                const QString pid = esperarPelaTrava(*admin, true);
                EXPECT_FALSE(pid.isEmpty()) << "the run never waited for the rule table";
                if (!pid.isEmpty())
                    admin->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
                admin->exec(QStringLiteral("ROLLBACK"));
            };
        }
        const Resultado r = rodar(args, e);

        if (c.codigo < 0) {
            EXPECT_TRUE(r.morto) << c.nome << ": " << r.codigo;
        } else {
            EXPECT_FALSE(r.morto) << c.nome;
            EXPECT_EQ(r.codigo, c.codigo) << c.nome << ": " << r.erro.toStdString();
            EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.mensagem)))
                << c.nome << ": " << r.erro.toStdString();
        }
        EXPECT_FALSE((r.saida + r.erro).contains(senha)) << c.nome;
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  antes)
            << c.nome;
        if (c.antes == Antes::ArquivoAntigo) {
            QFile f(alvo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.nome;
            EXPECT_EQ(f.readAll(), antigo) << c.nome;
        }
    }
}

// A real full disk: a 64 KB file system. Both outputs fail with exit status 1 and keep the
// file that was there; nothing else is left on the disk.
TEST_F(RelatorioLote, FullDiskKeepsTheOldFile) {
    const QString pasta = dir.filePath(QStringLiteral("disco"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=64k"), QStringLiteral("tmpfs"), pasta});
    if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): "
                     << mount.readAllStandardError().toStdString();
    const auto desmontar =
        qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {pasta}); });

    const QByteArray antigo("conteúdo de antes\n");
    for (const char* saida : {"--pdf", "--csv"}) {
        const QString alvo =
            pasta + (QString::fromLatin1(saida) == QLatin1String("--pdf") ? "/r.pdf" : "/r.csv");
        {
            QFile f(alvo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(antigo);
        }
        const Resultado r = rodar({"--empresa", "1", "--ano", "2026", "--tipo", "credito",
                                   "--forma", "analitico", QString::fromLatin1(saida), alvo});
        EXPECT_EQ(r.codigo, 1) << saida << ": " << r.erro.toStdString();
        EXPECT_TRUE(
            r.erro.contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(alvo)))
            << r.erro.toStdString();
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), antigo) << saida;
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{alvo.section(QLatin1Char('/'), -1)})
            << saida;
        QFile::remove(alvo);
    }
}

} // namespace

namespace {

// Ctrl+C or SIGTERM while the server computes: the statement is cancelled, the tool says
// so and exits 1, and no file takes its target's place.
TEST_F(RelatorioLote, InterruptedRunCancelsTheStatementAndWritesNothing) {
    struct Caso {
        int sinal;
        const char* saida;
        const char* palavra;
    } casos[] = {
        {SIGINT, "--csv", "Ctrl+C"},
        {SIGTERM, "--pdf", "SIGTERM"},
        {SIGTERM, "--xlsx", "SIGTERM"},
    };
    for (const Caso& c : casos) {
        const std::string nome = std::string(c.palavra) + " " + c.saida;
        const QString pasta = dir.filePath(QStringLiteral("interrompido"));
        QDir().mkpath(pasta);
        const QString alvo = pasta + QStringLiteral("/relatorio");
        {
            QFile antigo(alvo);
            ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
            antigo.write("antigo");
        }
        Administrador admin(pg->name());
        Execucao e;
        qint64 pid = 0;
        e.antes = [&] {
            admin.exec(QStringLiteral("BEGIN"));
            admin.exec(QStringLiteral(
                "LOCK TABLE brexo_fis.estorno_consumo_proprio IN ACCESS EXCLUSIVE MODE"));
        };
        e.aoIniciar = [&](qint64 id) { pid = id; };
        e.durante = [&] {
            // the computation waits for the rule table: then the user stops it
            EXPECT_FALSE(esperarPelaTrava(admin, true).isEmpty())
                << nome << ": the run never waited for the rule table";
            ::kill(pid_t(pid), c.sinal);
            // cancelled, the statement lets go of its wait while the lock is still held
            EXPECT_FALSE(esperarPelaTrava(admin, false).isEmpty())
                << nome << ": the statement still waits";
            admin.exec(QStringLiteral("ROLLBACK"));
        };
        const Resultado r =
            rodar({"--empresa", "1", "--ano", "2026", "--mes", "00", "--tipo", "consumo", "--forma",
                   "analitico", QString::fromLatin1(c.saida), alvo},
                  e);
        EXPECT_FALSE(r.morto) << nome;
        EXPECT_EQ(r.codigo, 1) << nome << ": " << r.erro.toStdString();
        EXPECT_TRUE(
            r.erro.contains(QStringLiteral("interrompido (%1)").arg(QLatin1String(c.palavra))))
            << nome << ": " << r.erro.toStdString();
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("relatorio")})
            << nome;
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("antigo")) << nome;
    }
}

} // namespace
