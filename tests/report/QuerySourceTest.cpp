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
