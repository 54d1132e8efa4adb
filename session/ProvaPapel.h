#pragma once
// The application role of the host contract, enabled by proving its password: the backend's
// one-time challenge (brexo.desafio_papel) answered with the password's keyed hash
// (brexo.set_role_brexo_user). The password itself never reaches the server.
#include <QSqlDatabase>
#include <QString>

namespace ProvaPapel {

// Raises EDatabaseError ("senha inválida para o papel BREXO_USER") on a wrong password.
void provar(const QSqlDatabase& conexao, const QString& senha);

} // namespace ProvaPapel
