/*
 * Runs report statements against a PostgreSQL test database and turns each result into a table of
 * plain text that tests compare by row and column name. A test builds the fixture, which attaches
 * the database under a fixed name, loads SQL files through the admin connection, then executes a
 * statement with its parameters set. Lookup and comparison helpers record test failures without
 * stopping, while unreadable files and failed view statements throw. A separate routine cuts the
 * database down to the contract's tables and columns and then runs the migrations on it.
 */
#include "tests/reports_sql/ConsultasTeste.h"

#include "platform/app/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/querysource/PartFigures.h"
#include "session/ContratoHost.h"
#include "session/MigracoesBanco.h"
#include "tests/support/SqlComValores.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

// Returns -1 for an unknown name after recording a failure that does not stop the test, so callers
// must check the index before using it. With duplicate column names the first one wins.
int Tabela::coluna(const QString& nome) const {
    const int i = colunas.indexOf(nome);
    if (i < 0)
        ADD_FAILURE() << "no column " << nome.toStdString();
    return i;
}

// A bad row or column yields a marker text instead of an out-of-range access, so a comparison
// against a real value fails and the test goes on to its other checks.
QString Tabela::valor(int linha, const QString& nomeColuna) const {
    const int c = coluna(nomeColuna);
    if (c < 0 || linha < 0 || linha >= linhas.size())
        return QStringLiteral("<absent>");
    return linhas[linha][c];
}

QList<int> Tabela::linhasCom(const QString& nomeColuna, const QString& v) const {
    QList<int> encontradas;
    const int c = coluna(nomeColuna);
    // The column check sits in the loop condition, so an unknown column gives an empty list. The
    // match is on exact text: "1.50" does not find "1.5".
    for (int i = 0; c >= 0 && i < linhas.size(); ++i)
        if (linhas[i][c] == v)
            encontradas << i;
    return encontradas;
}

void reduzirAoContrato(const PgTestDatabase& pg) {
    QStringList listadas;
    QString sql;
    for (const ContratoHost::Objeto& o : ContratoHost::objetos()) {
        if (o.tipo == ContratoHost::Tipo::Funcao)
            continue;
        listadas << o.nome;
        // RENAME TO accepts only an unqualified name, so the schema is cut off: "s.t" becomes "t".
        const QString nome = o.nome.section(QLatin1Char('.'), 1);
        // DROP must name the right kind of object, since PostgreSQL refuses DROP TABLE on a view.
        // The kind is read now because the statements run together only after the loop.
        const QString tipo = pg.scalarAdmin(QStringLiteral("SELECT CASE relkind WHEN 'v' THEN "
                                                           "'VIEW' ELSE 'TABLE' END FROM pg_class "
                                                           "WHERE oid = '%1'::regclass")
                                                .arg(o.nome))
                                 .toString();
        // The copy is made before the original is dropped, as it reads from it. It keeps the
        // listed columns and the rows, but no keys, defaults, indexes or privileges, hence the
        // GRANT. A listed view comes back as an ordinary table.
        sql += QStringLiteral("CREATE TABLE %1_contrato AS SELECT %2 FROM %1;\n"
                              "DROP %3 %1 CASCADE;\n"
                              "ALTER TABLE %1_contrato RENAME TO %4;\n"
                              "GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO brexo_user;\n")
                   .arg(o.nome, o.colunas.join(QStringLiteral(", ")), tipo, nome);
    }
    pg.execAdmin(sql);
    // what the contract does not list is not on another host, the plug-in's own objects
    // included: they come back below, as an administrator installs them there
    const QStringList outras =
        pg.scalarAdmin(QStringLiteral(
                           "SELECT string_agg(schemaname || '.' || tablename, ' ') FROM pg_tables "
                           "WHERE schemaname IN ('brexo_fis', 'brexo_mat', 'brexo_ven')"))
            .toString()
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& tabela : outras)
        if (!listadas.contains(tabela))
            pg.execAdmin(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(tabela));

    // every migration, on a connection of the database owner's
    const QString conexao = QStringLiteral("contrato_%1").arg(pg.name());
    {
        // The inner block destroys this handle before removeDatabase, because Qt warns that a
        // connection is still in use while a QSqlDatabase copy of it exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conexao);
        db.setHostName(PgTestDatabase::host());
        db.setPort(PgTestDatabase::port());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(pg.name());
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
        else
            try {
                MigracoesBanco(db).atualizar();
            } catch (const plat::Exception& e) {
                ADD_FAILURE() << "a migration on the contract-only host: " << e.what();
            }
        db.close();
    }
    QSqlDatabase::removeDatabase(conexao);
}

// Lets numbers of different scale compare equal: "12.500" becomes "12.5" and "3.00" becomes "3".
// Text that is not a plain decimal, such as a date or "NULL", comes back unchanged.
QString numeroCanonico(const QString& texto) {
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!decimal.match(texto).hasMatch())
        return texto;
    QString t = texto;
    // Without this test for a point, stripping zeros would turn "100" into "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // "-0.00" has been cut to "-0" by now and must equal "0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

// Checks only the columns named in the map; others in the row are ignored. Both sides are
// normalised, so an expected "10" accepts "10.00".
void esperarLinha(const Tabela& t, int linha, const std::map<QString, QString>& esperado,
                  const std::string& contexto) {
    for (const auto& [coluna, valor] : esperado)
        EXPECT_EQ(numeroCanonico(t.valor(linha, coluna)).toStdString(),
                  numeroCanonico(valor).toStdString())
            << contexto << ", row " << linha << ", column " << coluna.toStdString();
}

ConsultasTeste::ConsultasTeste() {
    // The queries in executar look for their connection under this same name, so the two must
    // change together.
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.attach(pg.handle());
}

ConsultasTeste::~ConsultasTeste() {
    db.close();
}

// The path is relative to CONSULTAS_TESTE_DIR, which must be a string literal because it is joined
// to "/" at compile time. The whole file goes to admin in one call, read as UTF-8.
void ConsultasTeste::carregar(const QString& arquivo) const {
    QFile f(QStringLiteral(CONSULTAS_TESTE_DIR "/") + arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + arquivo.toStdString());
    admin(QString::fromUtf8(f.readAll()));
}

// Expected values must follow these forms: a null is "NULL", distinct from an empty string, and a
// date-time looks like "2026-01-31 00:00:00", without fractions of a second.
static QString texto(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

Tabela ConsultasTeste::executar(const QStringList& linhas, double empresa,
                                const std::optional<QString>& mes, double ano,
                                const QStringList& figuras) const {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql(linhas);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("ANO")).setAsFloat(ano);
    if (mes)
        q.paramByName(QStringLiteral("MES")).setAsString(*mes);
    else
        q.paramByName(QStringLiteral("MES")).clear();
    // Only some statements have this parameter, so it is set only where the name occurs.
    if (q.paramNames().contains(QStringLiteral("APURACAO_MES")))
        q.paramByName(QStringLiteral("APURACAO_MES")).setAsString(QStringLiteral("00"));
    // The figures must reach q before it is opened, as they are part of its input.
    if (!figuras.isEmpty()) {
        plat::db::Query f(nullptr, QStringLiteral("Data_Base"));
        f.setSql(figuras);
        f.setUnidirectional(true);
        plat::querysource::readFigures(f, q);
    }
    q.open();
    Tabela t;
    t.colunas = q.fieldNames();
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < t.colunas.size(); ++c)
            linha << texto(q.valueAt(r, c));
        t.linhas << linha;
    }
    return t;
}

QStringList ConsultasTeste::colunasETipos(const Estorno::Relatorio& relatorio) const {
    // The statement as a view (parameters written in as the window's values) tells the
    // server's own names and types of its columns.
    // The figures a statement takes (PartFigures) are null here: the types are the casts'.
    const QString texto = Estorno::linhasConsulta(relatorio.consulta).join(QLatin1Char('\n'));
    // The values are SQL source, not data, so text carries its own quotes. They are written into
    // the statement because PostgreSQL takes no bound parameters in CREATE VIEW.
    QMap<QString, QString> valores{{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("1")},
                                   {QStringLiteral("ANO"), QStringLiteral("2026")},
                                   {QStringLiteral("MES"), QStringLiteral("'00'")},
                                   {QStringLiteral("APURACAO_MES"), QStringLiteral("'00'")}};
    for (const QString& nome : plat::db::Query::parse(texto).occurrences)
        if (!valores.contains(nome))
            valores.insert(nome, QStringLiteral("NULL"));
    const QString sql = sqlComValores(texto, valores);
    QSqlQuery q(pg.db());
    if (!q.exec(QStringLiteral("CREATE TEMP VIEW colunas_consulta AS ") + sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    QStringList colunas;
    // Positive attnum leaves out system columns, and ordering by it keeps the select order.
    // Including atttypmod gives the full type, so an entry can read "total numeric(15,2)".
    if (!q.exec(QStringLiteral(
            "SELECT attname || ' ' || format_type(atttypid, atttypmod) FROM pg_attribute "
            "WHERE attrelid = 'colunas_consulta'::regclass AND attnum > 0 ORDER BY attnum")))
        throw std::runtime_error(q.lastError().text().toStdString());
    while (q.next())
        colunas << q.value(0).toString();
    // The view name is fixed and lives as long as the session, so it must go before the next call
    // on this connection can create it again.
    q.exec(QStringLiteral("DROP VIEW colunas_consulta"));
    return colunas;
}
