// The batch tool as a user runs it: arguments, exit codes, every output and what a fault
// leaves of it.
#include "tests/support/LeitorPlanilha.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/Programas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How the tool is run besides its arguments.
struct ComoRodar {
    QString servidor;              // SERVER NAME; null: the test database
    rlim_t limiteArquivo = 0;      // largest file it may write (0: no limit), as a full disk
    bool morreNoLimite = false;    // going past the limit ends it, half-way through a file
    std::function<void()> antes;   // before it starts
    std::function<void()> durante; // while it runs
    std::function<void(qint64 pid)> aoIniciar; // once it runs, with its process id
    int umask = -1;                            // the umask it runs under; -1: the test's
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
        ComoRodar e;
        e.servidor = servidor;
        return rodar(args, e);
    }
    Resultado rodar(const QStringList& args, const ComoRodar& e) {
        Execucao x;
        x.ambiente = pg->batchEnvironment(dir.path());
        if (!e.servidor.isNull())
            x.ambiente.insert(QStringLiteral("ESTORNO_SERVER_NAME"), e.servidor);
        const rlim_t limite = e.limiteArquivo;
        const bool morre = e.morreNoLimite;
        const int mascara = e.umask;
        x.noFilho = [limite, morre, mascara] {
            if (mascara >= 0)
                ::umask(mode_t(mascara));
            if (limite == 0)
                return;
            rlimit r{};
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = limite;
            setrlimit(RLIMIT_FSIZE, &r);
            signal(SIGXFSZ, morre ? SIG_DFL : SIG_IGN);
        };
        x.durante = [&e](QProcess& p) {
            if (e.aoIniciar)
                e.aoIniciar(p.processId());
            if (e.durante)
                e.durante();
        };
        x.prazoMs = 120000;
        if (e.antes)
            e.antes();
        return rodarPrograma(QStringLiteral(ESTORNO_BATCH_PATH), args, x);
    }
    QString arquivo(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }
};

TEST_F(RelatorioLote, HelpAndBadArguments) {
    // In the user's language, Qt's own parts of the help included.
    const Resultado ajuda = rodar({QStringLiteral("--help")});
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* parte :
         {"Uso: ", "[opções]", "Opções:", "Mostra esta ajuda.", "--empresa <código>",
          "Ano calendário.", "--pdf <arquivo>", "--aplicar-efd <arquivo>",
          "--verificar-efd <arquivo>", "--pasta-efd <pasta>"})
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

// The process id of a backend waiting for the lock on the rule table, once one waits
// (esperando) or once none does any more; empty when that does not come within a minute. Only
// this test's database counts: another's, from the same template, has the same table number.
QString esperarPelaTrava(const Administrador& admin, bool esperando) {
    QString pid;
    const bool veio = esperarAte([&] {
        pid = admin.exec(
            QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted "
                           "AND relation = 'brexo_fis.estorno_consumo_proprio'::regclass "
                           "AND database = (SELECT oid FROM pg_database "
                           "WHERE datname = current_database())"));
        return pid.isEmpty() != esperando;
    });
    if (!veio)
        return {};
    return esperando ? pid : QStringLiteral("nenhum");
}

enum class Antes {
    Nada,
    ArquivoAntigo,  // the target holds a file of before, which must stay as it was
    SobArquivo,     // the target's folder is a regular file
    Fifo,           // the target is a FIFO with a reader
    Link,           // the target is a symbolic link to a file of before, "real"
    SomenteLeitura, // the target's folder is on a file system mounted read-only
    SaidaPadrao,    // the target is "-", standard output
};

// Where in the run SIGTERM comes.
enum class Sinal {
    Nenhum,
    Esperando, // while the statement waits for a lock
    AoGravar,  // at the first write into the target's folder, while the output is made
    NoFsync,   // at the fsync of the finished file, before it takes the target's place
};

struct CasoLote {
    const char* nome;
    QStringList args; // "{pasta}": the case's own folder
    Antes antes;
    int codigo; // -1: ended by a signal; 0: done, and the output must be whole
    const char* mensagem;
    rlim_t limiteArquivo = 0;
    bool morreNoLimite = false;
    bool servidorCai = false;
    const char* servidor = nullptr; // appended to the test database's SERVER NAME
    Sinal sinal = Sinal::Nenhum;
    qint64 livre = -1;      // bytes left free on a small file system of the case's own
    bool podeCaber = false; // with livre: exit 0 with a whole file is right too
    int umask = -1;
    int modoEsperado = -1; // the target's permission bits after a run that wrote it
};

// One output of the tool, and its complete result on the same data: what a run that
// reports success must have written.
struct Saida {
    const char* nome;
    QStringList args; // without the target
    const char* opcao;
    QByteArray referencia;
};

int paginas(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return int(p.readAllStandardOutput().count('\f'));
}

qsizetype linhasDaPlanilha(const QString& xlsx) {
    try {
        const QList<Folha> folhas = lerPlanilha(xlsx);
        return folhas.isEmpty() ? -1 : folhas.first().linhas.size();
    } catch (const std::exception&) {
        return -1;
    }
}

// Whether bytes written by a run are the whole output: the same text for CSV and E111, a
// document a reader opens with the same pages for PDF, a spreadsheet a reader opens with
// the same rows for XLSX.
bool inteiro(const Saida& saida, const QByteArray& escrito, const QString& pasta) {
    const QString opcao = QString::fromLatin1(saida.opcao);
    if (opcao == QLatin1String("--csv") || opcao == QLatin1String("--efd"))
        return escrito == saida.referencia;
    // the reader goes by the name's extension
    const QString extensao = u'.' + opcao.mid(2);
    const QString lido = pasta + QStringLiteral("/lido") + extensao;
    const QString ref = pasta + QStringLiteral("/referencia") + extensao;
    for (const auto& [nome, bytes] : {std::pair{lido, escrito}, std::pair{ref, saida.referencia}}) {
        QFile f(nome);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    const auto apagar = qScopeGuard([&] {
        QFile::remove(lido);
        QFile::remove(ref);
    });
    if (opcao == QLatin1String("--pdf"))
        return paginas(lido) > 0 && paginas(lido) == paginas(ref);
    return linhasDaPlanilha(lido) > 1 && linhasDaPlanilha(lido) == linhasDaPlanilha(ref);
}

QByteArray ler(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(não pôde ser lido)");
}

// A small file system of its own at pasta, unmounted at the end; false when this machine
// does not let the test mount one (not root).
class Tmpfs {
public:
    Tmpfs(const QString& pasta, qint64 tamanho) : m_pasta(QFile::encodeName(pasta)) {
        const QByteArray opcoes = "size=" + QByteArray::number(tamanho);
        m_montado = ::mount("tmpfs", m_pasta.constData(), "tmpfs", 0, opcoes.constData()) == 0;
    }
    ~Tmpfs() {
        if (m_montado)
            ::umount2(m_pasta.constData(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool montado() const { return m_montado; }
    bool somenteLeitura() {
        return ::mount("tmpfs", m_pasta.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Fills the file system up to `livre` bytes free; the free bytes actually left.
    qint64 encher(qint64 livre) {
        struct statvfs v = {};
        ::statvfs(m_pasta.constData(), &v);
        const qint64 agora = qint64(v.f_bavail) * qint64(v.f_frsize);
        if (agora > livre) {
            const int fd =
                ::open((m_pasta + "/enchimento").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ::posix_fallocate(fd, 0, off_t(agora - livre));
            ::close(fd);
        }
        ::statvfs(m_pasta.constData(), &v);
        return qint64(v.f_bavail) * qint64(v.f_frsize);
    }

private:
    QByteArray m_pasta;
    bool m_montado = false;
};

// Stops the tool at its first system call that `parar` picks, sends it SIGTERM there and
// lets it go on; false when it ended first. Only the main thread is watched: it is the one
// that writes the output. The exit is left for QProcess to collect.
bool sigtermNaChamada(pid_t pid, const std::function<bool(const user_regs_struct&)>& parar) {
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) != 0)
        return false;
    ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr);
    for (;;) {
        siginfo_t info = {};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WSTOPPED | WNOWAIT | __WALL) != 0 ||
            info.si_code == CLD_EXITED || info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
            return false;
        int estado = 0;
        ::waitpid(pid, &estado, __WALL);
        int repassar = 0;
        if (WIFSTOPPED(estado) && WSTOPSIG(estado) == (SIGTRAP | 0x80)) {
            user_regs_struct r = {};
            // entering a call, its result is not there yet
            const bool entrada = ::ptrace(PTRACE_GETREGS, pid, nullptr, &r) == 0 &&
                                 r.rax == static_cast<unsigned long long>(-ENOSYS);
            if (entrada && parar(r)) {
                // to the thread stopped here, so the signal is taken as this call returns
                ::syscall(SYS_tgkill, pid, pid, SIGTERM);
                ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
                return true;
            }
        } else if (WIFSTOPPED(estado) && (estado >> 16) == 0) {
            repassar = WSTOPSIG(estado); // a signal of its own goes on to it
        }
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(intptr_t(repassar)));
    }
}

// What a file descriptor of the tool refers to.
QString alvoDoDescritor(pid_t pid, unsigned long long fd) {
    char alvo[PATH_MAX] = {};
    const QByteArray link = QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd).toLatin1();
    const ssize_t n = ::readlink(link.constData(), alvo, sizeof alvo - 1);
    return n > 0 ? QFile::decodeName(QByteArray(alvo, n)) : QString();
}

// What a user or an administrator meets: bad arguments, a company that does not exist or
// may not be seen, targets that cannot be written, a disk that fills up, a run killed or
// stopped half-way, a server that goes away, a connection setting with a typo; and, for
// every output (PDF, CSV, XLSX, E111), each fault a file system or a signal can bring and
// each kind of target. Each gives its exit status and a message that says what went wrong;
// nothing partial is left behind, a file that was there stays as it was, a run that says
// it is done has written the whole output, and the role password never shows.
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
    std::vector<CasoLote> casos = {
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
        {"opção repetida",
         QStringList(consumo) << "--csv"
                              << "{pasta}/r.csv"
                              << "--csv"
                              << "{pasta}/r.csv",
         Antes::ArquivoAntigo, 2, "--csv foi informado mais de uma vez"},
        {"ano repetido",
         QStringList(consumo) << "--ano"
                              << "2025"
                              << "--csv"
                              << "{pasta}/r.csv",
         Antes::ArquivoAntigo, 2, "--ano foi informado mais de uma vez"},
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

    // Every output on the same year of the demo company, each written whole once in room
    // to spare: what a run that says it is done must have written.
    std::vector<Saida> saidas = {
        {"PDF", consumoAnalitico, "--pdf", {}},
        {"CSV", consumoAnalitico, "--csv", {}},
        {"XLSX", consumoAnalitico, "--xlsx", {}},
        {"E111",
         {"--empresa", "1", "--ano", "2026", "--mes", "01", "--tipo", "consumo"},
         "--efd",
         {}},
    };
    for (Saida& s : saidas) {
        const QString alvo = dir.filePath(QStringLiteral("referencia-%1").arg(s.nome));
        const Resultado r = rodar(QStringList(s.args) << s.opcao << alvo);
        ASSERT_EQ(r.codigo, 0) << s.nome << ": " << r.erro.toStdString();
        s.referencia = ler(alvo);
        ASSERT_FALSE(s.referencia.isEmpty()) << s.nome;
    }
    // The faults, for every output.
    const auto falhas = [](const Saida& s) {
        const qint64 tamanho = s.referencia.size();
        const char* gravar = "Não foi possível gravar";
        const char* interrompido = "interrompido (SIGTERM)";
        std::vector<CasoLote> f;
        for (qint64 livre :
             {qint64(0), tamanho / 4, tamanho / 2, tamanho * 3 / 4, tamanho + 65536, tamanho * 4})
            f.push_back({"disco quase cheio",
                         {},
                         Antes::ArquivoAntigo,
                         1,
                         gravar,
                         0,
                         false,
                         false,
                         nullptr,
                         Sinal::Nenhum,
                         livre,
                         livre >= tamanho});
        f.push_back({"limite de tamanho de arquivo",
                     {},
                     Antes::ArquivoAntigo,
                     1,
                     gravar,
                     rlim_t(std::max<qint64>(1, tamanho / 2))});
        f.push_back({"morto pelo limite de tamanho",
                     {},
                     Antes::ArquivoAntigo,
                     -1,
                     "",
                     rlim_t(std::max<qint64>(1, tamanho / 2)),
                     true});
        for (Sinal sinal : {Sinal::Esperando, Sinal::AoGravar, Sinal::NoFsync})
            f.push_back({sinal == Sinal::Esperando  ? "SIGTERM esperando o servidor"
                         : sinal == Sinal::AoGravar ? "SIGTERM ao gravar"
                                                    : "SIGTERM na gravação final",
                         {},
                         Antes::ArquivoAntigo,
                         1,
                         interrompido,
                         0,
                         false,
                         false,
                         nullptr,
                         sinal});
        f.push_back({"servidor cai",
                     {},
                     Antes::ArquivoAntigo,
                     1,
                     "A conexão com o banco de dados foi perdida",
                     0,
                     false,
                     true});
        f.push_back({"FIFO", {}, Antes::Fifo, 0, ""});
        f.push_back({"link simbólico", {}, Antes::Link, 0, ""});
        f.push_back({"pasta somente leitura", {}, Antes::SomenteLeitura, 1, gravar});
        f.push_back({"saída padrão", {}, Antes::SaidaPadrao, 0, ""});
        f.push_back({"umask 077, arquivo novo",
                     {},
                     Antes::Nada,
                     0,
                     "",
                     0,
                     false,
                     false,
                     nullptr,
                     Sinal::Nenhum,
                     -1,
                     false,
                     077,
                     0600});
        f.push_back({"umask 077, arquivo antigo",
                     {},
                     Antes::ArquivoAntigo,
                     0,
                     "",
                     0,
                     false,
                     false,
                     nullptr,
                     Sinal::Nenhum,
                     -1,
                     false,
                     077,
                     0644});
        return f;
    };
    std::vector<std::pair<const Saida*, CasoLote>> todos;
    for (const CasoLote& c : casos)
        todos.emplace_back(nullptr, c);
    for (const Saida& s : saidas)
        for (CasoLote c : falhas(s)) {
            c.args = QStringList(s.args)
                     << s.opcao
                     << (c.antes == Antes::SaidaPadrao ? QStringLiteral("-")
                                                       : QStringLiteral("{pasta}/alvo"));
            todos.emplace_back(&s, c);
        }

    const QString senha = qEnvironmentVariable("ESTORNO_ROLE_PASSWORD");
    ASSERT_FALSE(senha.isEmpty());
    const QByteArray antigo("conteúdo de antes\n");
    const auto conteudo = [](const QString& pasta) {
        return QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                     QDir::System);
    };
    QStringList semTmpfs;
    int n = 0;
    for (const auto& [saida, c] : todos) {
        const std::string nome =
            (saida ? std::string(saida->nome) + ", " : std::string()) + c.nome +
            (c.livre >= 0 ? " (" + std::to_string(c.livre) + " livres)" : std::string());
        const QString pasta = dir.filePath(QStringLiteral("caso%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(pasta));
        std::unique_ptr<Tmpfs> disco;
        if (c.livre >= 0 || c.antes == Antes::SomenteLeitura) {
            disco = std::make_unique<Tmpfs>(
                pasta, std::max<qint64>(4 << 20, saida ? saida->referencia.size() * 8 : 0));
            if (!disco->montado()) {
                semTmpfs << QString::fromStdString(nome);
                continue;
            }
        }
        QStringList args;
        for (const QString& a : c.args)
            args << QString(a).replace(QStringLiteral("{pasta}"), pasta);
        QString alvo;
        for (qsizetype i = 0; i + 1 < args.size(); ++i)
            if (args[i] == QLatin1String("--pdf") || args[i] == QLatin1String("--csv") ||
                args[i] == QLatin1String("--xlsx") || args[i] == QLatin1String("--efd"))
                alvo = args[i + 1];
        // The file of before: where the target points for a link.
        const QString antigoEm = c.antes == Antes::Link ? pasta + QStringLiteral("/real") : alvo;
        if (c.antes == Antes::ArquivoAntigo || c.antes == Antes::Link ||
            c.antes == Antes::SomenteLeitura) {
            QFile f(antigoEm);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << nome;
            f.write(antigo);
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                             QFile::ReadOther);
        }
        if (c.antes == Antes::Link) {
            ASSERT_TRUE(QFile::link(QStringLiteral("real"), alvo)) << nome;
        }
        if (c.antes == Antes::SobArquivo) {
            QFile f(pasta + QStringLiteral("/arquivo"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << nome;
        }
        if (c.antes == Antes::SomenteLeitura) {
            ASSERT_TRUE(disco->somenteLeitura()) << nome;
        }
        qint64 livre = -1;
        if (c.livre >= 0)
            livre = disco->encher(c.livre);
        // A reader of the FIFO copies what comes to a file outside the folder.
        QProcess leitor;
        const QString lido = dir.filePath(QStringLiteral("lido%1").arg(n));
        if (c.antes == Antes::Fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(alvo).constData(), 0644), 0) << nome;
            leitor.setStandardOutputFile(lido);
            leitor.start(QStringLiteral("cat"), {alvo});
            ASSERT_TRUE(leitor.waitForStarted()) << nome;
        }
        const QStringList antes = conteudo(pasta);

        ComoRodar e;
        e.limiteArquivo = c.limiteArquivo;
        e.morreNoLimite = c.morreNoLimite;
        e.umask = c.umask;
        if (c.servidor)
            e.servidor = pg->serverName() + QLatin1Char(' ') + QString::fromLatin1(c.servidor);
        std::unique_ptr<Administrador> admin;
        qint64 pid = 0;
        e.aoIniciar = [&](qint64 id) { pid = id; };
        if (c.servidorCai || c.sinal == Sinal::Esperando) {
            // The computation waits for a rule table; then its backend is ended, as when the
            // server goes away, or the user stops the run.
            admin = std::make_unique<Administrador>(pg->name());
            e.antes = [&] {
                admin->exec(QStringLiteral("BEGIN"));
                admin->exec(QStringLiteral(
                    "LOCK TABLE brexo_fis.estorno_consumo_proprio IN ACCESS EXCLUSIVE MODE"));
            };
            e.durante = [&] {
                const QString espera = esperarPelaTrava(*admin, true);
                EXPECT_FALSE(espera.isEmpty()) << nome << ": the run never waited for the lock";
                if (c.servidorCai && !espera.isEmpty())
                    admin->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(espera));
                if (c.sinal == Sinal::Esperando) {
                    ::kill(pid_t(pid), SIGTERM);
                    // cancelled, the statement lets go of its wait while the lock is held
                    EXPECT_FALSE(esperarPelaTrava(*admin, false).isEmpty())
                        << nome << ": the statement still waits";
                }
                admin->exec(QStringLiteral("ROLLBACK"));
            };
        }
        if (c.sinal == Sinal::AoGravar || c.sinal == Sinal::NoFsync) {
            const QString dentro = QFileInfo(pasta).canonicalFilePath() + QLatin1Char('/');
            e.durante = [&, dentro] {
                const bool parou = sigtermNaChamada(pid_t(pid), [&](const user_regs_struct& r) {
                    if (c.sinal == Sinal::NoFsync)
                        return r.orig_rax == SYS_fsync || r.orig_rax == SYS_fdatasync;
                    return (r.orig_rax == SYS_write || r.orig_rax == SYS_pwrite64 ||
                            r.orig_rax == SYS_writev) &&
                           alvoDoDescritor(pid_t(pid), r.rdi).startsWith(dentro);
                });
                EXPECT_TRUE(parou) << nome << ": the run ended before the moment";
            };
        }
        const Resultado r = rodar(args, e);
        if (c.antes == Antes::Fifo && !leitor.waitForFinished(10000))
            leitor.kill();

        if (c.codigo < 0) {
            EXPECT_TRUE(r.caiu) << nome << ": " << r.codigo;
        } else if (c.podeCaber && r.codigo == 0) {
            // room enough, the run may end well: then with the whole output
            EXPECT_TRUE(inteiro(*saida, ler(alvo), dir.path())) << nome;
        } else {
            EXPECT_FALSE(r.caiu) << nome;
            EXPECT_EQ(r.codigo, c.codigo) << nome << ": " << r.erro.toStdString();
            EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.mensagem)))
                << nome << ": " << r.erro.toStdString();
        }
        if (c.livre >= 0 && livre < (saida ? saida->referencia.size() : 0)) {
            EXPECT_NE(r.codigo, 0) << nome << ": more written than the disk holds";
        }
        EXPECT_FALSE((r.saida + r.erro).contains(senha)) << nome;
        QStringList depois = antes;
        if (c.codigo == 0 && r.codigo == 0 && c.antes == Antes::Nada) {
            depois << QFileInfo(alvo).fileName();
            depois.sort();
        }
        EXPECT_EQ(conteudo(pasta), depois) << nome;
        if (c.codigo == 0 && saida) {
            const QByteArray escrito = c.antes == Antes::SaidaPadrao ? r.saidaBruta
                                       : c.antes == Antes::Fifo      ? ler(lido)
                                                                     : ler(alvo);
            EXPECT_TRUE(inteiro(*saida, escrito, dir.path())) << nome;
            struct stat st = {};
            if (c.antes != Antes::SaidaPadrao) {
                ASSERT_EQ(::lstat(QFile::encodeName(alvo).constData(), &st), 0) << nome;
            }
            if (c.antes == Antes::Fifo) {
                EXPECT_TRUE(S_ISFIFO(st.st_mode)) << nome << ": the FIFO was replaced";
            }
            if (c.antes == Antes::Link) {
                EXPECT_TRUE(S_ISLNK(st.st_mode)) << nome << ": the link was replaced";
                EXPECT_EQ(QFile::symLinkTarget(alvo), pasta + QStringLiteral("/real")) << nome;
            }
            if (c.modoEsperado >= 0) {
                EXPECT_EQ(st.st_mode & 0777, mode_t(c.modoEsperado)) << nome;
            }
        } else if (c.antes == Antes::ArquivoAntigo || c.antes == Antes::SomenteLeitura) {
            if (!(c.podeCaber && r.codigo == 0)) {
                EXPECT_EQ(ler(antigoEm), antigo) << nome;
            }
        }
    }
    if (!semTmpfs.isEmpty())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root); not run: "
                     << semTmpfs.join(QStringLiteral("; ")).toStdString();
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
        ComoRodar e;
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
        EXPECT_FALSE(r.caiu) << nome;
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
