#include "session/ProvaPapel.h"

#include "platform/db/ChallengeAnswer.h"

namespace ProvaPapel {

void provar(const QSqlDatabase& conexao, const QString& senha) {
    plat::db::answerChallenge(conexao, QStringLiteral("SELECT brexo.desafio_papel()"),
                              QStringLiteral("SELECT brexo.set_role_brexo_user($1)"), senha);
}

} // namespace ProvaPapel
