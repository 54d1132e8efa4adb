#include "session/ProvaPapel.h"

#include "platform/db/ChallengeAnswer.h"
#include "platform/db/DbError.h"

namespace ProvaPapel {

void provar(const QSqlDatabase& conexao, const QString& senha) {
    try {
        plat::db::answerChallenge(conexao, QStringLiteral("SELECT brexo.desafio_papel()"),
                                  QStringLiteral("SELECT brexo.set_role_brexo_user($1)"), senha);
    } catch (const plat::db::EDatabaseError& e) {
        // The server's words name neither the cause a person can see nor the mend.
        const QString codigo = e.nativeCode();
        if (codigo == QLatin1String("3F000") || codigo == QLatin1String("42883"))
            throw plat::db::EDatabaseError(
                QStringLiteral("O banco \"%1\" não é o banco do sistema hospedeiro: não tem o "
                               "esquema brexo nem a prova do papel brexo_user. Confira "
                               "server_name na configuração (ou ESTORNO_SERVER_NAME).")
                    .arg(conexao.databaseName()),
                codigo);
        if (codigo == QLatin1String("28P01"))
            throw plat::db::EDatabaseError(
                senha.isEmpty()
                    ? QStringLiteral("A senha do papel brexo_user não está configurada: escreva "
                                     "role_password=... em ~/.config/estorno/estorno.ini (chmod "
                                     "600), ou indique um arquivo só seu com a senha em "
                                     "role_password_file, ou defina ESTORNO_ROLE_PASSWORD.")
                    : QStringLiteral("A senha do papel brexo_user configurada não confere com a "
                                     "do banco (ou o banco ainda não tem senha para o papel): "
                                     "corrija role_password ou o arquivo de role_password_file "
                                     "com a senha que o administrador do banco definiu."),
                codigo);
        throw;
    }
}

} // namespace ProvaPapel
