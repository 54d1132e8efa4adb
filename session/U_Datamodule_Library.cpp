/*
 * Sets up the database component the queries share and prepares each new session on it. The
 * constructor fills in the parameters and hooks the after-connect event, but does not open the
 * connection. On connecting, the hook proves the role, sets the server's NLS parameters and then
 * selects the company, in that order. SetEmpresa repeats only the last step, to change company on
 * a session already set up. Translating the grid is separate and depends on an optional ini file.
 */
#include "session/U_Datamodule_Library.h"

#include "platform/db/ConnectionSettings.h"
#include "platform/db/Query.h"
#include "session/ProvaPapel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1 = new plat::db::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(QStringLiteral("Data_Base"));
    Database1->setSessionName(QStringLiteral("Default"));
    Database1->setParams(parametrosProjeto());
    // Hooked while the connection is still closed, so the first connect runs the session setup
    // too.
    Database1->onAfterConnect = [this](plat::db::Database* db) { Database1AfterConnect(db); };
    // Inside a constructor a virtual call reaches this class's own version; an override in a
    // derived class does not run here.
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library() {
    // Attached to the host's handle this only detaches; the host's connection stays open.
    Database1->close();
}

QStringList TDataModule_Library::parametrosProjeto() {
    const auto c = plat::db::ConnectionSettings::load(QStringLiteral("estorno"));
    return {
        QStringLiteral("SERVER NAME=") + c.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + c.userName,
        QStringLiteral("PASSWORD=") + c.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::pastaExecutavel() {
    // applicationDirPath needs a QCoreApplication object; without one the current folder stands
    // in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

void TDataModule_Library::DataModuleCreate(QObject*) {
    const QString path = QDir(pastaExecutavel()).filePath(QStringLiteral("traducaodevexpress.ini"));
    // A missing file is an ordinary case: the localiser is left untouched.
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer.loadFromFile(path);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(QObject* Sender) {
    auto* db = static_cast<plat::db::Database*>(Sender);
    plat::db::Query q(nullptr, db->databaseName());

    // The role password is proven, never sent.
    ProvaPapel::provar(db->connection(),
                       plat::db::ConnectionSettings::load(QStringLiteral("estorno")));

    q.setSql({QStringLiteral("SELECT brexo.set_nls_parameters()")});
    q.execSql();

    bool ok = false;
    const QString text = db->paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed();
    // The default locale is tried first, then the C locale, then company 1. Under a Brazilian
    // locale "1.000" is read as 1000, where the C locale would give 1; empty text fails both and
    // ends as 1.
    double empresa = QLocale().toDouble(text, &ok);
    if (!ok)
        empresa = QLocale::c().toDouble(text, &ok);
    if (!ok)
        empresa = 1;
    q.setSql({QStringLiteral("SELECT pkg_brexo.set_empresa(CAST(:empresa AS numeric))")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT pkg_brexo.set_empresa(CAST(:empresa AS numeric))")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
}
