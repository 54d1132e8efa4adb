#pragma once
// Connection settings of an installation: server, user, password and the application
// role's password. Environment variables named after the product (<PRODUCT>_SERVER_NAME,
// ...) win over a file; the file is the one <PRODUCT>_CONFIG names, else the first that
// exists of the user's ($XDG_CONFIG_HOME or ~/.config, <product>/<product>.ini), the
// system's (/etc/<product>/<product>.ini) and the one beside the executable. It is read as
// written, section [database] (see README). Secrets are never logged or shown.
#include <QString>
#include <QStringList>

namespace plat::db {

struct ConnectionSettings {
    QString serverName; // libpq's "host=... port=... dbname=..." or a database name
    QString userName;
    QString password;
    QString rolePassword;
    // A hot standby of the same database where long reads may go (the month close and its
    // check); its libpq connection string, empty when there is none.
    QString readServerName;
    // How long a read waits for the standby to catch up with the primary, in seconds.
    int readWaitSeconds = 120;

    QString file;                 // the file read; empty when none was found
    bool fromEnvironment = false; // the server named by an environment variable
    QString problem;              // why the file named or found cannot be used; empty when it can
    QString serverVariable;       // the environment variable that names the server
    QStringList searched;         // the files looked for

    // Never raises: a program handed a connection needs none of this.
    static ConnectionSettings load(const QString& product);
    // The files looked at, in order, when none is named.
    static QStringList searchPath(const QString& product);
    // Raises plat::Exception, in words that name the file, when the settings cannot be used
    // to open a connection: a file that is missing, unreadable or without [database], or no
    // settings at all (libpq's defaults would then pick a server silently).
    void requireOrRaise() const;
};

} // namespace plat::db
