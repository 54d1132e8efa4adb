#pragma once
// The library's one non-visual container: the database component every query uses
// (alias "Data_Base"), the language dispatcher and the grid localiser.
#include "platform/db/Database.h"
#include "platform/i18n/GridLocalizer.h"
#include "platform/i18n/LangDispatcher.h"

#include <QObject>

class TDataModule_Library : public QObject {
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    plat::i18n::LangDispatcher siLangDispatcher_Main{
        {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}};
    plat::db::Database* Database1;
    plat::i18n::GridLocalizer cxLocalizer;

    virtual void DataModuleCreate(QObject* Sender);
    virtual void Database1AfterConnect(QObject* Sender);
    void SetEmpresa(double codigo_empresa);

    // The parameter list in force until the first hand-over replaces it.
    static QStringList parametrosProjeto();
    // Folder searched for "traducaodevexpress.ini" (the running program's folder).
    static QString pastaExecutavel();
};

extern TDataModule_Library* DataModule_Library;
