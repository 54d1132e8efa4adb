// Query sources: the pipeline over a real query (exact decimals from the server, the query's
// cursor follows the report, an auto-closing pipeline closes it when the run ends), a
// statement read ahead on a thread of its own, and parts read after a short lead statement.
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"
#include "platform/db/Query.h"
#include "platform/querysource/QueryPartsSource.h"
#include "platform/querysource/QueryRowSource.h"
#include "platform/querysource/StatementPartsSource.h"
#include "platform/report/ReadAheadSource.h"
#include "platform/report/RecordingDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"
#include "tests/support/PgTestDatabase.h"

#include <gtest/gtest.h>

using namespace plat::report;

// A test database, as the session's "Data_Base", for every test here.
class QuerySource : public ::testing::Test {
protected:
    QuerySource() {
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.attach(pg.handle());
    }
    PgTestDatabase pg;
    plat::db::Database db;
};

TEST_F(QuerySource, SumsServerDecimalsExactlyAndClosesTheQuery) {
    plat::db::Query q;
    // 3000 lines of 0.10 and one of 1e-15 would drift in floating point.
    q.setSqlText(QStringLiteral(
        "SELECT (g % 3)::numeric AS grupo, CAST('0.10' AS numeric) AS valor, g AS n\n"
        "  FROM generate_series(1, 3000) g\n"
        "UNION ALL SELECT 3, 0.000000000000001, 3001\n"
        "ORDER BY 1, 3"));
    q.open();

    Report report(QStringLiteral("RB_Consulta"));
    report.pipeline().setSource(std::make_unique<plat::querysource::QueryRowSource>(&q));
    report.pipeline().autoCloseSource = true;
    Group* g = report.addGroup("ppGroup_Grupo", "GRUPO");
    std::vector<int> headerRows;
    g->header().beforePrint = [&] { headerRows.push_back(q.recNo()); };
    g->footer().height = 5;
    g->footer().addDBCalc("DBCalc_Grupo", "VALOR", {0, 0, 50, 0}, TextElement::arial(8),
                          Qt::AlignRight, "#,0.00;-#,0.00", g);
    g->footer().addDBText("ppDBT_N", "N", {60, 0, 20, 0}, TextElement::arial(8), Qt::AlignRight);
    report.detail().height = 0.1;
    report.summary().height = 5;
    report.summary().addDBCalc("DBCalc_Total", "VALOR", {0, 0, 80, 0}, TextElement::arial(8),
                               Qt::AlignRight, "#,0.000000000000000");
    ReportRun& run = report.run();
    const int pages = run.pageCount();
    EXPECT_TRUE(q.active()); // pages still to be drawn read their rows from it
    // The handler saw the query on the first row of each group (the rows are ordered by it).
    EXPECT_EQ(headerRows, (std::vector<int>{0, 1000, 2000, 3000}));

    QStringList totals;
    for (int p = 0; p < pages; ++p)
        for (const RecordedItem& i : RecordingDevice::record(run, p))
            if (i.kind == RecordedItem::Kind::Text)
                totals << i.text;
    EXPECT_TRUE(totals.contains(QStringLiteral("100,00")));
    EXPECT_EQ(totals.count(QStringLiteral("100,00")), 3);
    EXPECT_TRUE(totals.contains(QStringLiteral("0,00"))); // the 1e-15 group
    EXPECT_TRUE(totals.contains(QStringLiteral("300,000000000000001")));
    report.endRun();
    EXPECT_FALSE(q.active());

    // Rows still to be drawn need the query: closed under the run, it is an error, not a
    // crash.
    ReportRun& again = report.run();
    EXPECT_TRUE(q.active());
    again.pageCount();
    q.close();
    EXPECT_THROW(RecordingDevice::record(again, 0), plat::Exception);
}

// The batch tool's read-ahead: a statement in parts read on a thread of its own, straight
// from libpq, while this thread keeps its query and database. Rows come in order across
// parts (an empty part among them), a server error reaches the reader here, and closing
// before the end cancels what the server is still sending.
TEST_F(QuerySource, StatementInPartsReadAheadOnAThread) {
    plat::db::Query q;
    q.setSqlText(
        QStringLiteral("SELECT CAST(:PARTE AS int) AS parte, g AS n, g * 0.25 AS valor\n"
                       "  FROM generate_series(1, CAST(:QUANTOS AS int) * CAST(:PARTE AS int)) g\n"
                       " WHERE 10 / (CAST(:PARTE AS int) - CAST(:FALHA AS int)) IS NOT NULL"));
    q.paramByName(QStringLiteral("QUANTOS")).setAsInteger(3);
    q.paramByName(QStringLiteral("FALHA")).setAsInteger(-1);
    plat::db::PgConnection* conn = plat::db::nativeConnection(db.connection());
    auto readAhead = [&](const QStringList& parts) {
        auto cancel = std::make_shared<plat::db::CancelRequest>(conn);
        auto source = std::make_unique<ReadAheadSource>(
            std::make_unique<plat::querysource::StatementPartsSource>(q, QStringLiteral("PARTE"),
                                                                      parts),
            [cancel] { cancel->send(); }, 2);
        source->open();
        return source;
    };

    {
        auto source = readAhead({"1", "0", "2"});
        EXPECT_EQ(source->fieldNames(), (QStringList{"PARTE", "N", "VALOR"}));
        QStringList rows;
        std::vector<QVariant> row;
        while (source->readNext(row))
            rows << QStringLiteral("%1:%2:%3")
                        .arg(row[0].toString(), row[1].toString(), row[2].toString());
        EXPECT_EQ(rows, (QStringList{"1:1:0.25", "1:2:0.50", "1:3:0.75", "2:1:0.25", "2:2:0.50",
                                     "2:3:0.75", "2:4:1.00", "2:5:1.25", "2:6:1.50"}));
        source->close();
    }

    // the query and its connection serve this thread again
    q.paramByName(QStringLiteral("PARTE")).setAsInteger(1);
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    q.close();

    {
        q.paramByName(QStringLiteral("FALHA")).setAsInteger(2);
        auto source = readAhead({"1", "2"});
        std::vector<QVariant> row;
        int read = 0;
        EXPECT_THROW(while (source->readNext(row))++ read, plat::db::EDatabaseError);
        EXPECT_EQ(read, 3); // the first part's rows came before the error
        source->close();
    }

    {
        // a part that would send millions of rows, closed after its first rows
        q.paramByName(QStringLiteral("FALHA")).setAsInteger(-1);
        q.paramByName(QStringLiteral("QUANTOS")).setAsInteger(50'000'000);
        auto source = readAhead({"1"});
        std::vector<QVariant> row;
        ASSERT_TRUE(source->readNext(row));
        source->close();
    }
    q.paramByName(QStringLiteral("PARTE")).setAsInteger(1);
    q.paramByName(QStringLiteral("QUANTOS")).setAsInteger(2);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
}

// A short lead statement gives the first part's first rows at once, without the late column;
// the first part's rows then complete them. A lead that is not the first part's start (the
// data changed between the statements) stops the reading instead of showing wrong rows.
TEST_F(QuerySource, PartsAfterALeadStatementCompleteItsRows) {
    plat::db::Query q;
    q.setSqlText(QStringLiteral(
        "SELECT CAST(:PARTE AS int) AS parte, g AS n, sum(g) OVER ()::numeric AS total\n"
        "  FROM generate_series(1, 3 * CAST(:PARTE AS int)) g ORDER BY g"));
    q.setUnidirectional(true);
    plat::db::Query lead;
    lead.setSqlText(
        QStringLiteral("SELECT CAST(:PARTE AS int) AS parte, g + CAST(:DESVIO AS int) AS n,\n"
                       "       NULL::numeric AS total\n"
                       "  FROM generate_series(1, CAST(:INICIAIS AS int)) g ORDER BY g"));
    lead.setUnidirectional(true);

    const struct {
        int iniciais;
        int desvio;
        const char* erro; // part of the message, or nullptr
    } casos[] = {{2, 0, nullptr}, {0, 0, nullptr}, {2, 1, "linha 1"}, {4, 0, "faltam linhas"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.iniciais) + " lead rows, off by " + std::to_string(c.desvio));
        lead.paramByName(QStringLiteral("INICIAIS")).setAsInteger(c.iniciais);
        lead.paramByName(QStringLiteral("DESVIO")).setAsInteger(c.desvio);
        auto source = std::make_unique<plat::querysource::QueryPartsSource>(
            &q, QStringLiteral("PARTE"), QStringList{"1", "2"});
        source->setLead(&lead, {QStringLiteral("total")});
        DataPipeline pipeline(QStringLiteral("ppDBPipeline"));
        pipeline.setSource(std::move(source));
        pipeline.open();
        EXPECT_EQ(pipeline.fieldNames(), (QStringList{"PARTE", "N", "TOTAL"}));
        if (c.iniciais > 0) {
            // the lead's rows are at hand before the first part has answered
            ASSERT_TRUE(pipeline.fetch(c.iniciais - 1, 0));
            EXPECT_TRUE(pipeline.valueAt(0, 2).isNull());
            EXPECT_FALSE(pipeline.rowComplete(0));
        }
        if (c.erro) {
            try {
                pipeline.readAll();
                ADD_FAILURE() << "read without an error";
            } catch (const plat::Exception& e) {
                EXPECT_NE(e.message().indexOf(QString::fromLatin1(c.erro)), -1)
                    << e.message().toStdString();
            }
            pipeline.cancel();
            continue;
        }
        pipeline.readAll();
        QStringList rows;
        for (int r = 0; r < pipeline.rowCount(); ++r) {
            EXPECT_TRUE(pipeline.rowComplete(r));
            rows << QStringLiteral("%1:%2:%3")
                        .arg(pipeline.valueAt(r, 0).toString(), pipeline.valueAt(r, 1).toString(),
                             pipeline.valueAt(r, 2).toString());
        }
        EXPECT_EQ(rows, (QStringList{"1:1:6", "1:2:6", "1:3:6", "2:1:21", "2:2:21", "2:3:21",
                                     "2:4:21", "2:5:21", "2:6:21"}));
    }
}

// Figures read before each part by a statement of their own bind the part's parameters: the
// window's reader and the batch tool's (on its thread) give the same rows, a null figure
// binds a null, and a figures statement that answers anything but one row of the part's
// parameters stops the reading.
TEST_F(QuerySource, FiguresReadBeforeEachPartBindItsParameters) {
    plat::db::Query q;
    q.setSqlText(QStringLiteral(
        "SELECT CAST(:PARTE AS int) AS parte, g + CAST(:BASE AS int) AS n,\n"
        "       CAST(:NOTA AS text) AS nota, (CAST(:LISTA AS numeric[]))[g] AS valor\n"
        "  FROM generate_series(1, 2) g"));
    q.setUnidirectional(true);
    plat::db::Query figures;
    figures.setSqlText(
        QStringLiteral("SELECT CAST(:PARTE AS int) * 10 AS base, CAST(NULL AS text) AS nota,\n"
                       "       ARRAY[0.10, CAST(:PARTE AS numeric) * 0.25] AS \"LISTA\""));
    figures.setUnidirectional(true);
    const QStringList parts{"1", "2"};
    const QStringList expected{"1:11:NULL:0.10", "1:12:NULL:0.25", "2:21:NULL:0.10",
                               "2:22:NULL:0.50"};
    const auto text = [](const std::vector<QVariant>& row) {
        return QStringLiteral("%1:%2:%3:%4")
            .arg(row[0].toString(), row[1].toString(),
                 row[2].isNull() ? QStringLiteral("NULL") : row[2].toString(), row[3].toString());
    };
    plat::db::PgConnection* conn = plat::db::nativeConnection(db.connection());
    const auto readAhead = [&] {
        auto cancel = std::make_shared<plat::db::CancelRequest>(conn);
        auto source = std::make_unique<ReadAheadSource>(
            std::make_unique<plat::querysource::StatementPartsSource>(q, QStringLiteral("PARTE"),
                                                                      parts, &figures),
            [cancel] { cancel->send(); }, 2);
        source->open();
        return source;
    };

    {
        plat::querysource::QueryPartsSource source(&q, QStringLiteral("PARTE"), parts);
        source.setFigures(&figures);
        source.open();
        QStringList rows;
        std::vector<QVariant> row;
        while (source.readNext(row))
            rows << text(row);
        EXPECT_EQ(rows, expected);
        source.close();
    }
    {
        auto source = readAhead();
        EXPECT_EQ(source->fieldNames(), (QStringList{"PARTE", "N", "NOTA", "VALOR"}));
        QStringList rows;
        std::vector<QVariant> row;
        while (source->readNext(row))
            rows << text(row);
        EXPECT_EQ(rows, expected);
        source->close();
    }

    const struct {
        const char* figures;
        const char* error;
    } faults[] = {
        {"SELECT g AS base, NULL AS nota, NULL::numeric[] AS lista FROM generate_series(1, 2) g",
         "mais de uma linha"},
        {"SELECT 1 AS base, NULL AS nota, NULL::numeric[] AS lista WHERE false", "não trouxe"},
        {"SELECT 1 AS base, NULL AS nota, NULL::numeric[] AS lista, 2 AS outra", "\"OUTRA\""},
        {"SELECT 1 AS base, NULL AS nota", "\"LISTA\" não tem valor"},
        {"SELECT 1 / (CAST(:PARTE AS int) - 2) AS base, NULL AS nota, NULL::numeric[] AS lista",
         "division by zero"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.figures);
        figures.setSqlText(QString::fromLatin1(f.figures));
        for (const bool thread : {false, true}) {
            // without values, as in a query made for the run
            for (const char* name : {"BASE", "NOTA", "LISTA"})
                q.paramByName(QString::fromLatin1(name)) = plat::db::Param();
            try {
                if (thread) {
                    auto source = readAhead();
                    std::vector<QVariant> row;
                    while (source->readNext(row)) {
                    }
                } else {
                    plat::querysource::QueryPartsSource source(&q, QStringLiteral("PARTE"), parts);
                    source.setFigures(&figures);
                    source.open();
                    std::vector<QVariant> row;
                    while (source.readNext(row)) {
                    }
                }
                ADD_FAILURE() << (thread ? "thread" : "window") << ": read without an error";
            } catch (const plat::Exception& e) {
                EXPECT_NE(e.message().indexOf(QString::fromUtf8(f.error)), -1)
                    << (thread ? "thread: " : "window: ") << e.message().toStdString();
            }
        }
    }
    // the connection serves the next statement
    q.setUnidirectional(false);
    q.paramByName(QStringLiteral("PARTE")).setAsInteger(1);
    q.paramByName(QStringLiteral("BASE")).setAsInteger(0);
    q.paramByName(QStringLiteral("NOTA")).clear();
    q.paramByName(QStringLiteral("LISTA")).setAsString(QStringLiteral("{1,2}"));
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
}

// A part's figures that take long are waited for without blocking the window's reader, and
// closing it cancels them on the server: the connection is idle and serves the next statement.
TEST_F(QuerySource, FiguresThatTakeLongAreWaitedForWithoutBlockingAndCancelled) {
    plat::db::Query q;
    q.setSqlText(QStringLiteral("SELECT CAST(:PARTE AS int) AS parte, CAST(:BASE AS int) AS base"));
    q.setUnidirectional(true);
    plat::db::Query figures;
    // the second part's figures would take ten minutes
    figures.setSqlText(
        QStringLiteral("SELECT CAST(:PARTE AS int) AS base\n"
                       "  FROM pg_sleep(CASE WHEN CAST(:PARTE AS int) = 2 THEN 600 ELSE 0 END)"));
    figures.setUnidirectional(true);
    const int backend = pg.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const auto state = [&] {
        return pg
            .scalarAdmin(
                QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(backend))
            .toString();
    };
    plat::querysource::QueryPartsSource source(&q, QStringLiteral("PARTE"), {"1", "2"});
    source.setFigures(&figures);
    source.open();
    std::vector<QVariant> row;
    ASSERT_TRUE(source.readNext(row));
    EXPECT_EQ(row[1].toInt(), 1);
    // the first part has ended and the second part's figures are at the server
    EXPECT_FALSE(source.waitReady(200));
    EXPECT_FALSE(source.nextReady());
    EXPECT_EQ(source.part(), 1);
    EXPECT_EQ(state(), QStringLiteral("active"));
    source.close();
    EXPECT_EQ(state(), QStringLiteral("idle"));
    plat::db::Query next;
    next.setSqlText(QStringLiteral("SELECT 1"));
    next.open();
    EXPECT_EQ(next.recordCount(), 1);
}
