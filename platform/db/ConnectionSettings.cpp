#include "platform/db/ConnectionSettings.h"

#include "platform/app/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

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

// The whole of a small regular file. A device, a FIFO or a folder is refused before it is
// opened (reading /dev/zero would never end), and so is a file past MaxFileSize, which
// no configuration reaches. Nothing when it cannot be read (problem says why).
std::optional<QByteArray> readSmallFile(const QString& path, const QString& what,
                                        QString& problem) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        problem = QStringLiteral("%1 \"%2\" não é um arquivo comum").arg(what, path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem =
            QStringLiteral("%1 \"%2\" não pôde ser lido: %3").arg(what, path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(ConnectionSettings::MaxFileSize + 1);
    if (bytes.size() > ConnectionSettings::MaxFileSize) {
        problem = QStringLiteral("%1 \"%2\" tem mais de %3 KiB: não é uma configuração")
                      .arg(what, path)
                      .arg(ConnectionSettings::MaxFileSize / 1024);
        return std::nullopt;
    }
    return bytes;
}

// One section of an INI file, read as written: a value is the rest of its line after the
// first "=", without the blanks around it, so "," ";" "\" and quotes inside a password
// stay as they are (QSettings would read a list, a comment or an escape there). Keys
// compare without regard to case; a later line wins. Nothing when the file cannot be read or
// has no such section (problem says which).
std::optional<QHash<QString, QString>> readSection(const QString& path, const QString& section,
                                                   QString& problem) {
    const auto bytes = readSmallFile(path, QStringLiteral("o arquivo de configuração"), problem);
    if (!bytes)
        return std::nullopt;
    QHash<QString, QString> values;
    QString text = QString::fromUtf8(*bytes);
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

// A secret stays where only its owner reads it: any read bit for the group or others is
// refused, whoever owns the file.
bool othersMayRead(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

QString modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("?");
    return QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

// libpq's reading of a connection string: why it refuses one, and whether it names a user.
struct Conninfo {
    QString error;
    bool namesUser = false;
};

Conninfo parseConninfo(const QString& value) {
    Conninfo c;
    const QString server = value.trimmed();
    if (!server.contains(QLatin1Char('=')) && !server.startsWith(QLatin1String("postgresql://")) &&
        !server.startsWith(QLatin1String("postgres://")))
        return c; // a database name
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(server.toUtf8().constData(), &error), &PQconninfoFree);
    if (!options) {
        c.error = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("inválida");
        PQfreemem(error);
        return c;
    }
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
        c.namesUser = c.namesUser || (o->val && *o->val && qstrcmp(o->keyword, "user") == 0);
    return c;
}

} // namespace

QStringList ConnectionSettings::searchPath(const QString& product) {
    const QString name = product + QStringLiteral(".ini");
    QString user = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(user)) // as the XDG rules say: a relative one is ignored
        user = QDir::homePath() + QStringLiteral("/.config");
    const QString beside =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return {QDir(beside).filePath(name), QStringLiteral("/etc/") + product + u'/' + name,
            user + u'/' + product + u'/' + name};
}

ConnectionSettings ConnectionSettings::load(const QString& product) {
    return load(product, searchPath(product));
}

ConnectionSettings ConnectionSettings::load(const QString& product, const QStringList& layers) {
    ConnectionSettings c;
    c.userFile = layers.isEmpty() ? QString() : layers.last();
    const QString prefix = product.toUpper() + u'_';
    const auto variable = [&](const char* key) {
        return (prefix + QLatin1String(key)).toLocal8Bit();
    };
    // Each setting's value and where it came from (a file, or an environment variable).
    struct Value {
        QString text;
        QString origin; // the file, or the environment variable
        bool set = false;
        bool environment = false;
    };
    const char* const keys[] = {"server_name",   "user_name",          "password",
                                "role_password", "role_password_file", "servidor_leitura",
                                "espera_leitura"};
    QHash<QString, Value> values;
    const auto fail = [&](const QString& why) {
        if (c.problem.isEmpty())
            c.problem = why;
    };

    const QByteArray named = variable("CONFIG");
    QStringList files;
    if (qEnvironmentVariableIsSet(named.constData())) {
        const QString path = qEnvironmentVariable(named.constData());
        if (!QFileInfo::exists(path))
            fail(QStringLiteral("o arquivo de configuração \"%1\", indicado em %2, não existe")
                     .arg(path, QString::fromLocal8Bit(named)));
        files << path;
    } else {
        c.searched = layers;
        for (const QString& candidate : layers)
            if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
                files << candidate;
    }
    for (const QString& path : files) {
        if (!c.problem.isEmpty())
            break;
        QString why;
        const auto ini = readSection(path, QStringLiteral("database"), why);
        if (!ini) {
            fail(why);
            break;
        }
        c.files << path;
        c.file = path;
        for (const char* key : keys) {
            const QString k = QString::fromLatin1(key);
            if (ini->contains(k))
                values[k] = {ini->value(k), path, true, false};
        }
    }
    const struct {
        const char* variable;
        const char* key;
    } fromEnvironment[] = {
        {"SERVER_NAME", "server_name"},
        {"USER_NAME", "user_name"},
        {"PASSWORD", "password"},
        {"ROLE_PASSWORD", "role_password"},
        {"ROLE_PASSWORD_FILE", "role_password_file"},
        {"SERVIDOR_LEITURA", "servidor_leitura"},
        {"ESPERA_LEITURA", "espera_leitura"},
    };
    for (const auto& e : fromEnvironment) {
        const QByteArray name = variable(e.variable);
        if (qEnvironmentVariableIsSet(name.constData()))
            values[QString::fromLatin1(e.key)] = {qEnvironmentVariable(name.constData()),
                                                  QString::fromLocal8Bit(name), true, true};
    }
    c.serverVariable = QString::fromLocal8Bit(variable("SERVER_NAME"));
    c.fromEnvironment = values.value(QStringLiteral("server_name")).environment;
    const auto value = [&](const char* key) { return values.value(QString::fromLatin1(key)); };
    // "x (em /etc/...)" or "X_Y": the setting as the person who wrote it knows it.
    const auto label = [&](const char* key) {
        const Value v = value(key);
        return v.environment ? v.origin
                             : QStringLiteral("%1 (em %2)").arg(QString::fromLatin1(key), v.origin);
    };

    c.serverName = value("server_name").text;
    c.userName = value("user_name").text;
    c.password = value("password").text;
    c.rolePassword = value("role_password").text;
    c.readServerName = value("servidor_leitura").text;

    // A password in a file that others may read is refused, not used: the mend is to move it.
    for (const char* key : {"password", "role_password"}) {
        const Value v = value(key);
        if (!v.text.isEmpty() && !v.environment && othersMayRead(v.origin))
            fail(QStringLiteral(
                     "a senha %1 está num arquivo que outros usuários podem ler (modo %2): "
                     "guarde-a num arquivo só seu, com modo 0600 (por exemplo %3, "
                     "chmod 600 %3), e tire-a de \"%4\"")
                     .arg(label(key), modeOf(v.origin), c.userFile, v.origin));
    }
    // The role's password may live in a file of its own; whichever of role_password and
    // role_password_file comes from the later layer wins (the environment is the last).
    const auto layer = [&](const Value& v) {
        return !v.set ? -1 : v.environment ? files.size() : files.indexOf(v.origin);
    };
    const Value senhaArquivo = value("role_password_file");
    if (!senhaArquivo.text.isEmpty() && layer(senhaArquivo) > layer(value("role_password"))) {
        QString why;
        const QString path = senhaArquivo.text;
        if (!QFileInfo::exists(path))
            fail(QStringLiteral("o arquivo da senha do papel \"%1\", indicado em %2, não existe")
                     .arg(path, label("role_password_file")));
        else if (const auto bytes =
                     readSmallFile(path, QStringLiteral("o arquivo da senha do papel"), why);
                 !bytes)
            fail(why);
        else if (othersMayRead(path))
            fail(QStringLiteral("o arquivo da senha do papel \"%1\" pode ser lido por outros "
                                "usuários (modo %2): chmod 600 %1")
                     .arg(path, modeOf(path)));
        else { // its first line, as an editor leaves it
            QByteArray line = bytes->split('\n').constFirst();
            if (line.endsWith('\r'))
                line.chop(1);
            c.rolePassword = QString::fromUtf8(line);
        }
    }

    for (const char* key : {"server_name", "servidor_leitura"}) {
        const QString error = parseConninfo(value(key).text).error;
        if (!error.isEmpty())
            fail(QStringLiteral("o valor de %1 não é uma cadeia de conexão válida: %2")
                     .arg(label(key), error));
    }
    const Value espera = value("espera_leitura");
    if (espera.set) {
        bool ok = false;
        const QString text = espera.text.trimmed();
        const int segundos = text.toInt(&ok);
        if (ok && segundos >= 0 && !text.startsWith(u'+'))
            c.readWaitSeconds = segundos;
        else
            fail(
                QStringLiteral("o valor de %1 deve ser um número inteiro de segundos, 0 ou mais, e "
                               "não \"%2\"")
                    .arg(label("espera_leitura"), espera.text));
    }
    return c;
}

namespace {

// The files a message names, so that the mend goes where the value was read.
QString filesRead(const ConnectionSettings& c) {
    return c.files.isEmpty()
               ? QStringLiteral("nenhum arquivo de configuração foi encontrado (%1)")
                     .arg(c.searched.join(QStringLiteral(", ")))
               : QStringLiteral("arquivos lidos: %1").arg(c.files.join(QStringLiteral(", ")));
}

// "ESTORNO_" of "ESTORNO_SERVER_NAME".
QString variablePrefix(const ConnectionSettings& c) {
    return c.serverVariable.left(c.serverVariable.indexOf(u'_') + 1);
}

QString rolePasswordNotConfigured(const ConnectionSettings& c) {
    return QStringLiteral("A senha do papel da aplicação não está configurada: escreva "
                          "role_password=... em %1 (um arquivo só seu: chmod 600 %1), ou indique "
                          "um arquivo com a senha em role_password_file, ou defina "
                          "%2ROLE_PASSWORD (%3).")
        .arg(c.userFile, variablePrefix(c), filesRead(c));
}

} // namespace

void ConnectionSettings::requireOrRaise(bool needRolePassword) const {
    if (!problem.isEmpty())
        throw Exception(problem.left(1).toUpper() + problem.mid(1) + u'.');
    const QString read = filesRead(*this);
    const QString prefix = variablePrefix(*this);
    if (files.isEmpty() && !fromEnvironment)
        throw Exception(QStringLiteral("Nenhuma configuração de conexão encontrada: defina %1 "
                                       "ou crie um destes arquivos, com a seção [database]: %2.")
                            .arg(serverVariable, searched.join(QStringLiteral(", "))));
    if (serverName.trimmed().isEmpty())
        throw Exception(QStringLiteral("O servidor não está configurado: escreva server_name na "
                                       "seção [database] do arquivo de configuração, ou defina "
                                       "%1 (%2).")
                            .arg(serverVariable, read));
    if (userName.trimmed().isEmpty() && !parseConninfo(serverName).namesUser)
        throw Exception(QStringLiteral("O usuário do banco não está configurado: escreva "
                                       "user_name na seção [database] do arquivo de "
                                       "configuração, ou defina %1USER_NAME (%2).")
                            .arg(prefix, read));
    if (needRolePassword && rolePassword.isEmpty())
        throw Exception(rolePasswordNotConfigured(*this));
}

QString ConnectionSettings::rolePasswordRefused() const {
    if (rolePassword.isEmpty())
        return rolePasswordNotConfigured(*this);
    return QStringLiteral("A senha do papel da aplicação configurada não confere com a do banco "
                          "(ou o banco ainda não tem senha para o papel): corrija role_password "
                          "em %1, o arquivo de role_password_file ou %2ROLE_PASSWORD com a senha "
                          "que o administrador do banco definiu (%3).")
        .arg(userFile, variablePrefix(*this), filesRead(*this));
}

} // namespace plat::db
