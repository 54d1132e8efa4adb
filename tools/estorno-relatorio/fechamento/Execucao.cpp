// The protocol between the close (the leader) and its group processes (workers):
//
// - The leader starts a worker as the batch tool itself with the hidden options
//   --fechamento-grupo EMPRESA --tipo KIND --ano --mes [--pasta DIR | --somente-registro]
//   [--posicao-principal LSN] --processo-pai PID. Its environment is the leader's, with
//   ESTORNO_SERVER_NAME replaced by the standby's connection string when reads go there.
// - Standard input is /dev/null. Standard output is a pipe: the worker writes its record
//   there (RegistroGrupo.cpp: versioned, with a last line that proves it whole) and nothing
//   else. Standard error is another pipe: its messages. Neither touches the disk, so a full
//   disk cannot swallow the message that says so.
// - Exit status 0 with a whole record is success; 2 and 3 keep their meaning (bad arguments or
//   rights, no data); anything else is an error. The worker's own message says why.
// - The worker ends with the leader: it asks the kernel for SIGTERM when its parent dies and
//   checks that the parent is still PID. On SIGTERM it cancels its statement and exits.
// - The leader ends every worker with SIGTERM when one fails, or when it is itself stopped by
//   SIGINT, SIGTERM or SIGHUP, and waits for all of them before it returns.
#include "tools/estorno-relatorio/fechamento/Execucao.h"

#include "tools/estorno-relatorio/AcompanhamentoLote.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Reads what a pipe has now; false once it is closed.
bool ler(int& fd, QByteArray& destino) {
    if (fd < 0)
        return false;
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n > 0) {
            destino.append(bloco, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        ::close(fd);
        fd = -1;
        return false;
    }
}

} // namespace

Execucao::Execucao(const QByteArray& servidorLeitura)
    : m_servidorLeitura(servidorLeitura), m_terminal(isatty(STDERR_FILENO)) {}

void Execucao::mostrar(const std::vector<Tarefa>& tarefas, const QString& oque) const {
    if (!m_terminal)
        return;
    // Groups done of all, and the groups (with the kind) being run.
    std::map<QString, bool> feito;
    QStringList nomes;
    for (const Tarefa& t : tarefas) {
        const bool pronta = t.codigo >= 0 && t.pid == 0;
        feito.emplace(t.grupo, true);
        feito[t.grupo] = feito[t.grupo] && pronta;
        if (t.pid > 0)
            nomes << t.nome;
    }
    const auto prontos =
        std::count_if(feito.begin(), feito.end(), [](const auto& g) { return g.second; });
    std::fprintf(stderr, "\r\033[Kestorno-relatorio: %s: %d de %d grupos; rodando %s",
                 qPrintable(oque), int(prontos), int(feito.size()),
                 qPrintable(nomes.join(QStringLiteral(", "))));
    std::fflush(stderr);
}

Saida Execucao::rodar(std::vector<Tarefa>& tarefas, int paralelo, const QString& oque) {
    size_t proxima = 0;
    int rodando = 0;
    Saida falha = Saida::Ok;
    bool interrompido = false, terminando = false;
    for (;;) {
        try {
            AcompanhamentoLote::verificar();
        } catch (const plat::Exception&) {
            interrompido = true;
        }
        while (!interrompido && falha == Saida::Ok && rodando < paralelo &&
               proxima < tarefas.size()) {
            try {
                iniciar(tarefas[proxima]);
            } catch (const plat::Exception& e) {
                erro(e.message());
                falha = Saida::Erro;
                break;
            }
            ++proxima;
            ++rodando;
            mostrar(tarefas, oque);
        }
        if (rodando == 0)
            break;
        if ((interrompido || falha != Saida::Ok) && !terminando) {
            terminando = true;
            for (Tarefa& t : tarefas)
                if (t.pid > 0) {
                    ::kill(t.pid, SIGTERM);
                    t.terminada = true;
                }
        }
        // The pipes of the running workers, read as they come so that none blocks on a full
        // pipe; a short wait so that a signal or an ended worker is seen soon.
        std::vector<pollfd> fds;
        for (const Tarefa& t : tarefas)
            for (int fd : {t.fdSaida, t.fdErros})
                if (fd >= 0)
                    fds.push_back({fd, POLLIN, 0});
        ::poll(fds.data(), nfds_t(fds.size()), 100);
        for (Tarefa& t : tarefas) {
            ler(t.fdSaida, t.saida);
            ler(t.fdErros, t.erros);
        }
        for (;;) {
            int status = 0;
            const pid_t pid = ::waitpid(-1, &status, WNOHANG);
            if (pid <= 0)
                break;
            for (Tarefa& t : tarefas) {
                if (t.pid != pid)
                    continue;
                // What is left in its pipes.
                while (ler(t.fdSaida, t.saida)) {
                }
                while (ler(t.fdErros, t.erros)) {
                }
                t.pid = 0;
                --rodando;
                t.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                if (t.codigo == 0 || t.terminada || interrompido)
                    continue;
                if (falha == Saida::Ok)
                    falha = t.codigo == int(Saida::Argumentos) || t.codigo == int(Saida::SemDados)
                                ? Saida(t.codigo)
                                : Saida::Erro;
                if (m_terminal)
                    std::fputs("\r\033[K", stderr);
                QString texto = QString::fromUtf8(t.erros).trimmed();
                if (texto.isEmpty())
                    texto =
                        WIFSIGNALED(status)
                            ? QStringLiteral("terminou pelo sinal %1 (%2)")
                                  .arg(WTERMSIG(status))
                                  .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))))
                            : QStringLiteral("terminou com o código %1 sem mensagem").arg(t.codigo);
                for (QString l : texto.split(u'\n'))
                    erro(QStringLiteral("grupo %1: %2")
                             .arg(t.nome, l.remove(QStringLiteral("estorno-relatorio: "))));
            }
            mostrar(tarefas, oque);
        }
    }
    if (m_terminal) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    if (interrompido)
        AcompanhamentoLote::verificar(); // raises the interruption's message
    return falha;
}

void Execucao::iniciar(Tarefa& t) {
    const QByteArray programa = QFile::encodeName(QCoreApplication::applicationFilePath());
    std::vector<QByteArray> textos{programa};
    for (const QString& a : t.argumentos)
        textos.push_back(a.toUtf8());
    textos.push_back("--processo-pai");
    textos.push_back(QByteArray::number(qint64(::getpid())));
    std::vector<char*> argv;
    for (QByteArray& a : textos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The environment as it is, but the server to read from when there is a standby.
    std::vector<QByteArray> ambiente;
    for (char** e = environ; *e; ++e)
        if (m_servidorLeitura.isEmpty() || !QByteArray(*e).startsWith("ESTORNO_SERVER_NAME="))
            ambiente.emplace_back(*e);
    if (!m_servidorLeitura.isEmpty())
        ambiente.push_back("ESTORNO_SERVER_NAME=" + m_servidorLeitura);
    std::vector<char*> envp;
    for (QByteArray& e : ambiente)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int saida[2], erros[2];
    if (::pipe2(saida, O_CLOEXEC) != 0)
        throw plat::Exception(QStringLiteral("Não foi possível iniciar o grupo %1: %2")
                                  .arg(t.nome, QString::fromLocal8Bit(std::strerror(errno))));
    if (::pipe2(erros, O_CLOEXEC) != 0) {
        ::close(saida[0]);
        ::close(saida[1]);
        throw plat::Exception(QStringLiteral("Não foi possível iniciar o grupo %1: %2")
                                  .arg(t.nome, QString::fromLocal8Bit(std::strerror(errno))));
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&acoes, erros[1], STDERR_FILENO);
    // The signals this process handles are handled by the group's own tool.
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t padrao;
    sigemptyset(&padrao);
    sigaddset(&padrao, SIGINT);
    sigaddset(&padrao, SIGTERM);
    sigaddset(&padrao, SIGHUP);
    posix_spawnattr_setsigdefault(&atributos, &padrao);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGDEF);
    const int r =
        ::posix_spawn(&t.pid, programa.constData(), &acoes, &atributos, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atributos);
    ::close(saida[1]);
    ::close(erros[1]);
    if (r != 0) {
        ::close(saida[0]);
        ::close(erros[0]);
        t.pid = 0;
        throw plat::Exception(QStringLiteral("Não foi possível iniciar o grupo %1: %2")
                                  .arg(t.nome, QString::fromLocal8Bit(std::strerror(r))));
    }
    t.fdSaida = saida[0];
    t.fdErros = erros[0];
    ::fcntl(t.fdSaida, F_SETFL, O_NONBLOCK);
    ::fcntl(t.fdErros, F_SETFL, O_NONBLOCK);
}
