#include "platform/db/ConnectionSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace plat::db {

QString ConnectionSettings::filePath()
{
    const QString env = qEnvironmentVariable("ESTORNO_CONFIG");
    if (!env.isEmpty())
        return env;
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("estorno.ini"));
}

ConnectionSettings ConnectionSettings::load()
{
    ConnectionSettings c;
    const QString path = filePath();
    if (QFileInfo::exists(path)) {
        QSettings s(path, QSettings::IniFormat);
        s.beginGroup(QStringLiteral("database"));
        c.serverName = s.value(QStringLiteral("server_name")).toString();
        c.userName = s.value(QStringLiteral("user_name")).toString();
        c.password = s.value(QStringLiteral("password")).toString();
        c.rolePassword = s.value(QStringLiteral("role_password")).toString();
    }
    auto env = [](const char* name, QString& target) {
        if (qEnvironmentVariableIsSet(name))
            target = qEnvironmentVariable(name);
    };
    env("ESTORNO_SERVER_NAME", c.serverName);
    env("ESTORNO_USER_NAME", c.userName);
    env("ESTORNO_PASSWORD", c.password);
    env("ESTORNO_ROLE_PASSWORD", c.rolePassword);
    return c;
}

} // namespace plat::db
