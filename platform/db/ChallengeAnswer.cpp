/*
 * Proves knowledge of a secret to the server without sending it: one statement fetches a
 * challenge, a second returns the keyed hash computed here. Both run on the same native
 * connection.
 */
#include "platform/db/ChallengeAnswer.h"

#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <libpq-fe.h>

namespace plat::db {

// The HMAC key is the 64-character lowercase hex text of the secret's SHA-256, not its 32 raw
// bytes; the answer is hex too. The server's side must use the same form.
QByteArray challengeAnswer(const QString& secret, const QByteArray& challenge) {
    const QByteArray key =
        QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QMessageAuthenticationCode::hash(challenge, key, QCryptographicHash::Sha256).toHex();
}

void answerChallenge(const QSqlDatabase& db, const QString& challengeStatement,
                     const QString& answerStatement, const QString& secret) {
    PgConnection* conn = nativeConnection(db);
    const PgResultPtr asked = execParams(conn, challengeStatement, {});
    // Exactly one row with a non-null first column is accepted.
    if (PQntuples(asked.get()) != 1 || PQgetisnull(asked.get(), 0, 0))
        throw EDatabaseError(QStringLiteral("O servidor não deu o desafio da senha."));
    const QByteArray challenge(PQgetvalue(asked.get(), 0, 0), PQgetlength(asked.get(), 0, 0));
    execParams(conn, answerStatement, {challengeAnswer(secret, challenge)});
}

void answerChallenge(const QSqlDatabase& db, const QString& challengeStatement,
                     const QString& answerStatement, const ConnectionSettings& settings) {
    try {
        answerChallenge(db, challengeStatement, answerStatement, settings.rolePassword);
    } catch (const EDatabaseError& e) {
        // 28P01 is PostgreSQL's invalid password code. Only that error gets the settings' own
        // message, with the code kept; others pass unchanged.
        if (e.nativeCode() != QLatin1String("28P01"))
            throw;
        throw EDatabaseError(settings.rolePasswordRefused(), e.nativeCode());
    }
}

} // namespace plat::db
