#pragma once
// A secret is proven, never sent: the server hands the backend a one-time challenge, and the
// client answers with a keyed hash of it. What a server log keeps (the answer) is good for
// nothing once its challenge is spent.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace plat::db {

// HMAC-SHA-256 of the challenge, keyed by the secret's SHA-256 in lower-case hex (the form a
// server stores), as lower-case hex.
QByteArray challengeAnswer(const QString& secret, const QByteArray& challenge);

// Runs challengeStatement (one row, one value: the challenge), then answerStatement with the
// answer as $1. Raises EDatabaseError when the server refuses the answer or the connection
// is lost.
void answerChallenge(const QSqlDatabase& db, const QString& challengeStatement,
                     const QString& answerStatement, const QString& secret);

} // namespace plat::db
