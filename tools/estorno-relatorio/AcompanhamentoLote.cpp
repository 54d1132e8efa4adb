/*
 * Turns SIGINT, SIGTERM and SIGHUP into an orderly stop of a batch run and shows its progress on
 * stderr. The handler only records the signal and sends the query's cancel request; the exception
 * is thrown later, from normal code, when a progress call or the commit guard finds the signal
 * recorded. Handler state and saved actions are global, so only one object may live at a time.
 */
#include "tools/estorno-relatorio/AcompanhamentoLote.h"

#include "platform/app/Exceptions.h"
#include "platform/report/OutputFile.h"

#include <QDateTime>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_sinal = 0;
// Made before the handlers are installed; sending it is safe inside a signal handler.
plat::db::CancelRequest* g_cancel = nullptr;
struct sigaction g_anteriores[3];

extern "C" void aoSinal(int sinal) {
    g_sinal = sinal;
    if (g_cancel)
        g_cancel->send();
}

} // namespace

AcompanhamentoLote::AcompanhamentoLote(plat::db::PgConnection* conn)
    : m_cancel(std::make_unique<plat::db::CancelRequest>(conn)), m_terminal(isatty(STDERR_FILENO)) {
    // Cleared before the handlers go in, so a signal from an earlier run does not stop this one.
    g_sinal = 0;
    g_cancel = m_cancel.get();
    struct sigaction acao = {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    sigaction(SIGINT, &acao, &g_anteriores[0]);
    sigaction(SIGTERM, &acao, &g_anteriores[1]);
    // A closed terminal stops the run the same way, leaving nothing behind.
    sigaction(SIGHUP, &acao, &g_anteriores[2]);
    // A signal during the last write still keeps the new file out of its target's place.
    plat::report::OutputFile::setCommitGuard(&AcompanhamentoLote::verificar);
}

// The old handlers return before the pointer is cleared and m_cancel is freed, so aoSinal cannot
// reach a dead request.
AcompanhamentoLote::~AcompanhamentoLote() {
    plat::report::OutputFile::setCommitGuard({});
    sigaction(SIGINT, &g_anteriores[0], nullptr);
    sigaction(SIGTERM, &g_anteriores[1], nullptr);
    sigaction(SIGHUP, &g_anteriores[2], nullptr);
    g_cancel = nullptr;
    fim();
}

// The signal stays recorded, so each later call throws again.
void AcompanhamentoLote::verificar() {
    if (g_sinal)
        throw plat::Exception(QStringLiteral("interrompido (%1); nenhum arquivo foi gravado")
                                  .arg(g_sinal == SIGINT   ? QStringLiteral("Ctrl+C")
                                       : g_sinal == SIGHUP ? QStringLiteral("SIGHUP")
                                                           : QStringLiteral("SIGTERM")));
}

void AcompanhamentoLote::linhas(int lidas) {
    verificar();
    mostrar(QStringLiteral("%1 linhas lidas").arg(lidas));
}

void AcompanhamentoLote::paginas(int feitas, int total) {
    verificar();
    mostrar(QStringLiteral("página %1 de %2").arg(feitas).arg(total));
}

void AcompanhamentoLote::mostrar(const QString& texto) {
    if (!m_terminal)
        return;
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    // At most one update per 200 ms: after one at 1000, a call at 1150 is dropped and one at 1200
    // shows.
    if (agora - m_ultimo < 200)
        return;
    m_ultimo = agora;
    std::fprintf(stderr, "\r\033[Kestorno-relatorio: %s", texto.toLocal8Bit().constData());
    std::fflush(stderr);
    m_mostrou = true;
}

void AcompanhamentoLote::fim() {
    if (m_mostrou) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_mostrou = false;
    }
}
