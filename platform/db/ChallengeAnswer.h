#pragma once
// A secret is proven, never sent: the server hands the backend a one-time challenge, and the
// client answers with a keyed hash of it. What a server log keeps (the answer) is good for
// nothing once its challenge is spent.
#include "platform/db/ConnectionSettings.h"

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
// The same with the settings' role password: a password the server refuses (SQLSTATE 28P01)
// raises in words that say what is wrong and how to mend it, for every program that proves
// the role (ConnectionSettings::rolePasswordRefused).
void answerChallenge(const QSqlDatabase& db, const QString& challengeStatement,
                     const QString& answerStatement, const ConnectionSettings& settings);

} // namespace plat::db
