/*
 * Compares the migrations carried by the program with the rows of a version table and runs those
 * that have no row. atualizar drives the work: it takes a lock, checks rights, refuses a newer
 * database, creates the version table when absent, then applies the gaps in list order. Objects
 * and the rows that record them are written in the same Transacao, so a failed step leaves neither
 * behind. versaoBanco and versaoLegivel only read.
 */
#include "session/MigracoesBanco.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <set>

namespace {

// Installations made before versions were recorded created the E111 code table with the
// host's own scripts: that is migration 1, already in place.
struct Adocao {
    int numero;
    const char* relacao;
};
// The presence of relacao is taken as proof that migration numero has already run;
// adotarInstalacaoAntiga then records the number without running its SQL.
constexpr Adocao adocoes[] = {{1, "brexo_fis.estorno_ajuste_apuracao"}};

// The primary key refuses a second row for one number, and the grant lets the application role
// read the version.
const QString sqlTabelaVersao =
    QStringLiteral("CREATE TABLE brexo_fis.estorno_versao_banco (\n"
                   "    versao       integer      PRIMARY KEY,\n"
                   "    arquivo      varchar(200) NOT NULL,\n"
                   "    aplicada_em  timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),\n"
                   "    aplicada_por name         NOT NULL DEFAULT current_user,\n"
                   "    adotada      boolean      NOT NULL DEFAULT false\n"
                   ");\n"
                   "GRANT SELECT ON brexo_fis.estorno_versao_banco TO brexo_user;\n");

// Any number; only runs of the migrations take it, so two administrators never interleave.
constexpr const char* chaveBloqueio = "7416150023";

void exec(const QSqlDatabase& conexao, const QString& sql) {
    plat::db::execParams(plat::db::nativeConnection(conexao), sql, {});
}

// One transaction of this connection: rolled back unless committed.
class Transacao {
public:
    explicit Transacao(const QSqlDatabase& conexao) : m_conexao(conexao) {
        exec(m_conexao, QStringLiteral("BEGIN"));
    }
    ~Transacao() {
        if (m_aberta) {
            // The failure on its way out matters more than one of the rollback.
            try {
                exec(m_conexao, QStringLiteral("ROLLBACK"));
            } catch (const plat::Exception&) {
            }
        }
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    void commit() {
        // m_aberta is cleared only after COMMIT returns; if it raises, the destructor still sends
        // ROLLBACK.
        exec(m_conexao, QStringLiteral("COMMIT"));
        m_aberta = false;
    }

private:
    // A reference, not a copy: the connection must outlive this object.
    const QSqlDatabase& m_conexao;
    bool m_aberta = true;
};

} // namespace

MigracoesBanco::MigracoesBanco(QSqlDatabase conexao, std::vector<Migracao> migracoes)
    : m_conexao(std::move(conexao)), m_migracoes(std::move(migracoes)) {}

int MigracoesBanco::versaoPrograma() const {
    // Takes the last element as the highest, so a list given to the constructor must be in
    // ascending order.
    return m_migracoes.empty() ? 0 : m_migracoes.back().numero;
}

bool MigracoesBanco::existe(const QString& relacao) const {
    // to_regclass yields NULL for a missing relation instead of raising, so absence is an ordinary
    // false.
    QSqlQuery q = plat::db::execOrRaise(
        m_conexao, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {relacao});
    return q.next() && q.value(0).toBool();
}

int MigracoesBanco::versaoBanco() const {
    if (!existe(QString::fromLatin1(tabelaVersao)))
        return 0;
    QSqlQuery q =
        plat::db::execOrRaise(m_conexao, QStringLiteral("SELECT coalesce(max(versao), 0) FROM "
                                                        "brexo_fis.estorno_versao_banco"));
    return q.next() ? q.value(0).toInt() : 0;
}

// A database without the brexo_fis schema gives no row, and a missing right gives false; both
// return nothing. A usable schema without the table passes through the c.oid IS NULL branch, and
// versaoBanco then answers 0.
std::optional<int> MigracoesBanco::versaoLegivel() const {
    // Through the catalog, which every login reads: to_regclass itself would raise without
    // the schema's USAGE.
    QSqlQuery q = plat::db::execOrRaise(
        m_conexao,
        QStringLiteral("SELECT has_schema_privilege(n.oid, 'USAGE') AND "
                       "       (c.oid IS NULL OR has_table_privilege(c.oid, 'SELECT')) "
                       "  FROM pg_namespace n LEFT JOIN pg_class c "
                       "    ON c.relnamespace = n.oid AND c.relname = 'estorno_versao_banco' "
                       " WHERE n.nspname = 'brexo_fis'"));
    if (!q.next())
        return std::nullopt; // not a host's database
    if (!q.value(0).toBool())
        return std::nullopt;
    return versaoBanco();
}

void MigracoesBanco::exigirPermissao() const {
    QSqlQuery q = plat::db::execOrRaise(
        m_conexao, QStringLiteral("SELECT current_user, "
                                  "       to_regnamespace('brexo_fis') IS NOT NULL, "
                                  "       has_schema_privilege(current_user, "
                                  "           to_regnamespace('brexo_fis'), 'CREATE')"));
    q.next();
    const QString usuario = q.value(0).toString();
    // Tested before the privilege: without the schema the privilege column is NULL too and would
    // be reported as a missing right.
    if (!q.value(1).toBool())
        throw plat::Exception(
            QStringLiteral("O banco de dados não tem o esquema brexo_fis: não é o "
                           "banco do sistema hospedeiro. Confira server_name na configuração "
                           "(ou ESTORNO_SERVER_NAME)."));
    if (!q.value(2).toBool())
        throw plat::Exception(
            QStringLiteral("O usuário %1 não pode criar objetos no esquema brexo_fis. Rode "
                           "--atualizar-banco com um usuário que possa (o dono dos esquemas do "
                           "sistema hospedeiro), por exemplo ESTORNO_USER_NAME=dono.")
                .arg(usuario));
}

// Creating the table and adopting share one transaction: if an insert fails the table goes as
// well, and the next run starts the adoption again instead of finding an empty record.
QStringList MigracoesBanco::adotarInstalacaoAntiga() {
    QStringList linhas;
    Transacao transacao(m_conexao);
    exec(m_conexao, sqlTabelaVersao);
    for (const Adocao& a : adocoes) {
        const auto migracao = std::find_if(m_migracoes.begin(), m_migracoes.end(),
                                           [&](const Migracao& m) { return m.numero == a.numero; });
        if (migracao == m_migracoes.end() || !existe(QString::fromLatin1(a.relacao)))
            continue;
        plat::db::execOrRaise(
            m_conexao,
            QStringLiteral("INSERT INTO brexo_fis.estorno_versao_banco (versao, arquivo, "
                           "adotada) VALUES (?, ?, true)"),
            {migracao->numero, migracao->arquivo});
        linhas << QStringLiteral("%1: já instalada antes do registro de versões; mantida como está")
                      .arg(migracao->arquivo);
    }
    transacao.commit();
    return linhas;
}

// A failure in the SQL or in the version row leaves through the Transacao destructor, so the
// number stays unrecorded and the next run tries it again. The migration's SQL must therefore not
// commit by itself.
void MigracoesBanco::aplicar(const Migracao& migracao) {
    Transacao transacao(m_conexao);
    try {
        exec(m_conexao, migracao.sql);
    } catch (const plat::db::EDatabaseError& e) {
        // 42501 is PostgreSQL's insufficient_privilege and gets advice on which login to use;
        // other database errors keep their code and connection state for the caller.
        if (e.nativeCode() == QLatin1String("42501"))
            throw plat::Exception(
                QStringLiteral("O usuário não tem permissão para criar os objetos da migração "
                               "%1 (%2). Rode --atualizar-banco com o dono dos esquemas do "
                               "sistema hospedeiro.")
                    .arg(migracao.arquivo, e.message().trimmed()));
        throw plat::db::EDatabaseError(QStringLiteral("a migração %1 falhou e foi desfeita: %2")
                                           .arg(migracao.arquivo, e.message().trimmed()),
                                       e.nativeCode(), e.connectionLost());
    }
    plat::db::execOrRaise(
        m_conexao,
        QStringLiteral(
            "INSERT INTO brexo_fis.estorno_versao_banco (versao, arquivo) VALUES (?, ?)"),
        {migracao.numero, migracao.arquivo});
    transacao.commit();
}

QStringList MigracoesBanco::atualizar() {
    exec(m_conexao, QStringLiteral("SET client_min_messages = warning"));
    // A session-level lock: it waits for another run to finish and outlasts the commits below, so
    // it needs an explicit release. Reading the version table before holding it could plan a
    // migration the other run is just applying.
    exec(m_conexao,
         QStringLiteral("SELECT pg_advisory_lock(%1)").arg(QLatin1String(chaveBloqueio)));
    auto liberar = qScopeGuard([&] {
        try {
            exec(m_conexao,
                 QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(QLatin1String(chaveBloqueio)));
        } catch (const plat::Exception&) {
        }
    });

    const auto lerAplicadas = [&] {
        std::set<int> aplicadas;
        QSqlQuery q = plat::db::execOrRaise(
            m_conexao, QStringLiteral("SELECT versao FROM brexo_fis.estorno_versao_banco"));
        while (q.next())
            aplicadas.insert(q.value(0).toInt());
        return aplicadas;
    };
    // First, so that a login that may not (the application's) hears the mend rather than
    // the server's refusal to read the version table.
    exigirPermissao();
    const bool registrado = existe(QString::fromLatin1(tabelaVersao));
    std::set<int> aplicadas = registrado ? lerAplicadas() : std::set<int>{};
    // With 5 recorded and a program that ends at 4, the run stops here, before any object is
    // created.
    if (!aplicadas.empty() && *aplicadas.rbegin() > versaoPrograma())
        throw plat::Exception(
            QStringLiteral("O banco de dados está na versão %1 do plug-in, mais nova que a deste "
                           "programa (%2). Instale a versão nova do plug-in; o banco não foi "
                           "alterado.")
                .arg(*aplicadas.rbegin())
                .arg(versaoPrograma()));
    // Looks up each number instead of comparing the highest: with 1 and 3 recorded and 1, 2 and 3
    // carried, 2 is missing and gets applied.
    const auto falta = [&] {
        return std::any_of(m_migracoes.begin(), m_migracoes.end(),
                           [&](const Migracao& m) { return !aplicadas.count(m.numero); });
    };
    QStringList linhas;
    if (registrado && !falta())
        return linhas;

    if (!registrado) {
        linhas << adotarInstalacaoAntiga();
        // Read again because adoption may have added rows: with 1 just adopted, the loop skips it
        // and applies only later numbers.
        aplicadas = lerAplicadas();
    }
    for (const Migracao& m : m_migracoes) {
        if (aplicadas.count(m.numero))
            continue;
        aplicar(m);
        linhas << QStringLiteral("%1: aplicada").arg(m.arquivo);
    }
    return linhas;
}
