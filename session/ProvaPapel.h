#pragma once
// The application role of the host contract, enabled by proving its password: the backend's
// one-time challenge (brexo.desafio_papel) answered with the password's keyed hash
// (brexo.set_role_brexo_user). The password itself never reaches the server.
#include "platform/db/ConnectionSettings.h"

#include <QSqlDatabase>

namespace ProvaPapel {

// Proves the settings' role password. Raises EDatabaseError naming the mend: a password not
// configured, one the database does not take, or a database that is not a host's.
void provar(const QSqlDatabase& conexao, const plat::db::ConnectionSettings& configuracao);

} // namespace ProvaPapel
