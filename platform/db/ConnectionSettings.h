#pragma once
// Connection settings of an installation: server, user, password and the application
// role's password. Read from an INI file (ESTORNO_CONFIG, or "estorno.ini" beside the
// executable, section [database]; values as written, see README) and overridden by
// ESTORNO_* environment variables. Secrets are never logged or shown.
#include <QString>

namespace plat::db {

struct ConnectionSettings {
    QString serverName; // libpq's "host=... port=... dbname=..." or a database name
    QString userName;
    QString password;
    QString rolePassword;

    static ConnectionSettings load();
    static QString filePath();
};

} // namespace plat::db
