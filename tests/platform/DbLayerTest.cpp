// The session layer against the real server: handles, alias, parameter list, queries.
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/PgTestDatabase.h"

#include <gtest/gtest.h>

using namespace plat::db;

TEST(QueryParse, PlaceholdersOutsideTextCommentsAndCasts)
{
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    } cases[] = {
        {"SELECT :a, :A, :b", "SELECT ?, ?, ?", {"A", "A", "B"}},
        {"SELECT ':x', \":y\" FROM t WHERE c = :1", "SELECT ':x', \":y\" FROM t WHERE c = ?", {"1"}},
        {"SELECT 1::text -- :gone\n, :v", "SELECT 1::text \n, ?", {"V"}},
        {"SELECT /* :gone */ :v", "SELECT   ?", {"V"}},
        {"SELECT $$ :x $$, $q$ :y $q$", "SELECT $$ :x $$, $q$ :y $q$", {}},
        {"SELECT arr[1:2], 'it''s :no'", "SELECT arr[1:2], 'it''s :no'", {}},
    };
    for (const Case& c : cases) {
        const Query::Parsed p = Query::parse(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(p.occurrences, c.names) << c.sql;
    }
}

class DbLayer : public ::testing::Test {
protected:
    PgTestDatabase pg;
    Database db;
    void SetUp() override { db.setDatabaseName(QStringLiteral("Data_Base")); }
};

TEST_F(DbLayer, AliasIsFoundWithoutRegardToCase)
{
    EXPECT_EQ(Database::findByAlias(QStringLiteral("data_base")), &db);
    EXPECT_EQ(Database::findByAlias(QStringLiteral("DATA_BASE")), &db);
    EXPECT_EQ(Database::findByAlias(QStringLiteral("other")), nullptr);
}

TEST_F(DbLayer, ParameterListFirstOccurrenceWinsAndIsFrozenWhileConnected)
{
    db.setParamsText(QStringLiteral("Language=2\r\nLANGUAGE=3\r\nEMPTY=\r\n"));
    EXPECT_EQ(db.paramValue(QStringLiteral("language")), QStringLiteral("2"));
    EXPECT_TRUE(db.hasParam(QStringLiteral("empty")));
    EXPECT_EQ(db.params().size(), 3);
    db.attach(pg.handle());
    EXPECT_THROW(db.setParamsText(QStringLiteral("A=1")), EDatabaseError);
    db.close();
    EXPECT_NO_THROW(db.setParamsText(QString()));
    EXPECT_TRUE(db.params().isEmpty());
}

TEST_F(DbLayer, HandleOfAnotherSessionIsRefused)
{
    const Handle other = Session::byName(QStringLiteral("Other")).registerConnection(pg.connectionName());
    EXPECT_THROW(db.attach(other), EDatabaseError);
    EXPECT_THROW(db.attach(0xDEAD), EDatabaseError);
    Session::byName(QStringLiteral("Other")).unregisterConnection(other);
}

TEST_F(DbLayer, NamedParameterFillsEveryOccurrence)
{
    db.attach(pg.handle());
    Query q;
    q.setSql({QStringLiteral("SELECT CAST(:ano AS numeric) + CAST(:ANO AS numeric) AS dobro,"),
              QStringLiteral("       CAST(:1 AS text) || CAST(:mes AS text) AS texto")});
    q.paramByName(QStringLiteral("Ano")).setAsFloat(2024);
    q.paramByName(QStringLiteral("1")).setAsString(QStringLiteral("it's "));
    q.paramByName(QStringLiteral("MES")).setAsString(QStringLiteral("05"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("DOBRO")).asInteger(), 4048);
    EXPECT_EQ(q.fieldByName(QStringLiteral("texto")).asString(), QStringLiteral("it's 05"));
}

TEST_F(DbLayer, UnboundParameterAndServerErrorsRaise)
{
    db.attach(pg.handle());
    Query q;
    q.setSql({QStringLiteral("SELECT CAST(:x AS int)")});
    EXPECT_THROW(q.open(), EDatabaseError);
    q.setSql({QStringLiteral("SELECT * FROM no_such_table")});
    try {
        q.open();
        FAIL() << "expected an error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
        EXPECT_EQ(e.nativeCode(), QStringLiteral("42P01"));
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_FALSE(q.active());
}

TEST_F(DbLayer, DecimalsComeBackExactAndRowsNavigate)
{
    db.attach(pg.handle());
    Query q;
    q.setSql({QStringLiteral("SELECT g AS n, CAST(:v AS numeric) * g AS valor, NULL::text AS nada"),
              QStringLiteral("  FROM generate_series(1, 3) g ORDER BY g")});
    q.paramByName(QStringLiteral("v")).setAsDecimal(QStringLiteral("12345678901234567.89"));
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("valor")).asDecimalText(), QStringLiteral("12345678901234567.89"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("nada")).isNull());
    q.next();
    q.next();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 3);
    q.next();
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 1);
    q.fieldByName(QStringLiteral("n")).setValue(42);
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 42);
    EXPECT_EQ(q.valueAt(1, 0).toInt(), 2);
}

TEST_F(DbLayer, ClosingTheDatabaseClosesItsDatasetsButNotTheHostConnection)
{
    db.attach(pg.handle());
    Query q;
    q.setSql({QStringLiteral("SELECT 1")});
    q.open();
    bool afterOpen = false;
    q.onAfterOpen = [&](Query*) { afterOpen = true; };
    q.open();
    EXPECT_TRUE(afterOpen);
    db.close();
    EXPECT_FALSE(q.active());
    EXPECT_TRUE(pg.db().isOpen());
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT 7")).toInt(), 7);
}

TEST_F(DbLayer, OwnConnectionRunsAfterConnectAttachDoesNot)
{
    int runs = 0;
    db.onAfterConnect = [&](Database*) { ++runs; };
    db.attach(pg.handle());
    EXPECT_EQ(runs, 0);
    db.close();
    db.setParams({QStringLiteral("SERVER NAME=") + pg.serverName(), QStringLiteral("USER NAME=brexo_app")});
    db.open();
    EXPECT_EQ(runs, 1);
    Query q;
    q.setSql({QStringLiteral("SELECT current_database() AS d")});
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("d")).asString(), pg.name());
    q.close();
    db.close();
}
