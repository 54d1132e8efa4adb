#pragma once
// Connection settings of an installation: server, user, password and the application
// role's password, read in layers, each value from the last layer that has it: the file
// beside the executable, the system's (/etc/<product>/<product>.ini), the user's
// ($XDG_CONFIG_HOME or ~/.config, <product>/<product>.ini), then environment variables
// named after the product (<PRODUCT>_SERVER_NAME, ...). <PRODUCT>_CONFIG names one file that
// is then the only file. Each file is read as written, section [database] (see README).
// Passwords are taken only from files no one else may read. Secrets are never logged.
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

    QString file;                 // the last file read; empty when none was
    QStringList files;            // every file read, in the order of their layers
    bool fromEnvironment = false; // the server named by an environment variable
    QString problem;              // why the settings cannot be used; empty when they can
    QString serverVariable;       // the environment variable that names the server
    QString userFile;             // the user's own file, where a password belongs
    QStringList searched;         // the files looked for

    // A file larger than this is no configuration (and is not read into memory).
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Never raises: a program handed a connection needs none of this.
    static ConnectionSettings load(const QString& product);
    // The same with the layers' files given, lowest first (tests, other installations).
    static ConnectionSettings load(const QString& product, const QStringList& layers);
    // The files read, lowest layer first, when none is named.
    static QStringList searchPath(const QString& product);
    // Raises plat::Exception, in words that name the file or setting and the mend, when the
    // settings cannot be used to open a connection: a file that cannot be read or used, a
    // bad value, a password where others may read it, or a server or user (and, with
    // needRolePassword, the role's password) configured nowhere: libpq's defaults would
    // then pick them silently.
    void requireOrRaise(bool needRolePassword = true) const;
    // What to tell a person whose role password the server refused: that none is configured,
    // or that the one configured is not the database's (or the database has none yet); each
    // with where to mend it. The server's own words name neither.
    QString rolePasswordRefused() const;
};

} // namespace plat::db
