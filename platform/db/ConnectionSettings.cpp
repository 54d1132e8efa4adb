#include "platform/db/ConnectionSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

namespace plat::db {

namespace {

// A value wholly in double quotes loses them; inside, \" and \\ stand for " and \.
QString unquoted(const QString& value) {
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) ||
        !value.endsWith(QLatin1Char('"')))
        return value;
    QString text;
    const QString inner = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('\\') && i + 1 < inner.size() &&
            (inner.at(i + 1) == QLatin1Char('"') || inner.at(i + 1) == QLatin1Char('\\')))
            text += inner.at(++i);
        else
            text += c;
    }
    return text;
}

// One section of an INI file, read as written: a value is the rest of its line after the
// first "=", without the blanks around it, so "," ";" "\" and quotes inside a password
// stay as they are (QSettings would read a list, a comment or an escape there). Keys
// compare without regard to case; a later line wins.
QHash<QString, QString> readSection(const QString& path, const QString& section) {
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inSection = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection =
                line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0)
            values.insert(line.left(eq).trimmed().toLower(), unquoted(line.mid(eq + 1).trimmed()));
    }
    return values;
}

} // namespace

QString ConnectionSettings::filePath() {
    const QString env = qEnvironmentVariable("ESTORNO_CONFIG");
    if (!env.isEmpty())
        return env;
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("estorno.ini"));
}

ConnectionSettings ConnectionSettings::load() {
    ConnectionSettings c;
    const QHash<QString, QString> ini = readSection(filePath(), QStringLiteral("database"));
    c.serverName = ini.value(QStringLiteral("server_name"));
    c.userName = ini.value(QStringLiteral("user_name"));
    c.password = ini.value(QStringLiteral("password"));
    c.rolePassword = ini.value(QStringLiteral("role_password"));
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
