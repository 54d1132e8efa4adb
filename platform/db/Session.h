#pragma once
// Sessions of the database layer and the process-wide table of connection handles.
// The host registers its open connection and passes the handle across the plug-in
// boundary; the library resolves it here (one table for the whole process).
#include <QString>
#include <QtGlobal>

namespace plat::db {

using Handle = quint32;

class Session {
public:
    // The session every database component uses unless told otherwise.
    static Session& defaultSession();
    static Session& byName(const QString& name);
    const QString& name() const { return m_name; }

    // Registers an open Qt SQL connection of this session and returns its handle.
    Handle registerConnection(const QString& qtConnectionName);
    void unregisterConnection(Handle handle);

    // The Qt connection name behind a handle; refuses a handle of another session.
    QString resolve(Handle handle) const;

private:
    explicit Session(QString name) : m_name(std::move(name)) {}
    QString m_name;
};

} // namespace plat::db
