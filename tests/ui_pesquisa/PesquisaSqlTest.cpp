// The search statement work: the predicate of each operator, the anchor lines, the
// toggling sort, and hostile typed values run through every operator and case mode
// against the server.
#include "ui/PesquisaSql.h"
#include "BancoPesquisa.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

using namespace Pesquisa;

// The pattern operators put the % signs into the bound value, so the statement text stays the same
// for whatever is typed. ESCAPE '' turns off LIKE's escape character, which makes a typed
// backslash an ordinary one.
TEST(PesquisaSql, PredicateOfEachOperatorBindsTheTrimmedValue) {
    struct Case {
        const char* operador;
        const char* valor;
        const char* texto;
        QVariant esperado;
    } cases[] = {
        {"Contendo", " abc ", "LIKE CAST(:PESQUISA_VALOR AS text) ESCAPE ''", "%abc%"},
        {"Iniciado", "abc", "LIKE CAST(:PESQUISA_VALOR AS text) ESCAPE ''", "abc%"},
        {"Finalizado", "abc", "LIKE CAST(:PESQUISA_VALOR AS text) ESCAPE ''", "%abc"},
        {"Contendo", "", "LIKE CAST(:PESQUISA_VALOR AS text) ESCAPE ''", "%%"},
        {"=", "O'Brien", "= :PESQUISA_VALOR", "O'Brien"},
        {"<>", " x ", "<> :PESQUISA_VALOR", "x"},
        {">=", "10", ">= :PESQUISA_VALOR", "10"},
        {"<", "  ", "< :PESQUISA_VALOR", QVariant()}, // empty reads as null: no row
    };
    for (const Case& c : cases) {
        const Predicado p = predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor));
        EXPECT_EQ(p.texto, QString::fromUtf8(c.texto)) << c.operador;
        EXPECT_EQ(p.valor, c.esperado) << c.operador << " [" << c.valor << "]";
        // Null is checked apart from equality, because a null is bound as SQL NULL and matches no
        // row, while an empty string would be compared as a value.
        EXPECT_EQ(p.valor.isNull(), c.esperado.isNull()) << c.operador;
    }
    // The operator does become statement text, so it must be one of the known names. Anything else
    // throws, even LIKE, which the predicates use themselves.
    EXPECT_THROW(predicado(QStringLiteral("= 1 OR 1 ="), QStringLiteral("x")), plat::Exception);
    EXPECT_THROW(predicado(QStringLiteral("LIKE"), QStringLiteral("x")), plat::Exception);
}

TEST(PesquisaSql, ColumnExpressionPerCaseModeAndQuoting) {
    // A double quote inside a name is doubled, so the name cannot end its own quoting early.
    EXPECT_EQ(aspas(QStringLiteral("a\"b")), "\"a\"\"b\"");
    // The cast to text lets UPPER and LOWER work on columns of other types, such as a numeric
    // codigo.
    EXPECT_EQ(expressaoColuna("descricao", Caixa::Maiusculas, "="),
              "UPPER(CAST(\"descricao\" AS text))");
    EXPECT_EQ(expressaoColuna("descricao", Caixa::Minusculas, "Contendo"),
              "LOWER(CAST(\"descricao\" AS text))");
    // Identico still casts for the pattern operators, because LIKE needs text. For a comparison,
    // as in the next check, the column is left bare, so the server compares by the column's own
    // type.
    EXPECT_EQ(expressaoColuna("codigo", Caixa::Identico, "Iniciado"), "CAST(\"codigo\" AS text)");
    EXPECT_EQ(expressaoColuna("codigo", Caixa::Identico, ">"), "\"codigo\"");
    // Accented letters are folded too: ç and ã become Ç and Ã.
    EXPECT_EQ(valorConformeCaixa(QStringLiteral("Ação"), Caixa::Maiusculas), "AÇÃO");
    EXPECT_EQ(valorConformeCaixa(QStringLiteral("Ação"), Caixa::Minusculas), "ação");
    // An empty column name, as when no entry is chosen in the field list, must be refused before a
    // statement is built.
    EXPECT_THROW(condicao(QString(), "=", Caixa::Identico, "x"), plat::Exception);
}

// The two anchor lines mark where the condition goes. Whatever lies between them is replaced, so a
// second search does not pile up on the first, and the lines before and after are left alone.
TEST(PesquisaSql, ConditionReplacesTheOneBetweenTheAnchorsAndKeepsTheOrdering) {
    QStringList linhas = {"SELECT * FROM (", "SELECT 1 AS a", ") T",
                          AncoraWhere,       AncoraOrderBy,   "ORDER BY \"a\""};
    insereCondicao(linhas, "WHERE x");
    EXPECT_EQ(linhas, (QStringList{"SELECT * FROM (", "SELECT 1 AS a", ") T", AncoraWhere,
                                   "WHERE x", AncoraOrderBy, "ORDER BY \"a\""}));
    insereCondicao(linhas, "WHERE y");
    EXPECT_EQ(linhas.mid(3),
              (QStringList{AncoraWhere, "WHERE y", AncoraOrderBy, "ORDER BY \"a\""}));
    // The ordering after the second anchor changes without touching the condition. The name b"c
    // also shows that it is quoted in the same way as by aspas.
    substituiOrdenacao(linhas, "b\"c");
    EXPECT_EQ(linhas.mid(3),
              (QStringList{AncoraWhere, "WHERE y", AncoraOrderBy, "ORDER BY \"b\"\"c\""}));
    // One more condition after the new ordering shows that the two kinds of change can follow each
    // other in either order.
    insereCondicao(linhas, "WHERE z");
    EXPECT_EQ(linhas.mid(3),
              (QStringList{AncoraWhere, "WHERE z", AncoraOrderBy, "ORDER BY \"b\"\"c\""}));
}

// The direction is read back from the trailing comment: without one the sort is ascending, after
// ORDER ASC it becomes descending and after ORDER DESC ascending again. Another column starts over
// at ascending. An unquoted ORDER BY nome is not the exact form that gets removed, so it is
// replaced. The expected texts fix the extra spaces and the lower-case keywords too.
TEST(PesquisaSql, TogglingSortOfACallersStatement) {
    struct Case {
        const char* antes;
        const char* coluna;
        const char* depois;
    } cases[] = {
        {"SELECT * FROM t", "nome", "SELECT * FROM t\n order by \"nome\" ASC /* ORDER ASC */"},
        {"SELECT * FROM t WHERE a = 1", "nome",
         "SELECT * FROM t  where a = 1 order by \"nome\" ASC /* ORDER ASC */"},
        {"SELECT * FROM t  where a = 1 order by \"nome\" ASC /* ORDER ASC */", "nome",
         "SELECT * FROM t   where a = 1 order by \"nome\" DESC /* ORDER DESC */"},
        {"SELECT * FROM t  where a = 1 order by \"nome\" DESC /* ORDER DESC */", "nome",
         "SELECT * FROM t   where a = 1 order by \"nome\" ASC /* ORDER ASC */"},
        {"SELECT * FROM t order by \"nome\" ASC /* ORDER ASC */", "codigo",
         "SELECT * FROM t  order by \"codigo\" ASC /* ORDER ASC */"},
        // the caller's own ordering by exactly that column, no direction: removed
        {"SELECT * FROM t ORDER BY \"nome\"", "nome", "SELECT * FROM t "},
        {"SELECT * FROM t ORDER BY nome", "nome",
         "SELECT * FROM t  order by \"nome\" ASC /* ORDER ASC */"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ordenacaoAlternada(QStringList{QString::fromUtf8(c.antes)},
                                     QString::fromUtf8(c.coluna)),
                  QString::fromUtf8(c.depois))
            << c.antes;
}

namespace {

// What the server must answer, worked out here: LIKE with % and _ as wildcards and no
// escape character.
bool casa(const QString& texto, const QString& padrao) {
    // Translates the pattern character by character, so %a_b% becomes .*a.b.* and the other
    // characters are escaped to stand for themselves.
    QString re;
    for (QChar c : padrao) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    // LIKE must cover the whole text, hence the anchors; its wildcards also match line breaks,
    // which a dot does not do without the option.
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(texto)
        .hasMatch();
}

} // namespace

// Groups the tests that run the built statements on the server, with nothing added to the fixture.
class ValoresHostis : public BancoPesquisa {};

// Runs each value with each operator and case mode, and compares the codes the server returns with
// those worked out here. A quoting mistake would show as a server error, a wrong row or a changed
// table.
TEST_F(ValoresHostis, EveryOperatorAndCaseModeRunsOnlyTheIntendedStatement) {
    const QStringList hostis = {
        QStringLiteral("O'Brien"),
        QStringLiteral("100%"),
        QStringLiteral("a_b"),
        QStringLiteral("'; DROP TABLE sentinela; --"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("C:\\temp\\"),
        QStringLiteral("\\'; DELETE FROM produto; --"),
        QStringLiteral(":PESQUISA_VALOR /* $1 */ $$"),
        QString(3000, QLatin1Char('y')) + QStringLiteral("'z"),
        QStringLiteral("ação ÑANDU 日本"),
        QStringLiteral("\"descricao\""),
    };
    // A temporary table is visible only to the session that made it, so the queries below must run
    // on the same connection as pg.
    pg.exec(QStringLiteral("CREATE TEMP TABLE hostil (codigo int, descricao text)"));
    {
        plat::db::Query insere;
        // The test data goes in through parameters as well, so the stored texts are exactly those
        // in the list.
        insere.setSqlText("INSERT INTO hostil VALUES (CAST(:C AS int), CAST(:D AS text))");
        for (int i = 0; i < hostis.size(); ++i) {
            // The code is the list index plus one, which the expected results rely on further
            // down.
            insere.paramByName("C").setAsInteger(i + 1);
            insere.paramByName("D").setAsString(hostis[i]);
            insere.execSql();
        }
        // A row with a null description. It is not in hostis, so it is never expected, and a query
        // that returned it would fail the comparison.
        insere.paramByName("C").setAsInteger(99);
        insere.paramByName("D").clear();
        insere.execSql();
    }
    const QStringList base = {"SELECT * FROM (",
                              "SELECT codigo, descricao FROM hostil",
                              ") T",
                              AncoraWhere,
                              AncoraOrderBy,
                              "ORDER BY \"codigo\""};
    const Caixa caixas[] = {Caixa::Maiusculas, Caixa::Minusculas, Caixa::Identico};
    // The 11 stored texts are also used as search values, and five more are added: one that occurs
    // in part of a text, both wildcards alone, a lone backslash and an empty one.
    QStringList valores = hostis;
    valores << QStringLiteral("o'b") << QStringLiteral("%") << QStringLiteral("_")
            << QStringLiteral("\\") << QString();
    int consultas = 0;
    for (Caixa caixa : caixas) {
        for (const QString& operador : OperadoresIniciadoPrimeiro) {
            // Starts empty for each operator and case mode and takes the first condition line. The
            // later values must give the same line, which shows that they travel in the parameter
            // alone.
            QString linhaDoOperador;
            for (const QString& valor : valores) {
                const Condicao c = condicao("descricao", operador, caixa, valor);
                // the value never becomes statement text
                if (linhaDoOperador.isEmpty())
                    linhaDoOperador = c.linha;
                EXPECT_EQ(c.linha, linhaDoOperador);
                // A fresh copy for each value, so that no condition is left over from the previous
                // one.
                QStringList linhas = base;
                insereCondicao(linhas, c.linha);
                plat::db::Query q;
                q.setSql(linhas);
                // An empty value has to be bound as null, not as an empty string, or <> would
                // return the stored rows that it must leave out.
                if (c.valor.isNull())
                    q.paramByName(ParametroValor).clear();
                else
                    q.paramByName(ParametroValor).setAsString(c.valor.toString());
                ASSERT_NO_THROW(q.open()) << operador << " " << valor;
                ++consultas;
                QList<int> achados;
                for (q.first(); !q.eof(); q.next())
                    achados << int(q.fieldByName("codigo").asInteger());

                // The value is trimmed like in the search code, while the stored texts are folded
                // but not trimmed.
                const QString v = valorConformeCaixa(valor, caixa).trimmed();
                QList<int> esperados;
                for (int i = 0; i < hostis.size(); ++i) {
                    const QString t = valorConformeCaixa(hostis[i], caixa);
                    bool sim = false;
                    // The pattern operators go through casa, so an empty value gives %% and
                    // matches each stored text. For = and <> an empty value stands for null and
                    // matches none.
                    if (operador == "Contendo")
                        sim = casa(t, "%" + v + "%");
                    else if (operador == "Iniciado")
                        sim = casa(t, v + "%");
                    else if (operador == "Finalizado")
                        sim = casa(t, "%" + v);
                    else if (operador == "=")
                        sim = !v.isEmpty() && t == v;
                    else if (operador == "<>")
                        sim = !v.isEmpty() && t != v;
                    else
                        continue;
                    if (sim)
                        esperados << i + 1;
                }
                // The order of texts depends on the server's collation, which is not imitated
                // here, so for these four operators the loop checks just that the statement runs.
                if (operador.startsWith('<') || operador.startsWith('>'))
                    continue; // split checked in the next test
                // The message shows the first 40 characters of the value, since one of them is
                // over 3000 long.
                EXPECT_EQ(achados, esperados) << operador << " [" << valor.left(40) << "]";
            }
        }
    }
    // Three case modes, nine operators and 16 values make 432 queries; a smaller number would mean
    // that a combination was skipped.
    EXPECT_EQ(consultas, 3 * 9 * int(valores.size()));
    // a single quote is found where it is; nothing was dropped or deleted
    EXPECT_EQ(pg.scalar("SELECT count(*) FROM sentinela").toInt(), 1);
    EXPECT_EQ(pg.scalar("SELECT count(*) FROM produto").toInt(), 5);
    // The stored texts plus the null row, 12 in all.
    EXPECT_EQ(pg.scalar("SELECT count(*) FROM hostil").toInt(), hostis.size() + 1);
}

TEST_F(ValoresHostis, ComparisonsSplitTheRowsAndAsTypedTheyFollowTheColumnsType) {
    const QStringList base = {"SELECT * FROM (",
                              "SELECT codigo, descricao FROM produto",
                              ") T",
                              AncoraWhere,
                              AncoraOrderBy,
                              "ORDER BY \"codigo\""};
    // Builds and runs a search in the same way as the test above and returns the number of rows,
    // so that comparisons can be checked against each other.
    auto conta = [&](const QString& coluna, const QString& operador, Caixa caixa,
                     const QString& valor) {
        const Condicao c = condicao(coluna, operador, caixa, valor);
        QStringList linhas = base;
        insereCondicao(linhas, c.linha);
        plat::db::Query q;
        q.setSql(linhas);
        if (c.valor.isNull())
            q.paramByName(ParametroValor).clear();
        else
            q.paramByName(ParametroValor).setAsString(c.valor.toString());
        q.open();
        return q.recordCount();
    };
    // every non-null text is below, equal to or above the value
    for (const QString& v : {QStringLiteral("PORCA"), QStringLiteral("p'"), QStringLiteral("M")}) {
        const int menor = conta("descricao", "<", Caixa::Maiusculas, v);
        const int igual = conta("descricao", "=", Caixa::Maiusculas, v);
        const int maior = conta("descricao", ">", Caixa::Maiusculas, v);
        // Four of the five products have a description. The sum holds under any collation, so the
        // test need not know how the server sorts.
        EXPECT_EQ(menor + igual + maior, 4) << v;
        EXPECT_EQ(conta("descricao", "<=", Caixa::Maiusculas, v), menor + igual);
        EXPECT_EQ(conta("descricao", ">=", Caixa::Maiusculas, v), maior + igual);
    }
    // as typed, a numeric column compares as numbers (2 < 10), as text it would not
    EXPECT_EQ(conta("codigo", "<", Caixa::Identico, "10"), 5);
    // As text, "1" sorts before "10" but "2" to "5" sort after it, so one row is left of the five.
    EXPECT_EQ(conta("codigo", "<", Caixa::Maiusculas, "10"), 1);
    // A pattern operator casts to text even as typed, so 1 is taken as a prefix and not as a
    // number; of the codes 1 to 5 one begins with it.
    EXPECT_EQ(conta("codigo", "Iniciado", Caixa::Identico, "1"), 1);
    // a value that is no number is the server's error, and no other statement runs
    EXPECT_THROW(conta("codigo", "=", Caixa::Identico, "1; DELETE FROM produto"), plat::Exception);
    // The five rows are still there, so the text after the semicolon was not run as a statement.
    EXPECT_EQ(pg.scalar("SELECT count(*) FROM produto").toInt(), 5);
}
