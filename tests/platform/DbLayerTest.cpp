// The session layer against the real server: handles, alias, parameter list, queries.
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/format/ValueText.h"
#include "tests/support/PgTestDatabase.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace plat::db;

namespace {

// Polls until the condition holds (true) or the time is over (false).
bool waitUntil(const std::function<bool()>& condition, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

class DbLayer : public ::testing::Test {
protected:
    PgTestDatabase pg;
    Database db;
    void SetUp() override { db.setDatabaseName(QStringLiteral("Data_Base")); }
};

TEST_F(DbLayer, AliasIsFoundWithoutRegardToCase) {
    EXPECT_EQ(Database::findByAlias(QStringLiteral("data_base")), &db);
    EXPECT_EQ(Database::findByAlias(QStringLiteral("DATA_BASE")), &db);
    EXPECT_EQ(Database::findByAlias(QStringLiteral("other")), nullptr);
}

TEST_F(DbLayer, ParameterListFirstOccurrenceWinsAndIsFrozenWhileConnected) {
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

TEST_F(DbLayer, HandleOfAnotherSessionIsRefused) {
    const Handle other =
        Session::byName(QStringLiteral("Other")).registerConnection(pg.connectionName());
    EXPECT_THROW(db.attach(other), EDatabaseError);
    EXPECT_THROW(db.attach(0xDEAD), EDatabaseError);
    Session::byName(QStringLiteral("Other")).unregisterConnection(other);
}

TEST_F(DbLayer, NamedParameterFillsEveryOccurrence) {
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

TEST_F(DbLayer, UnboundParameterAndServerErrorsRaise) {
    db.attach(pg.handle());
    Query q;
    q.setSql({QStringLiteral("SELECT CAST(:x AS int)")});
    try {
        q.open();
        FAIL() << "expected an error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O parâmetro \"X\" não tem valor"));
    }
    q.setSql({QStringLiteral("SELECT * FROM no_such_table")});
    try {
        q.open();
        FAIL() << "expected an error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table")))
            << e.message().toStdString();
        EXPECT_EQ(e.nativeCode(), QStringLiteral("42P01"));
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_FALSE(q.active());
}

TEST_F(DbLayer, DecimalsComeBackExactAndRowsNavigate) {
    db.attach(pg.handle());
    Query q;
    q.setSql({QStringLiteral("SELECT g AS n, CAST(:v AS numeric) * g AS valor, NULL::text AS nada"),
              QStringLiteral("  FROM generate_series(1, 3) g ORDER BY g")});
    q.paramByName(QStringLiteral("v")).setAsDecimal(QStringLiteral("12345678901234567.89"));
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("valor")).asDecimalText(),
              QStringLiteral("12345678901234567.89"));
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

TEST_F(DbLayer, ClosingTheDatabaseClosesItsDatasetsButNotTheHostConnection) {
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

TEST_F(DbLayer, OwnConnectionRunsAfterConnectAttachDoesNot) {
    int runs = 0;
    db.onAfterConnect = [&](Database*) { ++runs; };
    db.attach(pg.handle());
    EXPECT_EQ(runs, 0);
    db.close();
    db.setParams(
        {QStringLiteral("SERVER NAME=") + pg.serverName(), QStringLiteral("USER NAME=brexo_app")});
    db.open();
    EXPECT_EQ(runs, 1);
    Query q;
    q.setSql({QStringLiteral("SELECT current_database() AS d")});
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("d")).asString(), pg.name());
    q.close();
    db.close();
}

// Timestamps are wall-clock values: from the server to the caller and from a bound value
// to the server they keep their date and time, whatever zone this process runs in. The
// midnights that Brazilian daylight saving skipped and the hour it repeated are the test.
TEST_F(DbLayer, TimestampsKeepTheirWallClockInEveryZone) {
    db.attach(pg.handle());
    const char* instantes[] = {
        "2014-10-19 00:00:00", "2015-10-18 00:00:00", "2016-10-16 00:00:00", "2017-10-15 00:00:00",
        "2018-11-04 00:00:00", "2018-11-04 00:30:15", "2018-02-17 23:30:00", "2016-02-20 23:59:59",
        "2026-01-31 00:00:00", "2024-02-29 23:59:59",
    };
    for (const char* instante : instantes) {
        QDateTime esperado = QDateTime::fromString(QString::fromLatin1(instante),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        esperado.setTimeSpec(Qt::UTC); // read here, the zone would void a skipped midnight
        Query q;
        q.setSql({QStringLiteral("SELECT CAST(:t AS timestamp(0)) AS lido,"),
                  QStringLiteral("       CAST(CAST(:t AS timestamp(0)) AS text) AS texto,"),
                  QStringLiteral("       CAST(CAST(:d AS timestamp(0)) AS text) AS devolvido")});
        q.paramByName(QStringLiteral("t")).setAsString(QString::fromLatin1(instante));
        // a date made here in local time goes to the server as it reads
        q.paramByName(QStringLiteral("d"))
            .setAsDateTime(QDateTime(QDate::fromString(QString::fromLatin1(instante).left(10),
                                                       QStringLiteral("yyyy-MM-dd")),
                                     QTime::fromString(QString::fromLatin1(instante).mid(11),
                                                       QStringLiteral("HH:mm:ss"))));
        q.open();
        const QDateTime lido = q.fieldByName(QStringLiteral("lido")).asDateTime();
        ASSERT_TRUE(lido.isValid()) << instante;
        EXPECT_EQ(lido.date(), esperado.date()) << instante;
        EXPECT_EQ(lido.time(), esperado.time()) << instante;
        // as text, the value reads as everywhere else (the date alone at midnight)
        EXPECT_EQ(q.fieldByName(QStringLiteral("lido")).asString(),
                  plat::format::valueText(esperado))
            << instante;
        EXPECT_EQ(q.fieldByName(QStringLiteral("texto")).asString(), QString::fromLatin1(instante));
        EXPECT_EQ(q.fieldByName(QStringLiteral("devolvido")).asString(),
                  QString::fromLatin1(instante));
    }
}

// Values keep the types callers have always read: exact decimal text for numerics, dates,
// times, booleans, bytes, and counts as unsigned integers.
TEST_F(DbLayer, ColumnTypesAndValues) {
    db.attach(pg.handle());
    Query q;
    q.setSql(
        {QStringLiteral("SELECT 1.50::numeric AS n, 2::int AS i, count(*) AS c, -3::bigint AS b,"),
         QStringLiteral("       true AS v, DATE '2018-11-04' AS d, TIME '23:30:05' AS h,"),
         QStringLiteral("       '\\x00ff'::bytea AS x, 'ção'::text AS t, 0.5::float8 AS f"),
         QStringLiteral("  FROM generate_series(1, 2)")});
    q.open();
    struct Caso {
        const char* coluna;
        QMetaType::Type tipo;
        QVariant valor;
    } casos[] = {
        {"n", QMetaType::Double, QVariant(QStringLiteral("1.50"))},
        {"i", QMetaType::Int, QVariant(2)},
        {"c", QMetaType::LongLong, QVariant(qulonglong(2))},
        {"b", QMetaType::LongLong, QVariant(qlonglong(-3))},
        {"v", QMetaType::Bool, QVariant(true)},
        {"d", QMetaType::QDate, QVariant(QDate(2018, 11, 4))},
        {"h", QMetaType::QTime, QVariant(QTime(23, 30, 5))},
        {"x", QMetaType::QByteArray, QVariant(QByteArray("\x00\xff", 2))},
        {"t", QMetaType::QString, QVariant(QStringLiteral("ção"))},
        {"f", QMetaType::Double, QVariant(0.5)},
    };
    for (const Caso& c : casos) {
        const Field f = q.fieldByName(QString::fromLatin1(c.coluna));
        EXPECT_EQ(q.fieldType(f.column()).id(), int(c.tipo)) << c.coluna;
        EXPECT_EQ(f.value(), c.valor) << c.coluna;
        EXPECT_EQ(f.value().metaType(), c.valor.metaType()) << c.coluna;
    }
}

// Forward-only, the rows come one at a time and are the rows of the buffered result in
// the same order; closing half-way, or an error half-way, leaves the connection usable.
TEST_F(DbLayer, ForwardOnlyRowsEqualTheBufferedResult) {
    db.attach(pg.handle());
    const QStringList sql{
        QStringLiteral("SELECT g AS n, CAST(g AS numeric) / 7 AS q,"),
        QStringLiteral("       TIMESTAMP '2018-11-04 00:00:00' + g * INTERVAL '1 hour' AS t"),
        QStringLiteral("  FROM generate_series(1, CAST(:n AS int)) g ORDER BY g DESC")};
    Query buffered, streamed;
    for (Query* q : {&buffered, &streamed}) {
        q->setSql(sql);
        q->paramByName(QStringLiteral("n")).setAsInteger(20000);
    }
    buffered.open();
    streamed.setUnidirectional(true);
    streamed.open();
    int rows = 0;
    for (; !streamed.eof(); streamed.next(), buffered.next(), ++rows) {
        ASSERT_FALSE(buffered.eof());
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(streamed.field(c).value(), buffered.field(c).value()) << rows << "," << c;
    }
    EXPECT_TRUE(buffered.eof());
    EXPECT_EQ(rows, 20000);
    EXPECT_EQ(streamed.recordCount(), 20000);
    EXPECT_THROW(streamed.first(), plat::Exception);

    // closed after a few rows: the rest is dropped and the connection answers again; until
    // then another statement is refused rather than allowed to eat the rows
    streamed.open();
    streamed.next();
    Query outra;
    outra.setSql({QStringLiteral("SELECT 1")});
    EXPECT_THROW(outra.open(), EDatabaseError);
    streamed.next();
    EXPECT_EQ(streamed.fieldByName(QStringLiteral("n")).asInteger(), 20000 - 2);
    streamed.close();
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT 7")).toInt(), 7);

    // an error after some rows have come
    streamed.setSql(
        {QStringLiteral("SELECT 10 / (g - 15000) AS x FROM generate_series(1, 20000) g")});
    streamed.open();
    EXPECT_THROW(
        {
            while (!streamed.eof())
                streamed.next();
        },
        EDatabaseError);
    streamed.close();
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT 8")).toInt(), 8);

    // no rows at all
    streamed.setSql({QStringLiteral("SELECT 1 AS um WHERE false")});
    streamed.open();
    EXPECT_TRUE(streamed.eof());
    EXPECT_TRUE(streamed.isEmpty());
    EXPECT_EQ(streamed.fieldNames(), QStringList{QStringLiteral("UM")});
}

// A cancel request stops the statement the connection is running; the connection stays.
// It is sent once the server shows the statement running: one that arrives before is
// ignored.
TEST_F(DbLayer, CancelStopsTheRunningStatement) {
    db.attach(pg.handle());
    CancelRequest cancel(nativeConnection(db.connection()));
    Query q;
    q.setUnidirectional(true);
    q.setSql({QStringLiteral("SELECT pg_sleep(30) AS espera")});
    q.openLater();
    const QString ativa =
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                       "AND datname = current_database() AND query LIKE 'SELECT pg_sleep(30)%'");
    // Well before the statement's own 30 s: a server that never shows it fails here, clearly.
    ASSERT_TRUE(
        waitUntil([&] { return pg.scalarAdmin(ativa).toInt() > 0; }, std::chrono::seconds(20)))
        << "the server never showed the statement running";
    ASSERT_TRUE(cancel.send());
    try {
        q.open();
        ADD_FAILURE() << "not cancelled";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.nativeCode(), QStringLiteral("57014"));
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_EQ(pg.scalar(QStringLiteral("SELECT 9")).toInt(), 9);
}
