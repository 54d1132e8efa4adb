// The statement lexer, rule by rule: what reaches the server, with '?' and with $n, and the
// placeholders found. No server is needed.
#include "platform/db/StatementLexer.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace plat::db;

// Table-driven: each row goes through lexStatement once, and its three results are compared with
// the row. A new rule needs only a new row, as the loop below knows nothing about single cases.
TEST(StatementLexer, EachRule) {
    struct Case {
        // Only a label for failure messages; it takes no part in the comparison.
        const char* rule;
        const char* sql;
        // Comments are already removed here and in the numbered form, so the two differ only in
        // how a placeholder is written.
        const char* text;     // placeholders as '?'
        // Numbers count occurrences from 1, not distinct names: ":a, :A, :b_2" gives $1, $2, $3
        // although the first two share the name A.
        const char* numbered; // as the server takes them
        // Upper-cased, in the order of the text and with repeats kept, so the entry at index i
        // belongs to $(i+1). In "(:ano)+:mes;" ANO is $1 and MES is $2.
        QStringList names;
    } cases[] = {
        // placeholders
        {"a name, any case, one occurrence each",
         "SELECT :a, :A, :b_2",
         "SELECT ?, ?, ?",
         "SELECT $1, $2, $3",
         {"A", "A", "B_2"}},
        {"a name of digits", "WHERE c = :1", "WHERE c = ?", "WHERE c = $1", {"1"}},
        {"a name with an accent", "WHERE c = :MÊS", "WHERE c = ?", "WHERE c = $1", {"MÊS"}},
        {"a name ends at a character that is not of names",
         "(:ano)+:mes;",
         "(?)+?;",
         "($1)+$2;",
         {"ANO", "MES"}},
        {"a colon alone",
         "SELECT ': ' || x : y",
         "SELECT ': ' || x : y",
         "SELECT ': ' || x : y",
         {}},
        {"a colon at the end", "SELECT x:", "SELECT x:", "SELECT x:", {}},
        // what is not a placeholder
        {"a cast",
         "SELECT 1::text, :v::int",
         "SELECT 1::text, ?::int",
         "SELECT 1::text, $1::int",
         {"V"}},
        {"an assignment", "x := :v", "x := ?", "x := $1", {"V"}},
        {"an array slice",
         "SELECT arr[1:2], arr[:3]",
         "SELECT arr[1:2], arr[:3]",
         "SELECT arr[1:2], arr[:3]",
         {}},
        // quoting
        {"quoted text",
         "SELECT ':x', 'it''s :no', :v",
         "SELECT ':x', 'it''s :no', ?",
         "SELECT ':x', 'it''s :no', $1",
         {"V"}},
        {"a quoted name",
         "SELECT \":y\", \"a\"\":z\" FROM t",
         "SELECT \":y\", \"a\"\":z\" FROM t",
         "SELECT \":y\", \"a\"\":z\" FROM t",
         {}},
        {"comment marks inside quotes",
         "SELECT '--:a', '/*:b*/', :c",
         "SELECT '--:a', '/*:b*/', ?",
         "SELECT '--:a', '/*:b*/', $1",
         {"C"}},
        {"quoted text left open runs to the end", "SELECT ':a", "SELECT ':a", "SELECT ':a", {}},
        // dollar quotes
        {"a dollar quote",
         "SELECT $$ :x $$, :v",
         "SELECT $$ :x $$, ?",
         "SELECT $$ :x $$, $1",
         {"V"}},
        {"a tagged dollar quote holds other dollars",
         "SELECT $q$ :y $$ :z $q$",
         "SELECT $q$ :y $$ :z $q$",
         "SELECT $q$ :y $$ :z $q$",
         {}},
        {"a dollar quote left open runs to the end",
         "SELECT $f$ :x",
         "SELECT $f$ :x",
         "SELECT $f$ :x",
         {}},
        {"a dollar that opens no quote",
         "SELECT $1, 5$ :v",
         "SELECT $1, 5$ ?",
         "SELECT $1, 5$ $1",
         {"V"}},
        // comments
        {"a line comment goes, its line end stays",
         "SELECT 1 -- :gone\n, :v",
         "SELECT 1 \n, ?",
         "SELECT 1 \n, $1",
         {"V"}},
        {"a line comment at the end", "SELECT :v -- fim", "SELECT ? ", "SELECT $1 ", {"V"}},
        {"a block comment becomes one space",
         "SELECT/* :gone\n */:v",
         "SELECT ?",
         "SELECT $1",
         {"V"}},
        {"a block comment left open runs to the end",
         "SELECT :v /* :gone",
         "SELECT ?  ",
         "SELECT $1  ",
         {"V"}},
        {"a single minus and a single slash are operators",
         "SELECT 4-:a/2",
         "SELECT 4-?/2",
         "SELECT 4-$1/2",
         {"A"}},
        {"nothing", "", "", "", {}},
    };
    for (const Case& c : cases) {
        // Adds the rule to any failure in this pass; without it a failed comparison would not tell
        // which row it came from.
        SCOPED_TRACE(c.rule);
        // Decoded as UTF-8 because names may hold accents: the two bytes of the Ê in ":MÊS" must
        // reach the lexer as one letter.
        const LexedStatement lexed = lexStatement(QString::fromUtf8(c.sql));
        EXPECT_EQ(lexed.text, QString::fromUtf8(c.text));
        EXPECT_EQ(lexed.numbered, QString::fromUtf8(c.numbered));
        EXPECT_EQ(lexed.occurrences, c.names);
    }
}

// The query reads its list of lines as one text, so a comment on one line ends there.
TEST(StatementLexer, TheQueryJoinsItsLines) {
    // No database is attached: the names are known from the text alone, before any open().
    Query q;
    // The first comment takes :b and stops at the line's end, so :c on the next line counts. The
    // block comment runs across the line break and takes :d and :e. What remains is :a, :c and :A.
    q.setSql({QStringLiteral("SELECT :a -- :b"), QStringLiteral("     , :c /* :d"),
              QStringLiteral(":e */ , :A")});
    // Unlike the lexer's occurrences, which would be A, C, A, the query lists a repeated name
    // once, whatever its case.
    EXPECT_EQ(q.paramNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}
