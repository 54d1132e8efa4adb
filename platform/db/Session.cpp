/*
 * Keeps one process-wide registry, built on first use, of named sessions and of numeric handles
 * standing for Qt connection names. A handle carries the name of the session that registered it,
 * and resolving it checks that name before the connection name is given back. Sessions are created
 * on demand and stay in the registry, so references to them can be held.
 */
#include "platform/db/Session.h"

#include "platform/db/DbError.h"

#include <QHash>
#include <map>
#include <memory>

namespace plat::db {

namespace {
struct Entry {
    QString session;
    QString connection;
};
struct Registry {
    std::map<QString, std::unique_ptr<Session>> sessions;
    QHash<Handle, Entry> handles;
    Handle next = 0x1000;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

EDatabaseError::EDatabaseError(QString message, QString nativeCode, bool connectionLost)
    : Exception(std::move(message)), m_nativeCode(std::move(nativeCode)),
      m_connectionLost(connectionLost) {}
EDatabaseError::~EDatabaseError() = default;

Session& Session::defaultSession() {
    return byName(QStringLiteral("Default"));
}

Session& Session::byName(const QString& name) {
    auto& sessions = registry().sessions;
    const QString key = name.toUpper();
    auto it = sessions.find(key);
    // The constructor is private, so std::make_unique could not call it. The object keeps the
    // spelling of the first request, while later lookups match it in any case.
    if (it == sessions.end())
        it = sessions.emplace(key, std::unique_ptr<Session>(new Session(name))).first;
    return *it->second;
}

Handle Session::registerConnection(const QString& qtConnectionName) {
    Registry& r = registry();
    const Handle h = r.next++;
    r.handles.insert(h, Entry{m_name, qtConnectionName});
    return h;
}

void Session::unregisterConnection(Handle handle) {
    registry().handles.remove(handle);
}

QString Session::resolve(Handle handle) const {
    const Registry& r = registry();
    auto it = r.handles.constFind(handle);
    if (it == r.handles.constEnd())
        throw EDatabaseError(QStringLiteral("Identificador de conexão inválido: %1").arg(handle));
    // Lookups by name ignore case, so the ownership test must too.
    if (it->session.compare(m_name, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(
            QStringLiteral("O identificador de conexão %1 pertence à sessão \"%2\", não a \"%3\"")
                .arg(handle)
                .arg(it->session, m_name));
    return it->connection;
}

} // namespace plat::db
