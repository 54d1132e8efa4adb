#include "platform/db/ConnectionSettings.h"

#include "platform/app/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <optional>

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
// compare without regard to case; a later line wins. Nothing when the file cannot be read or
// has no such section (problem says which).
std::optional<QHash<QString, QString>> readSection(const QString& path, const QString& section,
                                                   QString& problem) {
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("o arquivo de configuração \"%1\" não pôde ser lido: %2")
                      .arg(path, file.errorString());
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inSection = false;
    bool seen = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection =
                line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            seen = seen || inSection;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0)
            values.insert(line.left(eq).trimmed().toLower(), unquoted(line.mid(eq + 1).trimmed()));
    }
    if (!seen) {
        problem = QStringLiteral("o arquivo de configuração \"%1\" não tem a seção [%2]")
                      .arg(path, section);
        return std::nullopt;
    }
    return values;
}

} // namespace

QStringList ConnectionSettings::searchPath(const QString& product) {
    const QString name = product + QStringLiteral(".ini");
    QString user = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(user)) // as the XDG rules say: a relative one is ignored
        user = QDir::homePath() + QStringLiteral("/.config");
    const QString beside =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return {user + u'/' + product + u'/' + name, QStringLiteral("/etc/") + product + u'/' + name,
            QDir(beside).filePath(name)};
}

ConnectionSettings ConnectionSettings::load(const QString& product) {
    ConnectionSettings c;
    QString espera;
    const QString prefix = product.toUpper() + u'_';
    const auto variable = [&](const char* key) {
        return (prefix + QLatin1String(key)).toLocal8Bit();
    };

    const QByteArray named = variable("CONFIG");
    if (qEnvironmentVariableIsSet(named.constData())) {
        c.file = qEnvironmentVariable(named.constData());
        if (!QFileInfo::exists(c.file))
            c.problem = QStringLiteral("o arquivo de configuração \"%1\", indicado em %2, não "
                                       "existe")
                            .arg(c.file, QString::fromLocal8Bit(named));
    } else {
        c.searched = searchPath(product);
        for (const QString& candidate : c.searched)
            if (QFileInfo::exists(candidate)) {
                c.file = candidate;
                break;
            }
    }
    if (!c.file.isEmpty() && c.problem.isEmpty()) {
        if (const auto ini = readSection(c.file, QStringLiteral("database"), c.problem)) {
            c.serverName = ini->value(QStringLiteral("server_name"));
            c.userName = ini->value(QStringLiteral("user_name"));
            c.password = ini->value(QStringLiteral("password"));
            c.rolePassword = ini->value(QStringLiteral("role_password"));
            c.readServerName = ini->value(QStringLiteral("servidor_leitura"));
            espera = ini->value(QStringLiteral("espera_leitura"));
        }
    }
    auto env = [&](const char* key, QString& target) {
        const QByteArray name = variable(key);
        if (!qEnvironmentVariableIsSet(name.constData()))
            return false;
        target = qEnvironmentVariable(name.constData());
        return true;
    };
    c.serverVariable = QString::fromLocal8Bit(variable("SERVER_NAME"));
    c.fromEnvironment = env("SERVER_NAME", c.serverName);
    env("USER_NAME", c.userName);
    env("PASSWORD", c.password);
    env("ROLE_PASSWORD", c.rolePassword);
    env("SERVIDOR_LEITURA", c.readServerName);
    env("ESPERA_LEITURA", espera);
    bool ok = false;
    const int segundos = espera.trimmed().toInt(&ok);
    if (ok && segundos >= 0)
        c.readWaitSeconds = segundos;
    return c;
}

void ConnectionSettings::requireOrRaise() const {
    if (!problem.isEmpty())
        throw Exception(problem.left(1).toUpper() + problem.mid(1) + u'.');
    if (file.isEmpty() && !fromEnvironment)
        throw Exception(QStringLiteral("Nenhuma configuração de conexão encontrada: defina %1 "
                                       "ou crie um destes arquivos, com a seção [database]: %2.")
                            .arg(serverVariable, searched.join(QStringLiteral(", "))));
}

} // namespace plat::db
