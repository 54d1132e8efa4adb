/*
 * Runs the tool's database modes and returns their exit codes. Installing the objects and asking
 * their version run on ConexaoDoLogin, a short connection under the configured login; the full
 * check runs through the library's data module, in the session the reports use. MigracoesBanco
 * compares the version in the database with the program's, and VerificacaoBanco lists what is
 * lacking. Answers go to standard output, and database errors leave as exceptions for the caller.
 */
#include "tools/estorno-relatorio/BancoLote.h"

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

// The text is an argument and not the format, so a % inside a message is printed as it is.
void imprimir(const QString& linha) {
    std::printf("%s\n", qPrintable(linha));
}

// A connection of the tool's own, as the configured login itself (no role proven): the
// one the administrator's commands run on. Closed and forgotten at the end of the scope.
class ConexaoDoLogin {
public:
    // The connection has a fixed name, and addDatabase replaces one of the same name, so two of
    // these objects must not live at once.
    ConexaoDoLogin() {
        const auto c = plat::db::ConnectionSettings::load(QStringLiteral("estorno"));
        c.requireOrRaise(false); // the owner creates objects: no role to prove
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome());
        m_db.setUserName(c.userName);
        m_db.setPassword(c.password);
        plat::db::applyServerName(m_db, c.serverName);
        if (!m_db.open()) {
            const QSqlError erro = m_db.lastError();
            // A constructor that throws gets no destructor call, so the named connection is
            // removed by hand. The error is copied first, because fechar drops the handle it comes
            // from.
            fechar();
            throw plat::db::EDatabaseError(erro.text(), erro.nativeErrorCode(), true);
        }
    }
    ~ConexaoDoLogin() { fechar(); }
    ConexaoDoLogin(const ConexaoDoLogin&) = delete;
    ConexaoDoLogin& operator=(const ConexaoDoLogin&) = delete;
    // The copy shares the connection, so whoever holds it must be gone before this object is; the
    // callers declare their MigracoesBanco after it for that reason.
    QSqlDatabase db() const { return m_db; }

private:
    static QString nome() { return QStringLiteral("estorno_login"); }
    void fechar() {
        m_db.close();
        // The member has to let go of the connection before removeDatabase, or Qt warns that it is
        // still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome());
    }
    QSqlDatabase m_db;
};

} // namespace

int atualizarBanco() {
    // As the configured login itself (the application role's rights are not enough to create
    // objects): the one place where the tool commits.
    const ConexaoDoLogin conexao;
    MigracoesBanco migracoes(conexao.db());
    const QStringList feitas = migracoes.atualizar();
    for (const QString& linha : feitas)
        imprimir(linha);
    // An empty list means no step was run, and the program's version is shown; otherwise the
    // version is asked of the database again after the update.
    imprimir(feitas.isEmpty()
                 ? QStringLiteral("Nada a fazer: os objetos do plug-in já estão "
                                  "na versão %1.")
                       .arg(migracoes.versaoPrograma())
                 : QStringLiteral("Objetos do plug-in na versão %1.").arg(migracoes.versaoBanco()));
    return 0;
}

// The three outcomes all return 0, so the answer is in the text and not in the exit code.
int versaoBanco() {
    const ConexaoDoLogin conexao;
    MigracoesBanco migracoes(conexao.db());
    const int programa = migracoes.versaoPrograma();
    const auto banco = migracoes.versaoLegivel();
    if (!banco) {
        imprimir(QStringLiteral("Não foi possível saber a versão dos objetos do plug-in no banco: "
                                "o usuário não lê %1. Este programa traz a versão %2; rode "
                                "estorno-relatorio --verificar-banco para conferir.")
                     .arg(QLatin1String(MigracoesBanco::tabelaVersao))
                     .arg(programa));
        return 0;
    }
    // Only an older database is told to update: 3 against a program at 5 is, while 5 or 6 just has
    // both versions stated.
    if (*banco < programa)
        imprimir(QStringLiteral("Os objetos do plug-in no banco estão na versão %1 e este "
                                "programa traz a %2: rode, com o dono dos esquemas do sistema "
                                "hospedeiro, ESTORNO_USER_NAME=dono estorno-relatorio "
                                "--atualizar-banco.")
                     .arg(*banco)
                     .arg(programa));
    else
        imprimir(QStringLiteral("Os objetos do plug-in no banco estão na versão %1; este "
                                "programa traz a %2.")
                     .arg(*banco)
                     .arg(programa));
    return 0;
}

void avisarSeBancoAntigo(const QSqlDatabase& conexao) {
    MigracoesBanco migracoes(conexao);
    const auto banco = migracoes.versaoLegivel();
    // An unreadable version gives no warning, and testing it first keeps the empty optional from
    // being dereferenced.
    if (banco && *banco < migracoes.versaoPrograma())
        std::fprintf(stderr,
                     "estorno-relatorio: aviso: os objetos do plug-in no banco estão na versão "
                     "%d e este programa é da versão %d; peça ao administrador que rode "
                     "estorno-relatorio --atualizar-banco.\n",
                     *banco, migracoes.versaoPrograma());
}

int verificarBanco() {
    // The session the reports run in (login, role, settings), so that rights are checked too.
    plat::db::ConnectionSettings::load(QStringLiteral("estorno")).requireOrRaise();
    auto modulo = std::make_unique<TDataModule_Library>();
    DataModule_Library = modulo.get();
    // Declared after modulo, so it runs first at the end of the scope, also on an exception: the
    // global pointer is cleared before the module it points to is destroyed.
    auto soltar = qScopeGuard([] { DataModule_Library = nullptr; });
    modulo->Database1->open();
    const auto achados = VerificacaoBanco(modulo->Database1->connection()).verificar();
    int impedem = 0;
    for (const auto& achado : achados) {
        imprimir((achado.impede ? QStringLiteral("FALTA: ") : QStringLiteral("AVISO: ")) +
                 achado.texto);
        // Warnings are printed but not counted: two AVISO and one FALTA give three lines, "1
        // problema(s)" and exit code 1.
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
