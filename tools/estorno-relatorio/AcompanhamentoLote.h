#pragma once
// What the batch tool does while a long report runs: on a terminal, the progress on
// standard error; on Ctrl+C, SIGTERM or SIGHUP, the server's statement cancelled and the run
// stopped with an error, so no output file takes its target's place.
#include "platform/db/PgNative.h"

#include <QString>
#include <memory>

class AcompanhamentoLote {
public:
    // Watches the signals for the lifetime of the object; conn is the connection whose
    // statement a signal cancels.
    explicit AcompanhamentoLote(plat::db::PgConnection* conn);
    ~AcompanhamentoLote();
    AcompanhamentoLote(const AcompanhamentoLote&) = delete;
    AcompanhamentoLote& operator=(const AcompanhamentoLote&) = delete;

    // Raises plat::Exception once a signal has come.
    static void verificar();
    // Shows what has been done (throttled; only on a terminal) and checks for a signal.
    void linhas(int lidas);
    void paginas(int feitas, int total);
    // Ends the progress line.
    void fim();

private:
    void mostrar(const QString& texto);
    std::unique_ptr<plat::db::CancelRequest> m_cancel;
    bool m_terminal;
    qint64 m_ultimo = 0;
    bool m_mostrou = false;
};
