/*
 * Proves the application role on the connection it is given and rewords the two failures that show
 * the database is not a host's; plat::db::answerChallenge does the exchange itself.
 */
#include "session/ProvaPapel.h"

#include "platform/db/ChallengeAnswer.h"
#include "platform/db/DbError.h"

namespace ProvaPapel {

void provar(const QSqlDatabase& conexao, const plat::db::ConnectionSettings& configuracao) {
    try {
        plat::db::answerChallenge(conexao, QStringLiteral("SELECT brexo.desafio_papel()"),
                                  QStringLiteral("SELECT brexo.set_role_brexo_user($1)"),
                                  configuracao);
    } catch (const plat::db::EDatabaseError& e) {
        // The server's words name neither the cause a person can see nor the mend.
        const QString codigo = e.nativeCode();
        // PostgreSQL reports 3F000 for a schema that does not exist and 42883 for an undefined
        // function. The code is passed on with the new text, so a caller can still test it.
        if (codigo == QLatin1String("3F000") || codigo == QLatin1String("42883"))
            throw plat::db::EDatabaseError(
                QStringLiteral("O banco \"%1\" não é o banco do sistema hospedeiro: não tem o "
                               "esquema brexo nem a prova do papel brexo_user. Confira "
                               "server_name na configuração (ou ESTORNO_SERVER_NAME).")
                    .arg(conexao.databaseName()),
                codigo);
        throw;
    }
}

} // namespace ProvaPapel
