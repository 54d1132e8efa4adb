/*
 * Makes sure a standby server has caught up with the primary before anything is read from it.
 * posicaoDoPrincipal notes the primary's WAL position and identity as one text, and esperarReplica
 * takes that text, checks that the reading connection is a standby of the same database, and polls
 * until the position has been replayed or time runs out. The position must be taken after the
 * commits the reader has to see.
 */
#include "tools/estorno-relatorio/fechamento/Replica.h"

#include "platform/app/Exceptions.h"
#include "platform/db/PgNative.h"
#include "tools/estorno-relatorio/AcompanhamentoLote.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <libpq-fe.h>

namespace {

// The server's system identifier, the database's oid and name, and whether it is in recovery.
struct Identidade {
    QString sistema, oid, banco;
    bool emRecuperacao = false;
};

Identidade identidade(plat::db::PgConnection* conexao) {
    // A primary and its physical standbys share the system identifier, and the oid and name tell
    // the databases of one server apart.
    const auto r = plat::db::execParams(
        conexao,
        QStringLiteral("SELECT CAST((SELECT system_identifier FROM pg_control_system()) AS text), "
                       "CAST(d.oid AS text), d.datname, pg_is_in_recovery() "
                       "FROM pg_database d WHERE d.datname = current_database()"),
        {});
    return {
        QString::fromUtf8(PQgetvalue(r.get(), 0, 0)), QString::fromUtf8(PQgetvalue(r.get(), 0, 1)),
        QString::fromUtf8(PQgetvalue(r.get(), 0, 2)), qstrcmp(PQgetvalue(r.get(), 0, 3), "t") == 0};
}

} // namespace

QString posicaoDoPrincipal(plat::db::PgConnection* principal) {
    // Where its WAL is inserted up to, not where it is written, so that a commit not yet
    // flushed (asynchronous commit) is waited for too.
    const auto r = plat::db::execParams(
        principal, QStringLiteral("SELECT CAST(pg_current_wal_insert_lsn() AS text)"), {});
    const Identidade eu = identidade(principal);
    // Four fields in this order, parted by blanks: position, system, oid, database. esperarReplica
    // reads them by index.
    return QStringList{QString::fromUtf8(PQgetvalue(r.get(), 0, 0)), eu.sistema, eu.oid, eu.banco}
        .join(u' ');
}

void esperarReplica(plat::db::PgConnection* leitura, const QString& posicao, int segundos) {
    const QStringList partes = posicao.split(u' ');
    if (partes.size() != 4)
        throw plat::Exception(
            QStringLiteral("posição do servidor principal inválida: %1").arg(posicao));
    const Identidade lida = identidade(leitura);
    // Tested before the wait, since a server out of recovery no longer replays the primary's WAL
    // and its position would prove nothing.
    if (!lida.emRecuperacao)
        throw plat::Exception(
            QStringLiteral("o servidor de leitura (servidor_leitura) não é um servidor em espera "
                           "(hot standby) do principal: não está em recuperação, talvez promovido. "
                           "Nada foi lido nem gravado; corrija servidor_leitura ou tire-o da "
                           "configuração para ler do principal."));
    if (lida.sistema != partes[1] || lida.oid != partes[2] || lida.banco != partes[3])
        throw plat::Exception(
            QStringLiteral(
                "o servidor de leitura (servidor_leitura) não é uma réplica deste banco: "
                "é o banco \"%1\" do sistema %2, e o principal é o banco \"%3\" do "
                "sistema %4. Nada foi lido nem gravado; corrija servidor_leitura.")
                .arg(lida.banco, lida.sistema, partes[3], partes[1]));
    // Widened before the multiplication, so that a large number of seconds does not overflow int.
    QDeadlineTimer prazo(qint64(segundos) * 1000);
    for (;;) {
        AcompanhamentoLote::verificar();
        // Positions are compared as pg_lsn, not as text: 0/9000000 comes before 0/10000000, though
        // as text it sorts after it. A null replay position counts as not yet reached.
        const auto r = plat::db::execParams(
            leitura,
            QStringLiteral(
                "SELECT COALESCE(pg_last_wal_replay_lsn() >= CAST($1 AS pg_lsn), false), "
                "COALESCE(CAST(pg_last_wal_replay_lsn() AS text), '')"),
            {partes[0].toUtf8()});
        if (qstrcmp(PQgetvalue(r.get(), 0, 0), "t") == 0)
            return;
        // Looked at after the query, so the position is tested at least once even with a wait of 0
        // seconds.
        if (prazo.hasExpired())
            throw plat::Exception(
                QStringLiteral("o servidor de leitura está atrasado: em %1 s não reproduziu o "
                               "servidor principal até a posição %2 do início do fechamento "
                               "(está em %3). Nada foi gravado; tente de novo quando ele "
                               "alcançar o principal, ou aumente ESTORNO_ESPERA_LEITURA.")
                    .arg(segundos)
                    .arg(partes[0], QString::fromUtf8(PQgetvalue(r.get(), 0, 1))));
        // A pause of a tenth of a second keeps the loop from flooding the standby with queries.
        QThread::msleep(100);
    }
}
