/*
 * Brings the plug-in's database objects up to this program's version, or checks that a database
 * has what the reports need. The update works on a named Qt connection under the configured login,
 * while the check goes through the data module that the reports use. Both print their findings to
 * standard output and return the exit code; a failed connection leaves as an exception.
 */
#include "host/app/BancoLote.h"

#include "platform/db/ConnectionSettings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "session/MigracoesBanco.h"
#include "session/U_Datamodule_Library.h"
#include "session/VerificacaoBanco.h"

#include <QScopeGuard>
#include <QSqlError>
#include <cstdio>
#include <memory>

namespace {

void imprimir(const QString& linha) {
    std::printf("%s\n", qPrintable(linha));
}

} // namespace

int atualizarBanco() {
    // A connection of its own, as the configured login itself (the application role's
    // rights are not enough to create objects): the one place where the tool commits.
    const auto c = plat::db::ConnectionSettings::load(QStringLiteral("estorno"));
    c.requireOrRaise(false); // the owner creates objects: no role to prove
    const QString nome = QStringLiteral("estorno_atualizar_banco");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        // Qt wants no QSqlDatabase object left on a connection when it is removed, hence the empty
        // assignment before removeDatabase. The guard stands before migracoes, so migracoes is
        // gone by the time it runs.
        auto fechar = qScopeGuard([&] {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
        });
        db.setUserName(c.userName);
        db.setPassword(c.password);
        plat::db::applyServerName(db, c.serverName);
        if (!db.open()) {
            const QSqlError erro = db.lastError();
            throw plat::db::EDatabaseError(erro.text(), erro.nativeErrorCode(), true);
        }
        MigracoesBanco migracoes(db);
        const QStringList feitas = migracoes.atualizar();
        for (const QString& linha : feitas)
            imprimir(linha);
        imprimir(
            feitas.isEmpty()
                ? QStringLiteral("Nada a fazer: os objetos do plug-in já estão "
                                 "na versão %1.")
                      .arg(migracoes.versaoPrograma())
                : QStringLiteral("Objetos do plug-in na versão %1.").arg(migracoes.versaoBanco()));
    }
    return 0;
}

int verificarBanco() {
    // The session the reports run in (login, role, settings), so that rights are checked too.
    plat::db::ConnectionSettings::load(QStringLiteral("estorno")).requireOrRaise();
    auto modulo = std::make_unique<TDataModule_Library>();
    DataModule_Library = modulo.get();
    // Declared after modulo, so on every way out the global pointer is cleared before the module
    // it points to is destroyed.
    auto soltar = qScopeGuard([] { DataModule_Library = nullptr; });
    modulo->Database1->open();
    const auto achados = VerificacaoBanco(modulo->Database1->connection()).verificar();
    int impedem = 0;
    for (const auto& achado : achados) {
        imprimir((achado.impede ? QStringLiteral("FALTA: ") : QStringLiteral("AVISO: ")) +
                 achado.texto);
        // Only findings with impede count: two warnings and no blocking finding still end with
        // exit code 0.
        impedem += achado.impede ? 1 : 0;
    }
    if (impedem > 0) {
        imprimir(QStringLiteral("Os relatórios não podem rodar neste banco: %1 problema(s).")
                     .arg(impedem));
        return 1;
    }
    imprimir(QStringLiteral("O banco tem tudo o que os relatórios precisam."));
    return 0;
}
