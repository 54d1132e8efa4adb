#pragma once
// The role password is proven, never sent: the server hands the backend a one-time
// challenge, and the client answers with a keyed hash of it. What a server log keeps (the
// answer) is good for nothing once its challenge is used.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace plat::db {

// HMAC-SHA-256 of the challenge, keyed by the secret's SHA-256 in lower-case hex (the form
// the server stores), as lower-case hex.
QByteArray challengeAnswer(const QString& secret, const QByteArray& challenge);

// Enables the application role on an open connection: asks the backend's challenge
// (brexo.desafio_papel) and answers it (brexo.set_role_brexo_user). Raises EDatabaseError
// on a wrong password or a lost connection.
void proveRole(const QSqlDatabase& db, const QString& secret);

} // namespace plat::db
