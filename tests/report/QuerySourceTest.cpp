// The pipeline over a real query: exact decimals from the server, the query's cursor
// follows the report, and an auto-closing pipeline closes it when the run ends.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/RecordingDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"
#include "tests/support/PgTestDatabase.h"

#include <gtest/gtest.h>

using namespace plat::report;

TEST(QuerySource, SumsServerDecimalsExactlyAndClosesTheQuery) {
    PgTestDatabase pg;
    plat::db::Database db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.attach(pg.handle());
    plat::db::Query q;
    // 3000 lines of 0.10 and one of 1e-15 would drift in floating point.
    q.setSqlText(QStringLiteral(
        "SELECT (g % 3)::numeric AS grupo, CAST('0.10' AS numeric) AS valor, g AS n\n"
        "  FROM generate_series(1, 3000) g\n"
        "UNION ALL SELECT 3, 0.000000000000001, 3001\n"
        "ORDER BY 1, 3"));
    q.open();

    Report report(QStringLiteral("RB_Consulta"));
    report.pipeline().setQuery(&q);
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
