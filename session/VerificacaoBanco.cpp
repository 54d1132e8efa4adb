/*
 * Compares a live database with two lists: the objects the host contract demands, and what the
 * plug-in's migrations should have left behind. The second list is not stored but worked out from
 * the migrations' SQL text with regular expressions. verificar runs the checks in turn over one
 * connection, and each appends its findings to the same vector. The column check comes after the
 * object check because it passes over absent tables in silence, counting on the earlier finding.
 */
#include "session/VerificacaoBanco.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "session/MigracoesBanco.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <set>

namespace {

// The text of a migration without its comments.
QString semComentarios(const QString& sql) {
    // Matches from the two dashes up to, but not including, the line break, so the words on either
    // side stay apart.
    static const QRegularExpression comentario(QStringLiteral("--[^\n]*"));
    return QString(sql).remove(comentario);
}

// An object a migration creates, read from its text.
struct ObjetoPlugin {
    QString tipo; // "TABLE", "VIEW", "FUNCTION", "INDEX", ...
    QString nome; // "schema.nome"
};

std::vector<ObjetoPlugin> objetosCriados(const Migracao& migracao) {
    // Group 1 is the kind, group 2 the name and group 3 the schema of the table after ON. "CREATE
    // INDEX ix_data ON brexo_fis.nota" gives INDEX, ix_data and brexo_fis, which become
    // "brexo_fis.ix_data".
    static const QRegularExpression criacao(
        QStringLiteral("\\bCREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:UNIQUE\\s+)?"
                       "(TABLE|VIEW|MATERIALIZED\\s+VIEW|FUNCTION|PROCEDURE|INDEX)\\s+"
                       "(?:CONCURRENTLY\\s+)?(?:IF\\s+NOT\\s+EXISTS\\s+)?([a-z0-9_.]+)"
                       "(?:\\s+ON\\s+(?:ONLY\\s+)?([a-z0-9_]+)\\.)?"),
        QRegularExpression::CaseInsensitiveOption);
    const QString texto = semComentarios(migracao.sql);
    std::vector<ObjetoPlugin> objetos;
    for (auto it = criacao.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        // simplified() makes one space of any run of blanks or line breaks inside MATERIALIZED
        // VIEW. Lower case follows the way PostgreSQL folds unquoted names.
        ObjetoPlugin objeto{m.captured(1).toUpper().simplified(), m.captured(2).toLower()};
        // An index is named without its schema: it lives in its table's.
        if (objeto.tipo == QLatin1String("INDEX") && !objeto.nome.contains(QLatin1Char('.')))
            objeto.nome = m.captured(3).toLower() + QLatin1Char('.') + objeto.nome;
        objetos.push_back(objeto);
    }
    return objetos;
}

// The elements of a list between parentheses that start at "abre", split at the commas of
// its own level (a CHECK's or a type's parentheses and quoted text keep theirs).
QStringList elementos(const QString& texto, qsizetype abre) {
    QStringList lista;
    QString atual;
    int nivel = 0;
    bool aspas = false;
    // In "(id int, valor numeric(10,2))" the first parenthesis raises nivel to 1 and is dropped,
    // the comma at level 1 ends "id int", the comma at level 2 is kept, and the parenthesis that
    // brings nivel back to 0 ends the walk. The result is "id int" and "valor numeric(10,2)".
    for (qsizetype i = abre; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        // A doubled quote inside a literal flips the flag twice, so the text after it still counts
        // as quoted.
        if (c == u'\'')
            aspas = !aspas;
        // The increment sits inside the test: unquoted inner parentheses are counted too, but only
        // the outermost is left out of the text.
        if (!aspas && c == u'(' && nivel++ == 0)
            continue;
        if (!aspas && c == u')' && --nivel == 0)
            break;
        if (!aspas && c == u',' && nivel == 1) {
            lista << atual.trimmed();
            atual.clear();
            continue;
        }
        atual += c;
    }
    // The last element has no comma after it. An empty list therefore gives one empty string, not
    // an empty result.
    lista << atual.trimmed();
    return lista;
}

// Reduces a column definition to its bare name, without quotes and in lower case; for "PRIMARY KEY
// (id)" it gives "primary", which the caller can tell from a column. Blank text gives an empty
// string.
QString primeiraPalavra(const QString& texto) {
    return texto
        .section(QRegularExpression(QStringLiteral("\\s+")), 0, 0, QString::SectionSkipEmpty)
        .remove(u'"')
        .toLower();
}

QString descricao(ContratoHost::Tipo tipo) {
    switch (tipo) {
    case ContratoHost::Tipo::Tabela:
        return QStringLiteral("tabela");
    case ContratoHost::Tipo::Visao:
        return QStringLiteral("visão");
    case ContratoHost::Tipo::Funcao:
        return QStringLiteral("função");
    }
    return {};
}

} // namespace

// Replays the table statements of the migrations, in list order and then in text order, on a map
// that stands for the schema. It reads only the SQL text, so the result says what should exist,
// not what the database has.
std::map<QString, std::vector<VerificacaoBanco::ColunaPlugin>>
VerificacaoBanco::colunasDoPlugin(const std::vector<Migracao>& migracoes) {
    // Three alternatives, told apart by the group that matched: 1 is a created table, with the
    // match ending on its opening parenthesis; 2 and 3 are an altered table and its actions up to
    // the semicolon; 4 is a list of dropped tables.
    static const QRegularExpression comando(
        QStringLiteral("\\b(?:CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([a-z0-9_.]+)\\s*\\(|"
                       "ALTER\\s+TABLE\\s+(?:IF\\s+EXISTS\\s+)?(?:ONLY\\s+)?([a-z0-9_.]+)"
                       "\\s+([^;]*)|DROP\\s+TABLE\\s+(?:IF\\s+EXISTS\\s+)?([a-z0-9_., ]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression adiciona(
        QStringLiteral("^ADD\\s+(?:COLUMN\\s+)?(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression remove(
        QStringLiteral("^DROP\\s+(?:COLUMN\\s+)?(?:IF\\s+EXISTS\\s+)?(\\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression renomeia(
        QStringLiteral("^RENAME\\s+(?:COLUMN\\s+)?(\\S+)\\s+TO\\s+(\\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Words that start a table constraint, not a column.
    static const QStringList restricoes{
        QStringLiteral("constraint"), QStringLiteral("primary"), QStringLiteral("foreign"),
        QStringLiteral("unique"),     QStringLiteral("check"),   QStringLiteral("exclude"),
        QStringLiteral("like"),       QStringLiteral("column"),  QStringLiteral("to")};

    std::map<QString, std::vector<ColunaPlugin>> tabelas;
    for (const Migracao& migracao : migracoes) {
        const QString texto = semComentarios(migracao.sql);
        for (auto it = comando.globalMatch(texto); it.hasNext();) {
            const auto m = it.next();
            if (m.capturedLength(1) > 0) {
                auto& colunas = tabelas[m.captured(1).toLower()];
                colunas.clear();
                // capturedEnd(0) is one past the match, so one less is the opening parenthesis
                // where elementos must start.
                for (const QString& e : elementos(texto, m.capturedEnd(0) - 1)) {
                    const QString nome = primeiraPalavra(e);
                    if (!nome.isEmpty() && !restricoes.contains(nome))
                        colunas.push_back({nome, migracao.arquivo});
                }
            } else if (m.capturedLength(2) > 0) {
                const auto tabela = tabelas.find(m.captured(2).toLower());
                if (tabela == tabelas.end())
                    continue; // a host table: the contract's, not ours
                auto& colunas = tabela->second;
                const auto sem = [&](const QString& nome) {
                    colunas.erase(
                        std::remove_if(colunas.begin(), colunas.end(),
                                       [&](const ColunaPlugin& c) { return c.nome == nome; }),
                        colunas.end());
                };
                // Wrapped in parentheses so that elementos can split the actions by the same
                // rules: "ADD a numeric(10,2), DROP b" gives two actions, not three. An action
                // that fits no pattern, such as ALTER COLUMN, leaves the list as it is.
                for (const QString& acao :
                     elementos(QLatin1Char('(') + m.captured(3) + QLatin1Char(')'), 0)) {
                    if (const auto a = adiciona.match(acao); a.hasMatch()) {
                        const QString nome = a.captured(1).remove(u'"').toLower();
                        // "ADD CONSTRAINT ..." captures the word constraint, which is turned away
                        // here.
                        if (!restricoes.contains(nome))
                            colunas.push_back({nome, migracao.arquivo});
                    } else if (const auto d = remove.match(acao); d.hasMatch()) {
                        sem(d.captured(1).remove(u'"').toLower());
                    } else if (const auto r = renomeia.match(acao); r.hasMatch()) {
                        // A renamed column keeps its place but takes the renaming migration's
                        // file, so a finding points to the script that gave the current name.
                        for (ColunaPlugin& c : colunas)
                            if (c.nome == r.captured(1).remove(u'"').toLower())
                                c = {r.captured(2).remove(u'"').toLower(), migracao.arquivo};
                    }
                }
            } else {
                for (const QString& nome : m.captured(4).split(u',', Qt::SkipEmptyParts))
                    tabelas.erase(nome.trimmed().toLower());
            }
        }
    }
    return tabelas;
}

// QSqlDatabase is a handle: the copy held here works on the caller's connection, not on a new one.
VerificacaoBanco::VerificacaoBanco(QSqlDatabase conexao, std::vector<ContratoHost::Objeto> contrato,
                                   std::vector<Migracao> migracoes)
    : m_conexao(std::move(conexao)), m_contrato(std::move(contrato)),
      m_migracoes(std::move(migracoes)) {}

// to_regclass gives NULL for an unknown name instead of raising, and the privilege test passes
// that NULL on. One value thus tells three cases: NULL is missing, false is unreadable, true is
// readable. A missing object ends the check, so its columns are not reported one by one.
void VerificacaoBanco::verificarRelacao(const ContratoHost::Objeto& objeto,
                                        std::vector<Achado>& achados) const {
    QSqlQuery q = plat::db::execOrRaise(
        m_conexao, QStringLiteral("SELECT has_table_privilege(to_regclass(?), 'SELECT')"),
        {objeto.nome});
    q.next();
    if (q.isNull(0)) {
        achados.push_back(
            {true, QStringLiteral("falta a %1 %2").arg(descricao(objeto.tipo), objeto.nome)});
        return;
    }
    if (!q.value(0).toBool())
        achados.push_back({true, QStringLiteral("sem permissão de leitura: %1 %2")
                                     .arg(descricao(objeto.tipo), objeto.nome)});
    // Runs even without read permission on the object, as the catalog is a separate table. attnum
    // above 0 leaves out system columns, and attisdropped those deleted earlier, which keep a
    // catalog row.
    std::set<QString> existentes;
    QSqlQuery colunas =
        plat::db::execOrRaise(m_conexao,
                              QStringLiteral("SELECT attname::text FROM pg_attribute "
                                             " WHERE attrelid = to_regclass(?) "
                                             "   AND attnum > 0 AND NOT attisdropped"),
                              {objeto.nome});
    while (colunas.next())
        existentes.insert(colunas.value(0).toString());
    // Names are compared case-sensitively, and extra columns in the database raise no finding.
    for (const QString& coluna : objeto.colunas)
        if (!existentes.count(coluna))
            achados.push_back(
                {true, QStringLiteral("falta a coluna %1.%2").arg(objeto.nome, coluna)});
}

void VerificacaoBanco::verificarFuncao(const ContratoHost::Objeto& objeto,
                                       std::vector<Achado>& achados) const {
    // to_regprocedure looks for the exact argument types: name "brexo.f" with arguments "text,
    // integer" is sought as "brexo.f(text, integer)", and an overload with other types counts as
    // missing.
    const QString assinatura = QStringLiteral("%1(%2)").arg(objeto.nome, objeto.argumentos);
    QSqlQuery q = plat::db::execOrRaise(
        m_conexao, QStringLiteral("SELECT has_function_privilege(to_regprocedure(?), 'EXECUTE')"),
        {assinatura});
    q.next();
    if (q.isNull(0))
        achados.push_back({true, QStringLiteral("falta a função %1").arg(assinatura)});
    else if (!q.value(0).toBool())
        achados.push_back(
            {true, QStringLiteral("sem permissão de execução: função %1").arg(assinatura)});
}

void VerificacaoBanco::verificarPlugin(std::vector<Achado>& achados) const {
    // back() is the expected version only while the migrations stand in ascending order of numero;
    // an empty list expects version 0.
    const int esperada = m_migracoes.empty() ? 0 : m_migracoes.back().numero;
    const int versao = MigracoesBanco(m_conexao, m_migracoes).versaoBanco();
    // An older database impedes and a newer one only warns: with 5 expected, version 3 blocks the
    // reports and version 7 does not.
    if (versao < esperada)
        achados.push_back(
            {true, QStringLiteral("os objetos do plug-in estão na versão %1 e este programa "
                                  "espera a %2: rode estorno-relatorio --atualizar-banco")
                       .arg(versao)
                       .arg(esperada)});
    else if (versao > esperada)
        achados.push_back({false, QStringLiteral("os objetos do plug-in estão na versão %1, mais "
                                                 "nova que a deste programa (%2)")
                                      .arg(versao)
                                      .arg(esperada)});

    // What the migrations leave: an object a later one drops is not looked for.
    static const QRegularExpression remocao(
        QStringLiteral("\\bDROP\\s+(?:TABLE|VIEW|MATERIALIZED\\s+VIEW|FUNCTION|PROCEDURE|INDEX)\\s+"
                       "(?:CONCURRENTLY\\s+)?(?:IF\\s+EXISTS\\s+)?([a-z0-9_., ]+)"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<ObjetoPlugin, QString>> deixados;
    for (const Migracao& migracao : m_migracoes) {
        for (const ObjetoPlugin& objeto : objetosCriados(migracao))
            deixados.emplace_back(objeto, migracao.arquivo);
        // Drops match by name alone, not by kind. The name pattern stops at a parenthesis, so
        // "DROP FUNCTION x.f(text)" takes out the entries for x.f whatever their arguments.
        for (const auto& m : remocao.globalMatch(semComentarios(migracao.sql)))
            for (const QString& nome : m.captured(1).split(u',', Qt::SkipEmptyParts))
                deixados.erase(std::remove_if(deixados.begin(), deixados.end(),
                                              [&](const auto& d) {
                                                  return d.first.nome == nome.trimmed().toLower();
                                              }),
                               deixados.end());
    }
    for (const auto& [objeto, arquivo] : deixados) {
        const bool funcao =
            objeto.tipo == QLatin1String("FUNCTION") || objeto.tipo == QLatin1String("PROCEDURE");
        // Both forms return two booleans, exists and readable. A function is sought by name only,
        // since its argument types were not parsed, and its second value is fixed at true. For an
        // absent relation, coalesce turns the NULL privilege into true. The relation form has two
        // placeholders, hence the name bound twice.
        QSqlQuery q = plat::db::execOrRaise(
            m_conexao,
            funcao ? QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace "
                                    "n ON n.oid = p.pronamespace WHERE n.nspname || '.' || "
                                    "p.proname = ?), true")
                   : QStringLiteral("SELECT to_regclass(?) IS NOT NULL, "
                                    "coalesce(has_table_privilege(to_regclass(?), 'SELECT'), "
                                    "true)"),
            funcao ? QVariantList{objeto.nome} : QVariantList{objeto.nome, objeto.nome});
        q.next();
        // An absent index is a warning; for other kinds absence impedes, so indexes are split off
        // first.
        if (objeto.tipo == QLatin1String("INDEX")) {
            if (!q.value(0).toBool())
                achados.push_back({false, QStringLiteral("falta o índice recomendado %1 "
                                                         "(%2): os relatórios ficam mais "
                                                         "lentos")
                                              .arg(objeto.nome, arquivo)});
        } else if (!q.value(0).toBool()) {
            achados.push_back(
                {true,
                 QStringLiteral("falta o objeto do plug-in %1 (%2)").arg(objeto.nome, arquivo)});
        } else if (!q.value(1).toBool()) {
            achados.push_back({true, QStringLiteral("sem permissão de leitura: objeto do "
                                                    "plug-in %1")
                                         .arg(objeto.nome)});
        }
    }
}

void VerificacaoBanco::verificarColunasDoPlugin(std::vector<Achado>& achados) const {
    for (const auto& [tabela, colunas] : colunasDoPlugin(m_migracoes)) {
        // A table name that does not resolve makes to_regclass NULL, which equals no attrelid, so
        // the result is empty and no error is raised.
        QSqlQuery q =
            plat::db::execOrRaise(m_conexao,
                                  QStringLiteral("SELECT attname::text FROM pg_attribute "
                                                 " WHERE attrelid = to_regclass(?) "
                                                 "   AND attnum > 0 AND NOT attisdropped"),
                                  {tabela});
        std::set<QString> existentes;
        while (q.next())
            existentes.insert(q.value(0).toString());
        if (existentes.empty())
            continue; // the table itself is missing: said once, above
        for (const ColunaPlugin& coluna : colunas)
            if (!existentes.count(coluna.nome))
                achados.push_back({true, QStringLiteral("falta a coluna %1.%2 do plug-in (%3): "
                                                        "rode estorno-relatorio "
                                                        "--atualizar-banco, ou restaure-a")
                                             .arg(tabela, coluna.nome, coluna.arquivo)});
    }
}

std::vector<VerificacaoBanco::Achado> VerificacaoBanco::verificar() const {
    std::vector<Achado> achados;
    // Tables and views share one check, while functions need their signature. Nothing is caught
    // here, so an exception from a check ends the verification and no list is returned.
    for (const ContratoHost::Objeto& objeto : m_contrato) {
        if (objeto.tipo == ContratoHost::Tipo::Funcao)
            verificarFuncao(objeto, achados);
        else
            verificarRelacao(objeto, achados);
    }
    verificarPlugin(achados);
    verificarColunasDoPlugin(achados);
    return achados;
}
