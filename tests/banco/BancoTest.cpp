// The plug-in's migrations and the check of a host database, against the real server.
#include "platform/app/Exceptions.h"
#include "session/MigracoesBanco.h"
#include "session/VerificacaoBanco.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/Programas.h"

#include <QAtomicInt>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Feeds the number in every Conexao's name. QSqlDatabase keeps its connections in one registry by
// name, and adding a name already in use replaces the earlier connection, so two open at once,
// such as a test's own admin and the one inside linhas(), must never share a name.
QAtomicInt g_conexoes;

// A connection of its own to a test database, as the given login.
class Conexao {
public:
    // The counter gives back its value from before the increment, so the first connection is
    // banco_test_0 and the next banco_test_1. A failed open throws with the driver's text, which
    // ends the test here and not at some later query.
    Conexao(const PgTestDatabase& banco, const QString& login)
        : m_nome(QStringLiteral("banco_test_%1").arg(g_conexoes.fetchAndAddOrdered(1))) {
        // This handle lives only as long as the constructor. The object keeps the name and looks
        // the connection up again when asked, so no member still holds the connection when the
        // destructor removes it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_nome);
        db.setHostName(PgTestDatabase::host());
        db.setPort(PgTestDatabase::port());
        db.setUserName(login);
        db.setDatabaseName(banco.name());
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    // Qt wants no handle or query on a connection left when it is removed. The handle used for the
    // close is a temporary, gone by the end of its statement. Whatever a test builds on db() has
    // to be declared after the Conexao, so that it is destroyed first.
    ~Conexao() {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    // The false tells Qt to hand the connection back without trying to open it. The handle shares
    // the one connection, so it must not outlive this object.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }

private:
    QString m_nome;
};

// Runs one query as postgres and returns the first column of each row as text, which is why
// callers join several columns with ||. The connection is a separate one, so it sees only what the
// code under test has committed. An SQL NULL comes back as an empty string, and the to_regclass
// checks below rely on that.
QStringList linhas(const PgTestDatabase& banco, const QString& sql) {
    Conexao admin(banco, QStringLiteral("postgres"));
    QSqlQuery q(admin.db());
    // A failing query throws, since an empty list would look the same as a query that found no
    // rows.
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    QStringList resultado;
    while (q.next())
        resultado << q.value(0).toString();
    return resultado;
}

// What a run could change: the plug-in's relations, their columns, and the version rows.
QStringList retrato(const PgTestDatabase& banco) {
    // The UNION ALL is sorted as a whole, so two snapshots compare equal whatever order the server
    // reads the rows in. attnum > 0 leaves out the system columns. aplicada_em is part of each
    // version row, so a migration recorded again under the same number would still show as a
    // change. The row count of the E111 table is appended as the last entry.
    return linhas(banco,
                  QStringLiteral("SELECT c.oid::regclass::text || ' ' || a.attname || ' ' || "
                                 "       format_type(a.atttypid, a.atttypmod) "
                                 "  FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                                 " WHERE c.relnamespace = 'brexo_fis'::regnamespace "
                                 "   AND c.relname LIKE 'estorno_%' AND a.attnum > 0 "
                                 "UNION ALL "
                                 "SELECT versao || ' ' || arquivo || ' ' || aplicada_em || ' ' || "
                                 "       adotada FROM brexo_fis.estorno_versao_banco "
                                 " ORDER BY 1")) +
           linhas(banco, QStringLiteral("SELECT count(*) FROM brexo_fis.estorno_ajuste_apuracao"));
}

// A host without any of the plug-in's own objects.
void semObjetosDoPlugin(const PgTestDatabase& banco) {
    // IF EXISTS lets this run on a database that holds all, some or none of the tables, and the
    // warning level quiets the notices it would print for the absent ones. CASCADE also takes what
    // depends on them. The tables are listed by name, so a migration that creates another one
    // needs it added here, or a database that already holds it would not start from nothing.
    banco.execAdmin(QStringLiteral("SET client_min_messages = warning; "
                                   "DROP TABLE IF EXISTS brexo_fis.estorno_versao_banco, "
                                   "brexo_fis.estorno_ajuste_apuracao, "
                                   "brexo_fis.estorno_fechamento_documento, "
                                   "brexo_fis.estorno_fechamento_grupo, "
                                   "brexo_fis.estorno_fechamento CASCADE"));
}

// A host whose plug-in objects this build's migrations just made (whatever the template held).
void objetosDoPluginAtuais(const PgTestDatabase& banco) {
    // The drop comes first because versions already recorded would leave atualizar() with nothing
    // to do, and the tests would then run on the older objects.
    semObjetosDoPlugin(banco);
    Conexao admin(banco, QStringLiteral("postgres"));
    // Built without a list, so it applies the program's own migrations. The temporary is gone at
    // the end of the statement, before admin closes its connection.
    MigracoesBanco(admin.db()).atualizar();
}

// The companies may already be there, hence ON CONFLICT on the first INSERT only. The second gives
// its values by position, so it depends on the column order of estorno_ajuste_apuracao, and it is
// meant to run once per database. One row has a note and the other NULL.
const QString codigosE111 = QStringLiteral(
    "INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social, cgc) VALUES "
    "(1, 'Empresa um', '11.222.333/0001-81'), (3, 'Empresa três', '44.555.666/0001-81') "
    "ON CONFLICT DO NOTHING; "
    "INSERT INTO brexo_fis.estorno_ajuste_apuracao VALUES "
    "(1, 'CONSUMO', 'SP010001', 'Estorno de crédito - consumo próprio', 'observação'), "
    "(3, 'CREDITO', 'PR010002', 'Estorno de crédito - saídas beneficiadas', NULL)");

TEST(Migracoes, FromEmptyToCurrentThenNothingChanges) {
    PgTestDatabase banco;
    semObjetosDoPlugin(banco);
    Conexao admin(banco, QStringLiteral("postgres"));
    // The same object is asked for the database's version before and after the run, so
    // versaoBanco() has to answer from the database's present state each time: 0 here, the
    // program's version later.
    MigracoesBanco migracoes(admin.db());
    const auto todas = Migracao::doPrograma();
    // With an empty list the loop and the comparisons below would have nothing to check, and the
    // test would pass without testing anything.
    ASSERT_FALSE(todas.empty());
    // With the version table dropped there is no record to read, and that counts as version 0, not
    // as an error.
    EXPECT_EQ(migracoes.versaoBanco(), 0);

    const QStringList feitas = migracoes.atualizar();
    // This must be an ASSERT: the loop below indexes feitas by the positions of todas.
    ASSERT_EQ(feitas.size(), qsizetype(todas.size())) << feitas.join('\n').toStdString();
    // The report has one entry per migration, in list order, with "aplicada" for one that was run.
    // A migration adopted without running says "já instalada", as the next test shows.
    for (size_t i = 0; i < todas.size(); ++i)
        EXPECT_EQ(feitas[qsizetype(i)], todas[i].arquivo + QStringLiteral(": aplicada"));
    EXPECT_EQ(migracoes.versaoBanco(), migracoes.versaoPrograma());
    // string_agg folds the record into a single row, the file names in version order. The lambda
    // joins the names in list order, so the two are equal only if each migration is recorded once
    // and the list runs in ascending version order.
    EXPECT_EQ(linhas(banco, QStringLiteral("SELECT string_agg(arquivo, ' ' ORDER BY versao) FROM "
                                           "brexo_fis.estorno_versao_banco")),
              QStringList{[&] {
                  QStringList nomes;
                  for (const Migracao& m : todas)
                      nomes << m.arquivo;
                  return nomes.join(QLatin1Char(' '));
              }()});
    // The application's role reaches the new objects.
    EXPECT_EQ(linhas(banco, QStringLiteral("SELECT has_table_privilege('brexo_user', "
                                           "'brexo_fis.estorno_ajuste_apuracao', 'SELECT')")),
              QStringList{"true"});

    // The rows go in between the two runs, so the second one meets tables with data in them.
    banco.execAdmin(codigosE111);
    const QStringList antes = retrato(banco);
    // A new object has only the database to learn from: it must find every version recorded,
    // return an empty list and leave the snapshot as it was, times included.
    EXPECT_TRUE(MigracoesBanco(admin.db()).atualizar().isEmpty());
    EXPECT_EQ(retrato(banco), antes);
}

// An installation made before versions were recorded (the E111 table came with the host's
// scripts, and holds the fiscal staff's codes) is adopted as it stands.
TEST(Migracoes, AdoptsAnEarlierInstallationKeepingItsCodes) {
    PgTestDatabase banco;
    // Builds the complete set of objects first. Taking away the version table and the month close
    // then leaves only the E111 table, with nothing to say where it came from.
    objetosDoPluginAtuais(banco);
    // Made before the month close existed too.
    banco.execAdmin(QStringLiteral("DROP TABLE brexo_fis.estorno_versao_banco, "
                                   "brexo_fis.estorno_fechamento_documento, "
                                   "brexo_fis.estorno_fechamento_grupo, "
                                   "brexo_fis.estorno_fechamento"));
    banco.execAdmin(codigosE111);
    Conexao admin(banco, QStringLiteral("postgres"));

    // Two kinds of work in one run: the first migration finds its table in place and is only
    // recorded, while the month close's tables are gone and have to be created by theirs.
    const QStringList feitas = MigracoesBanco(admin.db()).atualizar();
    ASSERT_FALSE(feitas.isEmpty());
    EXPECT_TRUE(feitas[0].startsWith(QStringLiteral("0001_ajuste_apuracao.sql: já instalada")))
        << feitas[0].toStdString();
    // Both codes come back with their descriptions, which a table dropped and created again would
    // have lost. Sorting puts PR010002 before SP010001, the reverse of the order they were
    // inserted in.
    EXPECT_EQ(linhas(banco, QStringLiteral("SELECT cod_aj_apur || ' ' || descr_compl_aj FROM "
                                           "brexo_fis.estorno_ajuste_apuracao ORDER BY 1")),
              (QStringList{"PR010002 Estorno de crédito - saídas beneficiadas",
                           "SP010001 Estorno de crédito - consumo próprio"}));
    // adotada tells a version found in place from one that was run.
    EXPECT_EQ(linhas(banco, QStringLiteral("SELECT adotada FROM brexo_fis.estorno_versao_banco "
                                           "WHERE versao = 1")),
              QStringList{"true"});
    // Equal only if the versions after the adopted one were recorded as well.
    EXPECT_EQ(MigracoesBanco(admin.db()).versaoBanco(),
              MigracoesBanco(admin.db()).versaoPrograma());
}

// A database one version behind, with data, reaches the next version with its data, and a
// migration that fails is rolled back whole, leaving the version where it was.
TEST(Migracoes, UpgradeKeepsDataAndAFailedMigrationLeavesNothing) {
    PgTestDatabase banco;
    objetosDoPluginAtuais(banco);
    banco.execAdmin(codigosE111);
    // a month already closed: its record must outlive the upgrade, documents included
    banco.execAdmin(QStringLiteral(
        "INSERT INTO brexo_fis.estorno_fechamento (id_fechamento, ano, mes, pasta) "
        "VALUES (7, 2026, 3, '/srv/fechamentos');"
        "INSERT INTO brexo_fis.estorno_fechamento_grupo (id_fechamento, ano, mes, "
        "codigo_empresa, cnpj, empresas, tipo, valor, linhas, sha256) VALUES (7, 2026, 3, 1, "
        "'11222333000181', '1,3', 'CONSUMO', 1234.56, 2, repeat('a', 64));"
        "INSERT INTO brexo_fis.estorno_fechamento_documento VALUES (7, 1, 'CONSUMO', 42, "
        "'000123', 'NFE', '1', 1234.56, 2, repeat('b', 64));"));
    Conexao admin(banco, QStringLiteral("postgres"));
    // Taken from the program and not written as a number, so the test still holds when a migration
    // is added.
    const int atual = MigracoesBanco(admin.db()).versaoPrograma();

    // Copies the program's list and appends one migration numbered just past its last. The file
    // name is padded to four digits, so with atual at 7 it would be 0008_proxima.sql.
    auto comProxima = [&](const QString& sql) {
        auto lista = Migracao::doPrograma();
        lista.push_back({atual + 1,
                         QStringLiteral("%1_proxima.sql").arg(atual + 1, 4, 10, QLatin1Char('0')),
                         sql});
        return lista;
    };
    // The CREATE TABLE succeeds before the division by zero fails, so there is something for the
    // rollback to undo. A script failing on its first statement would prove nothing about it.
    MigracoesBanco falha(admin.db(),
                         comProxima(QStringLiteral("CREATE TABLE brexo_fis.estorno_meio (x int);\n"
                                                   "SELECT 1 / 0;")));
    // FAIL() returns from the test and does not throw, so the catch below sees only what
    // atualizar() raised.
    try {
        falha.atualizar();
        FAIL() << "a failing migration was accepted";
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("_proxima.sql falhou e foi desfeita")))
            << e.what();
    }
    // Asked over the very connection the failure happened on. PostgreSQL refuses further queries
    // in an aborted transaction until it is rolled back, so an answer here also shows that the
    // connection was left usable.
    EXPECT_EQ(falha.versaoBanco(), atual);
    // to_regclass gives NULL for a relation that does not exist, where a cast to regclass would
    // raise an error. linhas() turns the NULL into an empty string.
    EXPECT_TRUE(
        linhas(banco, QStringLiteral("SELECT to_regclass('brexo_fis.estorno_meio')"))[0].isEmpty());

    // Uses the same number, atual + 1, as the migration that failed. It can be applied only
    // because the failure left no version row behind.
    MigracoesBanco proxima(admin.db(), comProxima(QStringLiteral(
                                           "ALTER TABLE brexo_fis.estorno_ajuste_apuracao "
                                           "ADD COLUMN revisado boolean NOT NULL DEFAULT false;")));
    // Only the pending migration is reported. The versions already recorded are passed over.
    EXPECT_EQ(proxima.atualizar().size(), 1);
    EXPECT_EQ(proxima.versaoBanco(), atual + 1);
    // The two rows were there before the column was, so they take its default, false.
    EXPECT_EQ(linhas(banco, QStringLiteral("SELECT cod_aj_apur || ' ' || revisado FROM "
                                           "brexo_fis.estorno_ajuste_apuracao ORDER BY 1")),
              (QStringList{"PR010002 false", "SP010001 false"}));
    // Each of the three tables holds one row for close 7, so joining on id_fechamento alone gives
    // a single line. It repeats the values inserted before the upgrade: March 2026, 1234.56, note
    // 42 and its share of 1234.56.
    EXPECT_EQ(
        linhas(banco, QStringLiteral(
                          "SELECT f.ano || '-' || f.mes || ' ' || g.valor || ' ' || "
                          "d.id_nota_fiscal || ' ' || d.parte FROM brexo_fis.estorno_fechamento f "
                          "JOIN brexo_fis.estorno_fechamento_grupo g USING (id_fechamento) "
                          "JOIN brexo_fis.estorno_fechamento_documento d USING (id_fechamento)")),
        (QStringList{"2026-3 1234.56 42 1234.56"}));
}

// Closes recorded twice for one month and group before the database kept one: the upgrade
// keeps the latest as the current close and marks the earlier one replaced, nothing deleted;
// from then on the database refuses a second current close.
TEST(Migracoes, CloseRecordedTwiceBeforeTheUpgradeKeepsTheLatestCurrent) {
    PgTestDatabase banco;
    semObjetosDoPlugin(banco);
    Conexao admin(banco, QStringLiteral("postgres"));
    // Only the first four migrations are applied, to get the tables as they were before the
    // upgrade under test. The 4 marks that point in the list and does not move when later
    // migrations are added.
    auto ate4 = Migracao::doPrograma();
    ate4.resize(4);
    MigracoesBanco(admin.db(), ate4).atualizar();
    // Closes 1 and 2 both hold CONSUMO of March for the same CNPJ, under company codes 1 and 2,
    // and with the same fechado_em. The time cannot tell which is the latest, so the higher
    // id_fechamento has to. Close 3 is the same group in April, which must not count as a repeat.
    // The group rows name no ano or mes; the upgrade has to supply them.
    banco.execAdmin(QStringLiteral(
        "INSERT INTO brexo_fis.estorno_fechamento (id_fechamento, ano, mes, pasta, fechado_em) "
        "VALUES (1, 2026, 3, '/a', '2026-04-01 10:00'), (2, 2026, 3, '/b', '2026-04-01 10:00'),"
        " (3, 2026, 4, '/a', '2026-05-01 10:00');"
        "INSERT INTO brexo_fis.estorno_fechamento_grupo (id_fechamento, codigo_empresa, cnpj, "
        "empresas, tipo, valor, linhas, sha256, fechado_em) VALUES "
        "(1, 1, '11.222.333/0001-81', '1', 'CONSUMO', 1, 1, repeat('a', 64), '2026-04-01 10:00'),"
        "(2, 2, '11.222.333/0001-81', '2', 'CONSUMO', 2, 1, repeat('a', 64), '2026-04-01 10:00'),"
        "(1, 4, '', '4', 'CONSUMO', 4, 1, repeat('a', 64), '2026-04-01 10:00'),"
        "(2, 5, '', '5', 'CONSUMO', 5, 1, repeat('a', 64), '2026-04-01 10:00'),"
        "(3, 1, '11.222.333/0001-81', '1', 'CONSUMO', 6, 1, repeat('a', 64), "
        "'2026-05-01 10:00')"));
    // The full list this time: versions 1 to 4 are already recorded, so only the later ones run,
    // on the rows above.
    MigracoesBanco(admin.db()).atualizar();
    // The last word of each line is true for a current close. All five rows are still there and
    // only close 1 of company 1 is replaced, by close 2. Each ano and mes is that of the
    // fechamento the row belongs to, for instance 2026-4 for close 3.
    EXPECT_EQ(linhas(banco, QStringLiteral("SELECT id_fechamento || ' ' || codigo_empresa || ' ' "
                                           "|| ano || '-' || mes || ' ' || (substituido_em IS "
                                           "NULL) FROM brexo_fis.estorno_fechamento_grupo ORDER "
                                           "BY 1")),
              (QStringList{"1 1 2026-3 false", "1 4 2026-3 true", "2 2 2026-3 true",
                           "2 5 2026-3 true", "3 1 2026-4 true"}));
    // April already has a current close for this CNPJ, recorded under company code 1. The new row
    // uses code 2, so the refusal cannot depend on the company code being the same.
    EXPECT_THROW(banco.execAdmin(QStringLiteral(
                     "INSERT INTO brexo_fis.estorno_fechamento_grupo (id_fechamento, ano, mes, "
                     "codigo_empresa, cnpj, empresas, tipo, valor, linhas, sha256) VALUES (3, "
                     "2026, 4, 2, '11.222.333/0001-81', '2', 'CONSUMO', 7, 1, repeat('a', 64))")),
                 std::exception);
}

// Refusals change nothing: a database newer than the program, and a login that may not create
// objects (the application's own), each told in words.
TEST(Migracoes, RefusesANewerDatabaseAndALoginWithoutCreate) {
    PgTestDatabase banco;
    objetosDoPluginAtuais(banco);
    Conexao admin(banco, QStringLiteral("postgres"));
    const int atual = MigracoesBanco(admin.db()).versaoPrograma();
    // Version 1 loses both its table and its record while a version past the program's is added.
    // This leaves work that a run comparing only the missing versions would go ahead and do.
    banco.execAdmin(QStringLiteral("DROP TABLE brexo_fis.estorno_ajuste_apuracao; "
                                   "DELETE FROM brexo_fis.estorno_versao_banco WHERE versao = 1; "
                                   "INSERT INTO brexo_fis.estorno_versao_banco (versao, arquivo) "
                                   "VALUES (%1, 'futura.sql')")
                        .arg(atual + 1));
    try {
        MigracoesBanco(admin.db()).atualizar();
        FAIL() << "a newer database was accepted";
    } catch (const plat::Exception& e) {
        // The message has to carry both numbers, the database's first and the program's second.
        EXPECT_TRUE(e.message().contains(
            QStringLiteral("versão %1 do plug-in, mais nova que a deste programa (%2)")
                .arg(atual + 1)
                .arg(atual)))
            << e.what();
    }
    // The table of version 1 is still absent, so the refusal came before any pending migration was
    // applied.
    EXPECT_TRUE(
        linhas(banco, QStringLiteral("SELECT to_regclass('brexo_fis.estorno_ajuste_apuracao')"))[0]
            .isEmpty());

    // A second database, without the plug-in's objects, so that the application login would have
    // everything to create.
    PgTestDatabase vazio;
    semObjetosDoPlugin(vazio);
    Conexao aplicacao(vazio, QStringLiteral("brexo_app"));
    try {
        MigracoesBanco(aplicacao.db()).atualizar();
        FAIL() << "the application login was allowed to create objects";
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.message().contains(
            QStringLiteral("O usuário brexo_app não pode criar objetos no esquema brexo_fis")))
            << e.what();
    }
    // Not even the version table was made before the refusal. The check goes through linhas(), as
    // postgres, and does not depend on what the application login can see.
    EXPECT_TRUE(
        linhas(vazio, QStringLiteral("SELECT to_regclass('brexo_fis.estorno_versao_banco')"))[0]
            .isEmpty());
}

// The batch tool as an administrator and a user run it: exit code and what it says.
struct Resposta {
    // The program's exit code, or -1 when it crashed or ran out of time.
    int saida;
    QString texto; // standard output and error
    QString erro;  // standard error alone
};

// Runs the batch program as login against banco. The environment starts from the one the test
// database supplies, and the entries of ambiente are then laid over it.
Resposta rodar(const PgTestDatabase& banco, const QString& login, const QStringList& args,
               const QHash<QString, QString>& ambiente = {}) {
    // Deleted with everything in it when this function returns, which is after the program has
    // ended.
    QTemporaryDir dir;
    Execucao e;
    e.ambiente = banco.batchEnvironment(dir.path(), login);
    // A null QString removes the variable, while an empty one that is not null sets it to an empty
    // value. The tests pass QString() to have a variable missing altogether.
    for (auto it = ambiente.cbegin(); it != ambiente.cend(); ++it)
        if (it.value().isNull())
            e.ambiente.remove(it.key());
        else
            e.ambiente.insert(it.key(), it.value());
    // Two minutes. A run that exceeds them comes back with terminou false and is turned into -1
    // below.
    e.prazoMs = 120000;
    const Resultado r = rodarPrograma(QStringLiteral(ESTORNO_BATCH_PATH), args, e);
    // A crash or a hang is never read as an exit code a case expects.
    const int saida = r.caiu || !r.terminou ? -1 : r.codigo;
    // texto is all of standard output followed by all of standard error, not the order in which
    // the lines were written. A test that cares about what went to standard error has to look at
    // erro.
    return {saida, r.saida + r.erro, r.erro};
}

TEST(VerificarBanco, NamesWhatEachHostLacks) {
    struct Caso {
        const char* nome;
        const char* estrago; // run as the superuser on a fresh host
        // Does double duty: it is the expected exit code and, when not 0, it means that exactly
        // one FALTA line is expected.
        int saida;
        const char* texto;
    };
    // Each damage has to cost the check exactly one finding, so what a CASCADE takes along must
    // not be something else the check names. The permission is revoked from the role brexo_user
    // although the program logs in as brexo_app, because the application reads through that role.
    const Caso casos[] = {
        {"completo", "", 0, "O banco tem tudo o que os relatórios precisam."},
        {"coluna", "ALTER TABLE brexo_fis.empresa DROP COLUMN logotipo", 1,
         "FALTA: falta a coluna brexo_fis.empresa.logotipo"},
        {"visao", "DROP VIEW brexo_fis.v_nota_entrada_icms CASCADE", 1,
         "FALTA: falta a visão brexo_fis.v_nota_entrada_icms"},
        {"funcao", "DROP FUNCTION brexo_fis.media_creditos_proporcional CASCADE", 1,
         "FALTA: falta a função brexo_fis.media_creditos_proporcional(numeric, numeric, text, "
         "numeric, text)"},
        {"permissao", "REVOKE SELECT ON brexo_mat.estado FROM brexo_user", 1,
         "FALTA: sem permissão de leitura: tabela brexo_mat.estado"},
        {"objeto do plug-in", "DROP TABLE brexo_fis.estorno_ajuste_apuracao", 1,
         "FALTA: falta o objeto do plug-in brexo_fis.estorno_ajuste_apuracao "
         "(0001_ajuste_apuracao.sql)"},
        {"registro do fechamento", "DROP TABLE brexo_fis.estorno_fechamento_documento", 1,
         "FALTA: falta o objeto do plug-in brexo_fis.estorno_fechamento_documento "
         "(0003_fechamento.sql)"},
        {"coluna do plug-in", "ALTER TABLE brexo_fis.estorno_fechamento_grupo DROP COLUMN sha256",
         1,
         "FALTA: falta a coluna brexo_fis.estorno_fechamento_grupo.sha256 do plug-in "
         "(0003_fechamento.sql)"},
        {"versao do plug-in", "DELETE FROM brexo_fis.estorno_versao_banco", 1,
         "rode estorno-relatorio --atualizar-banco"},
    };
    // The damage is permanent, so each case gets a new database. Sharing one would add the
    // findings of earlier cases to the later ones.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PgTestDatabase banco;
        objetosDoPluginAtuais(banco);
        // Tests the first character: a case with no statement leaves the host whole.
        if (*caso.estrago)
            banco.execAdmin(QString::fromUtf8(caso.estrago));
        const Resposta r =
            rodar(banco, QStringLiteral("brexo_app"), {QStringLiteral("--verificar-banco")});
        EXPECT_EQ(r.saida, caso.saida) << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(QString::fromUtf8(caso.texto))) << r.texto.toStdString();
        // Only the damage done is reported.
        EXPECT_EQ(r.texto.count(QStringLiteral("FALTA:")), caso.saida == 0 ? 0 : 1)
            << r.texto.toStdString();
    }
}

// A recommended index a migration creates is a warning only; a table it creates is required.
TEST(VerificarBanco, AMissingRecommendedIndexIsAWarningOnly) {
    PgTestDatabase banco;
    objetosDoPluginAtuais(banco);
    auto migracoes = Migracao::doPrograma();
    const int atual = migracoes.back().numero;
    // This migration is handed to the check but never run, so both its objects are missing from
    // the database. The table in the commented-out line must not be looked for; the exact list
    // expected below would show it.
    migracoes.push_back({atual + 1, QStringLiteral("indices.sql"),
                         QStringLiteral("-- CREATE TABLE brexo_fis.comentada (x int);\n"
                                        "CREATE INDEX IF NOT EXISTS empresa_nome_idx\n"
                                        "    ON brexo_fis.empresa (razao_social);\n"
                                        "CREATE TABLE brexo_fis.estorno_nova (x int);")});
    // Recorded by hand as if it had been applied. Otherwise the check would also report a database
    // behind the list, and that finding would mix with the two under test.
    banco.execAdmin(QStringLiteral("INSERT INTO brexo_fis.estorno_versao_banco (versao, arquivo) "
                                   "VALUES (%1, 'indices.sql')")
                        .arg(atual + 1));
    Conexao admin(banco, QStringLiteral("postgres"));
    const auto achados = VerificacaoBanco(admin.db(), {}, migracoes).verificar();
    QStringList textos;
    // impede separates what stops the reports from what only slows them. Putting it in front of
    // the text lets one comparison cover severity, wording and order.
    for (const auto& a : achados)
        textos << QStringLiteral("%1 %2").arg(a.impede ? "FALTA" : "AVISO", a.texto);
    EXPECT_EQ(textos, (QStringList{
                          "AVISO falta o índice recomendado brexo_fis.empresa_nome_idx "
                          "(indices.sql): os relatórios ficam mais lentos",
                          "FALTA falta o objeto do plug-in brexo_fis.estorno_nova (indices.sql)"}));
}

// The columns the check expects of the plug-in's own tables are the ones the migrations
// leave, CREATE and ALTER TABLE alike: read from their text, compared with the database.
TEST(VerificarBanco, ThePluginsColumnsAreWhatItsMigrationsLeave) {
    PgTestDatabase banco;
    objetosDoPluginAtuais(banco);
    auto migracoes = Migracao::doPrograma();
    // Full of text that a simple split on commas or parentheses would misread: a comment with an
    // open parenthesis, numeric(6, 2), a nested CHECK, a comma inside a default, and constraints
    // that are not columns. For estorno_t, a, b and c gain d and e, c is dropped and d becomes f,
    // which leaves a, b, e and f.
    migracoes.push_back(
        {migracoes.back().numero + 1, QStringLiteral("colunas.sql"),
         QStringLiteral("CREATE TABLE brexo_fis.estorno_t (\n"
                        "    a integer NOT NULL, -- a comment, (with a comma\n"
                        "    b numeric(6, 2) CHECK (b > 0 AND a IN (1, 2)),\n"
                        "    c varchar(10) DEFAULT 'x, y',\n"
                        "    CONSTRAINT estorno_t_uk UNIQUE (a, b),\n"
                        "    PRIMARY KEY (a)\n"
                        ");\n"
                        "ALTER TABLE brexo_fis.estorno_t ADD COLUMN d text, ADD e int,\n"
                        "    ADD CONSTRAINT estorno_t_ck CHECK (e > 0), DROP COLUMN c;\n"
                        "ALTER TABLE brexo_fis.estorno_t RENAME COLUMN d TO f;\n"
                        "ALTER TABLE brexo_fis.estorno_cred_prop_sai_benef ADD COLUMN g int;\n"
                        "CREATE TABLE brexo_fis.estorno_u (x int);\n"
                        "DROP TABLE brexo_fis.estorno_u;\n")});
    Conexao admin(banco, QStringLiteral("postgres"));
    // The script is really run, so the server's own catalogue is what the reading is measured
    // against.
    MigracoesBanco(admin.db(), migracoes).atualizar();
    // Works from the migrations' text alone; no connection is passed to it.
    const auto tabelas = VerificacaoBanco::colunasDoPlugin(migracoes);
    QStringList nomes;
    for (const auto& [tabela, colunas] : tabelas) {
        nomes << tabela;
        QStringList esperadas;
        for (const auto& c : colunas)
            esperadas << c.nome;
        // The text yields columns in the order they were written and changed, the query yields
        // them by name, so this side is sorted to match.
        esperadas.sort();
        // PostgreSQL keeps a catalogue row for a dropped column, so without NOT attisdropped the
        // former c of estorno_t would turn up here under a placeholder name.
        EXPECT_EQ(esperadas,
                  linhas(banco, QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = "
                                               "'%1'::regclass AND attnum > 0 AND NOT "
                                               "attisdropped ORDER BY 1")
                                    .arg(tabela)))
            << tabela.toStdString();
    }
    // a table dropped again is gone; a host table altered is the contract's, not ours
    EXPECT_TRUE(nomes.contains(QStringLiteral("brexo_fis.estorno_t")));
    // One of the program's own tables, to show that its real scripts were read and not just the
    // one appended above.
    EXPECT_TRUE(nomes.contains(QStringLiteral("brexo_fis.estorno_fechamento_grupo")));
    EXPECT_FALSE(nomes.contains(QStringLiteral("brexo_fis.estorno_u")));
    EXPECT_FALSE(nomes.contains(QStringLiteral("brexo_fis.estorno_cred_prop_sai_benef")));
    // Every migration in the list has been applied, so any finding is a failure, a mere warning
    // included.
    for (const auto& achado : VerificacaoBanco(admin.db(), {}, migracoes).verificar())
        ADD_FAILURE() << achado.texto.toStdString();
}

// Each refusal a person meets says what is wrong and what mends it, never only the
// server's code: a database that is not a host's, a role password not configured or not
// the database's, and the application login asked to upgrade an installed database.
TEST(MensagensDoBanco, SayWhatIsWrongAndTheMend) {
    PgTestDatabase banco;
    objetosDoPluginAtuais(banco);
    // The same server, but its postgres database: the connection itself works, and what is refused
    // is the database being the wrong one.
    const QString outroBanco = QStringLiteral("host=%1 port=%2 dbname=postgres")
                                   .arg(PgTestDatabase::host())
                                   .arg(PgTestDatabase::port());
    // An ordinary report written to standard output, so the missing password is also met outside
    // the maintenance modes.
    const QStringList relatorio{QStringLiteral("--empresa"), QStringLiteral("1"),
                                QStringLiteral("--ano"),     QStringLiteral("2026"),
                                QStringLiteral("--tipo"),    QStringLiteral("consumo"),
                                QStringLiteral("--forma"),   QStringLiteral("sintetico"),
                                QStringLiteral("--csv"),     QStringLiteral("-")};
    struct Caso {
        const char* nome;
        QString login;
        QStringList args;
        QHash<QString, QString> ambiente;
        QString esperado;
        // A server code that must not appear anywhere in the output, even next to the right
        // message.
        QString nunca;
    } casos[] = {
        {"verificar outro banco",
         QStringLiteral("brexo_app"),
         {QStringLiteral("--verificar-banco")},
         {{QStringLiteral("ESTORNO_SERVER_NAME"), outroBanco}},
         QStringLiteral("O banco \"postgres\" não é o banco do sistema hospedeiro"),
         QStringLiteral("3F000")},
        {"atualizar outro banco",
         QStringLiteral("postgres"),
         {QStringLiteral("--atualizar-banco")},
         {{QStringLiteral("ESTORNO_SERVER_NAME"), outroBanco}},
         QStringLiteral("não é o banco do sistema hospedeiro. Confira server_name"),
         QStringLiteral("3F000")},
        {"senha do papel nunca configurada",
         QStringLiteral("brexo_app"),
         relatorio,
         {{QStringLiteral("ESTORNO_ROLE_PASSWORD"), QString()}},
         QStringLiteral("A senha do papel da aplicação não está configurada"),
         QStringLiteral("ORA-01979")},
        {"senha do papel que o banco não tem",
         QStringLiteral("brexo_app"),
         {QStringLiteral("--verificar-banco")},
         {{QStringLiteral("ESTORNO_ROLE_PASSWORD"), QStringLiteral("outra")}},
         QStringLiteral("não confere com a do banco"),
         QStringLiteral("ORA-01979")},
        {"atualizar um banco instalado com o usuário da aplicação",
         QStringLiteral("brexo_app"),
         {QStringLiteral("--atualizar-banco")},
         {},
         QStringLiteral("O usuário brexo_app não pode criar objetos no esquema brexo_fis. Rode "
                        "--atualizar-banco com um usuário que possa"),
         QStringLiteral("42501")},
    };
    // All cases share one database, which works because each of them is a refusal. The last one
    // finds every version already applied and is still refused, so the login's right to create is
    // looked at before whether there is anything to do.
    for (const Caso& c : casos) {
        const Resposta r = rodar(banco, c.login, c.args, c.ambiente);
        EXPECT_EQ(r.saida, 1) << c.nome << ": " << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(c.esperado)) << c.nome << ": " << r.texto.toStdString();
        EXPECT_FALSE(r.texto.contains(c.nunca)) << c.nome << ": " << r.texto.toStdString();
    }
}

// An upgrade is not silent: --versao-banco (the package's post-installation step) says
// whether the database needs --atualizar-banco, when the login can tell; a report warns
// once on standard error while the database is older than the tool, and a run on an
// up-to-date database writes nothing there (not even Qt's word on a missing runtime
// folder, as under su, sudo or cron).
TEST(AtualizarBanco, AnOlderDatabaseIsToldByTheVersionCheckAndEveryReport) {
    PgTestDatabase banco;
    objetosDoPluginAtuais(banco);
    banco.execAdmin(QStringLiteral("CALL brexo_demo.gerar(300)"));
    Conexao admin(banco, QStringLiteral("postgres"));
    const int atual = MigracoesBanco(admin.db()).versaoPrograma();
    const QStringList relatorio{QStringLiteral("--empresa"), QStringLiteral("1"),
                                QStringLiteral("--ano"),     QStringLiteral("2026"),
                                QStringLiteral("--tipo"),    QStringLiteral("consumo"),
                                QStringLiteral("--forma"),   QStringLiteral("sintetico"),
                                QStringLiteral("--csv"),     QStringLiteral("-")};
    // A null value, so rodar() takes the variable out of the environment.
    const QHash<QString, QString> semPasta{{QStringLiteral("XDG_RUNTIME_DIR"), QString()}};

    // Up to date, both numbers in the message are the same, and the one argument fills both places
    // of %1.
    Resposta r = rodar(banco, QStringLiteral("postgres"), {QStringLiteral("--versao-banco")});
    EXPECT_EQ(r.saida, 0);
    EXPECT_TRUE(
        r.texto.contains(QStringLiteral("estão na versão %1; este programa traz a %1").arg(atual)))
        << r.texto.toStdString();
    r = rodar(banco, QStringLiteral("brexo_app"), relatorio, semPasta);
    EXPECT_EQ(r.saida, 0) << r.texto.toStdString();
    EXPECT_EQ(r.erro, QString());

    // Only the newest record goes; the objects stay. The database therefore counts as one version
    // behind while the reports still find all they read.
    banco.execAdmin(
        QStringLiteral("DELETE FROM brexo_fis.estorno_versao_banco WHERE versao = %1").arg(atual));
    // Being behind is told but is not a failure: the exit code stays 0.
    r = rodar(banco, QStringLiteral("postgres"), {QStringLiteral("--versao-banco")});
    EXPECT_EQ(r.saida, 0);
    EXPECT_TRUE(r.texto.contains(QStringLiteral("estão na versão %1 e este programa traz a %2: "
                                                "rode, com o dono")
                                     .arg(atual - 1)
                                     .arg(atual)))
        << r.texto.toStdString();
    // the application login alone does not read the record: it says so, and fails nothing
    r = rodar(banco, QStringLiteral("brexo_app"), {QStringLiteral("--versao-banco")});
    EXPECT_EQ(r.saida, 0);
    EXPECT_TRUE(r.texto.contains(QStringLiteral("Não foi possível saber a versão")))
        << r.texto.toStdString();

    // One run for each kind of output, the CSV report and the E111 line of a month, since both
    // have to give the warning.
    for (const QStringList& args :
         {relatorio,
          QStringList{QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--ano"),
                      QStringLiteral("2026"), QStringLiteral("--mes"), QStringLiteral("03"),
                      QStringLiteral("--tipo"), QStringLiteral("consumo"), QStringLiteral("--efd"),
                      QStringLiteral("-")}}) {
        r = rodar(banco, QStringLiteral("brexo_app"), args, semPasta);
        EXPECT_EQ(r.erro.count(QStringLiteral("aviso: os objetos do plug-in no banco estão na "
                                              "versão %1 e este programa é da versão %2")
                                   .arg(atual - 1)
                                   .arg(atual)),
                  1)
            << r.erro.toStdString();
        // The warning takes one line, and a run that fails adds one for its own error. Either
        // outcome is accepted here, as long as nothing else is written.
        EXPECT_EQ(r.erro.count(u'\n'), r.saida == 0 ? 1 : 2) << r.erro.toStdString();
    }
}

TEST(AtualizarBanco, AsAdministratorThenRefusedToTheApplicationLogin) {
    PgTestDatabase banco;
    semObjetosDoPlugin(banco);
    // The application login goes first, while there is still everything to create. The
    // administrator then works on the same database, which shows that the refusal left nothing in
    // the way.
    const Resposta aplicacao =
        rodar(banco, QStringLiteral("brexo_app"), {QStringLiteral("--atualizar-banco")});
    EXPECT_EQ(aplicacao.saida, 1) << aplicacao.texto.toStdString();
    EXPECT_TRUE(aplicacao.texto.contains(QStringLiteral("não pode criar objetos")))
        << aplicacao.texto.toStdString();

    const Resposta admin =
        rodar(banco, QStringLiteral("postgres"), {QStringLiteral("--atualizar-banco")});
    EXPECT_EQ(admin.saida, 0) << admin.texto.toStdString();
    EXPECT_TRUE(admin.texto.contains(QStringLiteral("0001_ajuste_apuracao.sql: aplicada")))
        << admin.texto.toStdString();
    // With nothing pending the command still succeeds, so it can be run again after every
    // installation.
    const Resposta deNovo =
        rodar(banco, QStringLiteral("postgres"), {QStringLiteral("--atualizar-banco")});
    EXPECT_EQ(deNovo.saida, 0);
    EXPECT_TRUE(deNovo.texto.startsWith(QStringLiteral("Nada a fazer")))
        << deNovo.texto.toStdString();
    // Back to the application login: the check passes for it only if the administrator's run also
    // gave its role access to the new objects.
    EXPECT_EQ(
        rodar(banco, QStringLiteral("brexo_app"), {QStringLiteral("--verificar-banco")}).saida, 0);
}

} // namespace
