// Pages of the test layout read back through the recording device: what is drawn where.
#include "TestLayout.h"

#include "platform/report/RecordingDevice.h"
#include "platform/report/ReportRun.h"
#include "platform/report/RowSource.h"
#include "platform/report/TextMetrics.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace plat::report;

namespace {

constexpr double BodyTop = 30;    // margin 10 + page header 20
constexpr double FooterTop = 279; // 297 - margin 10 - page footer 8
// Right edge of the amount column. Amounts are right-aligned, so the tests recognise detail
// amounts and totals by where their text ends, with boldness telling the two apart.
constexpr double RightEdge = 10 + testcols::ValorLeft + testcols::ValorWidth;

// Place of a printed line: zero-based page index, and baseline in millimetres from the top of the
// page.
struct Where {
    int page;
    double baseline;
};

// Keeps the recorded order, which the tests treat as print order, and returns copies, so the
// result does not depend on the temporary vector that a recording call returns.
std::vector<RecordedItem> texts(const std::vector<RecordedItem>& items) {
    std::vector<RecordedItem> out;
    for (const RecordedItem& i : items)
        if (i.kind == RecordedItem::Kind::Text)
            out.push_back(i);
    return out;
}

// The bound is inclusive. The default of 0.05 mm absorbs rounding from text measurement; callers
// pass something tighter when comparing positions that should agree almost exactly.
bool near(double a, double b, double tolerance = 0.05) {
    return std::abs(a - b) <= tolerance;
}

} // namespace

// Works in two stages. The page loop checks what one page alone can show and collects positions,
// totals and document numbers. The checks after it compare those collections with the source rows,
// because order, duplicates and split documents show up only across pages.
TEST(Paginator, TestLayoutPageByPage) {
    const std::vector<TestRow> rows = testRows();
    auto report = makeTestReport(rows);
    ReportRun& run = report->run();
    const int pages = run.pageCount();
    ASSERT_GE(pages, 3);

    // The first capture is the item and the second the nota, the reverse of the key order used in
    // rowLine: "Item 3 da nota 12" is stored under {12, 3}.
    static const QRegularExpression itemText(QStringLiteral("^Item (\\d+) da nota (\\d+)$"));
    std::map<std::pair<int, int>, Where> rowLine;       // (nota, item) -> where it printed
    std::vector<std::pair<int, double>> orderSeen;      // (page, baseline) of rows in print order
    std::vector<QString> boldTotals;                    // running sums in print order
    std::map<int, std::vector<double>> documentNumbers; // nota -> baselines of its number
    int typeHeadersWithProduct = 0, typeHeadersWithoutProduct = 0;

    for (int p = 0; p < pages; ++p) {
        // Must stay alive and unchanged for the whole iteration, because body holds pointers into
        // it.
        const auto page = texts(RecordingDevice::record(run, p));
        auto find = [&](const QString& t) {
            return std::find_if(page.begin(), page.end(),
                                [&](const RecordedItem& i) { return i.text == t; });
        };
        ASSERT_NE(find(QStringLiteral("Relatório de Teste")), page.end()) << p;
        ASSERT_NE(find(QStringLiteral("05/03/2025 9:07")), page.end()) << p;
        const auto desc = find(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages));
        ASSERT_NE(desc, page.end()) << p;
        EXPECT_TRUE(near(desc->right(), 200)) << desc->right(); // right-aligned at the margin

        // Body lines by baseline, to find what printed first and last on the page.
        std::map<double, std::vector<const RecordedItem*>> body;
        // Lines are grouped by the exact double value of the baseline, without tolerance. Looking
        // up the neighbours of an item through body therefore relies on texts of one line having
        // identical baselines.
        for (const RecordedItem& i : page) {
            EXPECT_LT(i.baseline(), 297 - 10) << i.text.toStdString();
            if (i.baseline() > BodyTop && i.baseline() < FooterTop)
                body[i.baseline()].push_back(&i);
        }
        // The first and last entries of body are dereferenced further down, which would be
        // undefined on an empty map, so the test has to stop here.
        ASSERT_FALSE(body.empty());
        for (const RecordedItem& i : page) {
            // Page header and footer texts are left out, since the checks below read columns by
            // position and are meant for body lines.
            if (i.baseline() <= BodyTop || i.baseline() >= FooterTop)
                continue;
            const auto m = itemText.match(i.text);
            if (m.hasMatch()) {
                const std::pair<int, int> key{m.captured(2).toInt(), m.captured(1).toInt()};
                // Checked before the assignment below, which would overwrite the earlier position
                // and hide a row printed twice.
                EXPECT_EQ(rowLine.count(key), 0u) << "printed twice: " << i.text.toStdString();
                rowLine[key] = Where{p, i.baseline()};
                orderSeen.emplace_back(p, i.baseline());
            }
            // Type, month and report totals are bold and end at the amount column's right edge.
            // The column caption "Valor" can meet both conditions too, so it is excluded by its
            // text.
            if (i.font.bold() && near(i.right(), RightEdge) && i.text != QStringLiteral("Valor"))
                boldTotals.push_back(i.text);
            // Candidates for a document number are plain texts ending at the right edge of the
            // document column and starting with 5. The nota comes from the item text on the same
            // line, because the number itself may be shared by two documents.
            if (!i.font.bold() && near(i.right(), 10 + testcols::DocWidth) &&
                i.text.startsWith('5')) {
                // The document number is on the same line as an item of its document.
                for (const RecordedItem* other : body[i.baseline()]) {
                    const auto mm = itemText.match(other->text);
                    if (mm.hasMatch())
                        documentNumbers[mm.captured(2).toInt()].push_back(i.baseline());
                }
            }
            if (i.text == QStringLiteral("Descrição")) {
                const bool product =
                    std::any_of(body[i.baseline()].begin(), body[i.baseline()].end(),
                                [](const RecordedItem* o) { return o->text == "Produto"; });
                // Looks for the type B heading less than 8 mm above this column header line. A
                // heading further up belongs to another group and must not count.
                const bool tipoB =
                    std::any_of(page.begin(), page.end(), [&](const RecordedItem& o) {
                        return o.text == QStringLiteral("B - Saídas") &&
                               o.baseline() < i.baseline() && o.baseline() > i.baseline() - 8;
                    });
                // The "Produto" caption must be absent under type B and present under any other
                // type.
                EXPECT_EQ(product, !tipoB) << "page " << p;
                (product ? typeHeadersWithProduct : typeHeadersWithoutProduct)++;
            }
        }
        // No page ends with a group header left alone at its bottom.
        const auto& last = body.rbegin()->second;
        // The map is sorted by baseline, so its last entry is the lowest body line of the page.
        // Finding a column caption or a month heading there means that a group header was
        // separated from its rows.
        for (const RecordedItem* i : last)
            EXPECT_TRUE(i->text != QStringLiteral("Descrição") && !i->text.startsWith("JANEIRO") &&
                        !i->text.startsWith("FEVEREIRO"))
                << "page " << p << " ends with " << i->text.toStdString();
        // A continued page starts with the month and type headers again.
        if (p > 0) {
            const auto first = body.begin()->second;
            const QString firstText = first.front()->text;
            // A month total may be carried over as the first line of a page, and then no repeated
            // headers are required above it.
            if (firstText != QStringLiteral("Total Mês")) {
                EXPECT_TRUE(firstText.startsWith("JANEIRO") || firstText.startsWith("FEVEREIRO"))
                    << "page " << p << " starts with " << firstText.toStdString();
            }
        }
    }

    // Every row printed once, in order, and every document on one page.
    ASSERT_EQ(rowLine.size(), rows.size());
    // Pairs compare by page first and by baseline second, so (0, 250) comes before (1, 40)
    // although its baseline is larger.
    for (size_t i = 1; i < orderSeen.size(); ++i)
        EXPECT_LT(orderSeen[i - 1], orderSeen[i]);
    std::map<int, std::set<int>> pagesOfDocument;
    std::map<int, std::vector<const TestRow*>> byType, byMonth;
    std::vector<const TestRow*> all;
    std::vector<std::string> groupOrder;
    for (const TestRow& r : rows) {
        // The second word of the description is the item number: "Item 3 da nota 12" gives 3.
        // Using at() makes a row that was never printed throw instead of silently adding an entry
        // at page 0.
        const Where& line = rowLine.at({r.idNota, r.descricao.section(' ', 1, 1).toInt()});
        pagesOfDocument[r.idNota].insert(line.page);
        all.push_back(&r);
    }
    for (const auto& [nota, set] : pagesOfDocument)
        EXPECT_EQ(set.size(), 1u) << "document " << nota << " split across pages";

    // The document number prints on the first line of each document only, even when the
    // next document has the same number.
    for (const TestRow& r : rows) {
        // A document whose number never printed gets an empty vector here, so the size check below
        // reports 0 for it.
        const auto& numbers = documentNumbers[r.idNota];
        ASSERT_EQ(numbers.size(), 1u) << r.idNota;
        // The trailing space keeps "Item 10" and higher from matching. The number has to sit on
        // the line of item 1.
        if (r.descricao.startsWith(QStringLiteral("Item 1 "))) {
            EXPECT_DOUBLE_EQ(numbers[0], rowLine.at({r.idNota, 1}).baseline);
        }
    }

    // Lines of a document are one detail height apart; amounts right-aligned.
    for (size_t i = 1; i < rows.size(); ++i) {
        // The distance between two documents is not fixed, as group lines or a page break can come
        // between them.
        if (rows[i].idNota != rows[i - 1].idNota)
            continue;
        const Where a =
            rowLine.at({rows[i - 1].idNota, rows[i - 1].descricao.section(' ', 1, 1).toInt()});
        const Where b = rowLine.at({rows[i].idNota, rows[i].descricao.section(' ', 1, 1).toInt()});
        EXPECT_TRUE(near(b.baseline - a.baseline, testcols::DetailHeight, 0.01));
    }

    // Running sums: per type, per month, and the whole report, in printing order.
    std::vector<QString> expected;
    // Neither outer loop advances i; the innermost one does, and it takes at least the row that
    // started the group. Rows Jan/A, Jan/A, Jan/B, Feb/A would give the totals Jan A, Jan B, Jan,
    // Feb A, Feb and finally the whole report, the order in which the bold amounts are expected.
    for (size_t i = 0; i < rows.size();) {
        std::vector<const TestRow*> month;
        const QString mes = rows[i].mes;
        while (i < rows.size() && rows[i].mes == mes) {
            std::vector<const TestRow*> tipo;
            const QString t = rows[i].tipo;
            while (i < rows.size() && rows[i].mes == mes && rows[i].tipo == t) {
                tipo.push_back(&rows[i]);
                month.push_back(&rows[i]);
                ++i;
            }
            expected.push_back(centsSum(tipo));
        }
        expected.push_back(centsSum(month));
    }
    expected.push_back(centsSum(all));
    EXPECT_EQ(boldTotals, expected);
    // Without these two counts, the product column check in the page loop could pass having seen
    // just one kind of header.
    EXPECT_GT(typeHeadersWithProduct, 0);
    EXPECT_GT(typeHeadersWithoutProduct, 0);
}

TEST(Paginator, DetailValuesAndTheProductColumnFollowTheHandler) {
    const std::vector<TestRow> rows = testRows();
    auto report = makeTestReport(rows);
    ReportRun& run = report->run();
    std::map<QString, QString> amountOfItem;
    std::set<QString> products;
    for (int p = 0; p < run.pageCount(); ++p) {
        const auto page = texts(RecordingDevice::record(run, p));
        for (const RecordedItem& i : page) {
            // Product codes start with "P0", which keeps the "Produto" caption and the "Página"
            // text out of the set.
            if (i.text.startsWith(QStringLiteral("P0")))
                products.insert(i.text);
            if (!i.text.startsWith(QStringLiteral("Item ")))
                continue;
            // Pairs an item with its amount by position: same baseline within 0.001 mm, ending at
            // the amount column's right edge, and not bold, so that a total is never taken for a
            // detail amount.
            for (const RecordedItem& o : page)
                if (near(o.baseline(), i.baseline(), 0.001) && near(o.right(), RightEdge) &&
                    !o.font.bold())
                    amountOfItem[i.text + QString::number(p)] = o.text;
        }
    }
    size_t typeA = 0;
    for (const TestRow& r : rows) {
        const bool shown = products.count(r.produto) > 0;
        EXPECT_EQ(shown, r.tipo.startsWith('A')) << r.produto.toStdString();
        typeA += r.tipo.startsWith('A');
    }
    // The set drops duplicates, so this equality also depends on the test data giving each type A
    // row a product code of its own.
    EXPECT_EQ(products.size(), typeA);
    // Each amount as the money format prints it.
    std::multiset<QString> printed, wanted;
    // Multisets are compared because the map is ordered by item text and not by row, while two
    // rows with the same amount must still count twice.
    for (const auto& [k, v] : amountOfItem)
        printed.insert(v);
    for (const TestRow& r : rows)
        wanted.insert(centsSum({&r}));
    EXPECT_EQ(printed, wanted);
}

TEST(Paginator, FirstPageWithoutLayingOutTheRest) {
    const std::vector<TestRow> rows = testRows();
    auto report = makeTestReport(rows);
    // Without a page count on the page, page 1 needs only itself.
    report->element<SystemVariable>("ppSystemVariable_Pagina")->kind =
        SystemVariable::Kind::PageNumber;
    ReportRun& run = report->run();
    const auto lazyFirst = RecordingDevice::record(run, 0);
    // Recording page 0 must lay out that page and no more. Asking for index 2 then extends the
    // layout to exactly three pages, and the page count finishes it.
    EXPECT_EQ(run.pagesKnown(), 1);
    EXPECT_FALSE(run.isComplete());
    ASSERT_TRUE(run.hasPage(2));
    EXPECT_EQ(run.pagesKnown(), 3);
    const auto lazyThird = RecordingDevice::record(run, 2);
    const int pages = run.pageCount();
    EXPECT_TRUE(run.isComplete());
    // Page indexes start at 0, so the index equal to the count is the first one past the end.
    EXPECT_FALSE(run.hasPage(pages));

    // The same pages as a run laid out in one go, and painting again gives the same page.
    ReportRun& again = report->run();
    // Lays out the whole second run before anything is recorded from it. From here on the first
    // run is represented by the copies recorded earlier; its reference is not used again.
    again.pageCount();
    // Compares text and top left corner. The sizes are checked first because the loop indexes both
    // vectors with the same i.
    auto same = [](const std::vector<RecordedItem>& a, const std::vector<RecordedItem>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].text != b[i].text || !near(a[i].rect.left(), b[i].rect.left(), 1e-6) ||
                !near(a[i].rect.top(), b[i].rect.top(), 1e-6))
                return false;
        return true;
    };
    EXPECT_TRUE(same(lazyThird, RecordingDevice::record(again, 2)));
    EXPECT_TRUE(same(lazyFirst, RecordingDevice::record(again, 0)));
    EXPECT_TRUE(same(RecordingDevice::record(again, 2), RecordingDevice::record(again, 2)));

    // With "Página N de M" the first page needs the count.
    auto counted = makeTestReport(rows);
    // This report keeps its page count text, so recording a single page has to complete the
    // layout.
    ReportRun& full = counted->run();
    RecordingDevice::record(full, 0);
    EXPECT_TRUE(full.isComplete());
}

// Counts what the report reads from its source, column by column.
class CountingSource : public MemoryRowSource {
public:
    using MemoryRowSource::MemoryRowSource;
    // The entries of columns are indexes into fieldNames(). Each column is counted once per row
    // read, so a column fetched once for the whole data set ends at the number of rows.
    void readColumns(int row, const std::vector<int>& columns,
                     std::vector<QVariant>& values) override {
        for (int c : columns)
            ++reads[fieldNames()[c]];
        MemoryRowSource::readColumns(row, columns, values);
    }
    // Keyed by field name. Looking up a column that was never read yields 0, which the test below
    // relies on.
    std::map<QString, int> reads;
};

TEST(Paginator, ReadsOtherColumnsOnlyForRowsOnPagesDrawn) {
    const std::vector<TestRow> rows = testRows();
    auto report = makeTestReport(rows);
    // The order of the values must match the field names given to the source below, as columns are
    // found by position.
    std::vector<QVariantList> data;
    for (const TestRow& r : rows)
        data.push_back(
            {r.mes, r.mesExtenso, r.tipo, r.idNota, r.documento, r.produto, r.descricao, r.valor});
    auto owned =
        std::make_unique<CountingSource>(QStringList{"MES", "MES_EXTENSO", "TIPO", "ID_NOTA",
                                                     "DOCUMENTO", "PRODUTO", "DESCRICAO", "VALOR"},
                                         std::move(data));
    // Ownership moves to the pipeline on the next line, so this plain pointer is kept to read the
    // counters and the closed state, even after the run has ended.
    CountingSource* source = owned.get();
    report->pipeline().setSource(std::move(owned));
    report->pipeline().autoCloseSource = true;

    ReportRun& run = report->run();
    const int pages = run.pageCount();
    const int n = int(rows.size());
    // Laying out reads the group fields and the summed amount of every row, nothing else.
    for (const char* key : {"MES", "TIPO", "ID_NOTA", "VALOR"})
        EXPECT_EQ(source->reads[key], n) << key;
    EXPECT_EQ(source->reads["DESCRICAO"], 0);
    EXPECT_EQ(source->reads["PRODUTO"], 0);

    // Drawing a page fetches the description for the rows on it, so the number of reads must equal
    // the number of item lines found on that page.
    const auto first = texts(RecordingDevice::record(run, 0));
    const int onFirstPage =
        int(std::count_if(first.begin(), first.end(), [](const RecordedItem& i) {
            return i.text.startsWith(QStringLiteral("Item "));
        }));
    EXPECT_EQ(source->reads["DESCRICAO"], onFirstPage);
    RecordingDevice::record(run, 0);
    EXPECT_EQ(source->reads["DESCRICAO"], onFirstPage); // read once
    // Amounts were already read for the sums during layout, and drawing them must not read them
    // again.
    EXPECT_EQ(source->reads["VALOR"], n);
    // Page 0 has been drawn twice by now. Drawing the others brings the description reads to
    // exactly one per row.
    for (int p = 1; p < pages; ++p)
        RecordingDevice::record(run, p);
    EXPECT_EQ(source->reads["DESCRICAO"], n);

    // Drawing all pages leaves the source open. With autoCloseSource set, it is the end of the run
    // that closes it.
    EXPECT_FALSE(source->closed());
    report->endRun();
    EXPECT_TRUE(source->closed());
}

TEST(Paginator, BeforePrintRunsOncePerRunAndSumsStartAgain) {
    const std::vector<TestRow> rows = testRows();
    auto report = makeTestReport(rows);
    int calls = 0;
    // The handler writes its call number into a caption, so the text on page 1 proves both that it
    // ran before printing and which call it was.
    report->beforePrint = [&] {
        ++calls;
        report->element<Label>("ppLbl_Empresa")->caption = QStringLiteral("EMPRESA %1").arg(calls);
    };
    QString total[2];
    for (int k = 0; k < 2; ++k) {
        ReportRun& run = report->run();
        const int last = run.pageCount() - 1;
        // Later matches overwrite earlier ones, so what remains is the last bold amount of the
        // last page, the report total.
        for (const RecordedItem& i : texts(RecordingDevice::record(run, last)))
            if (i.font.bold() && near(i.right(), RightEdge))
                total[k] = i.text;
        const auto first = texts(RecordingDevice::record(run, 0));
        EXPECT_TRUE(std::any_of(first.begin(), first.end(), [&](const RecordedItem& i) {
            return i.text == QStringLiteral("EMPRESA %1").arg(k + 1);
        }));
    }
    EXPECT_EQ(calls, 2);
    std::vector<const TestRow*> all;
    for (const TestRow& r : rows)
        all.push_back(&r);
    EXPECT_EQ(total[0], centsSum(all));
    // A sum carried over from the first run would make the second total larger.
    EXPECT_EQ(total[1], total[0]);
}

TEST(Paginator, StretchingDetailGrowsAndSplitsAcrossPages) {
    QStringList words;
    // Numbers are padded to three digits, palavra001 to palavra900. Each word is unique, so a
    // lost, repeated or misplaced one shows in the comparison with the printed words.
    for (int i = 1; i <= 900; ++i)
        words << QStringLiteral("palavra%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString huge = words.join(' ');
    const QString three = QStringLiteral("linha um com texto bastante longo para quebrar em tres "
                                         "linhas dentro da largura estreita desta coluna aqui");
    // Row 2 wraps to three lines and row 4 is too long for one page. The short rows around them
    // show where the following row starts.
    auto source = std::make_unique<MemoryRowSource>(
        QStringList{"N", "TEXTO"},
        std::vector<QVariantList>{{1, "curto"}, {2, three}, {3, "depois"}, {4, huge}, {5, "fim"}});
    Report report(QStringLiteral("RB_Memo"));
    report.page.setMargins(10, 10, 10, 10);
    report.pipeline().setSource(std::move(source));
    // With 10 mm margins and 10 mm header and footer, the body runs from 20 to 277 mm.
    report.pageHeader().height = 10;
    report.pageFooter().height = 10;
    Band& d = report.detail();
    // 4 mm is enough for one line of text; stretching lets the band grow with the wrapped memo.
    d.height = 4;
    d.stretch = true;
    // With the 10 mm margin, the row number ends at 20 mm and the memo spans 30 to 80 mm. The
    // checks below use these edges to tell the two columns apart.
    d.addDBText("ppDBT_N", "N", {0, 0, 10, 0}, TextElement::arial(8), Qt::AlignRight);
    DBText* memo = d.addDBText("ppDBT_TEXTO", "TEXTO", {20, 0, 50, 0}, TextElement::arial(8));
    memo->wordWrap = true;
    ReportRun& run = report.run();
    const int pages = run.pageCount();
    ASSERT_GE(pages, 2);

    QStringList printedWords;
    std::map<QString, Where> numberLine;
    double lineSpacing = 0;
    std::vector<double> memoBaselines;
    for (int p = 0; p < pages; ++p) {
        for (const RecordedItem& i : texts(RecordingDevice::record(run, p))) {
            EXPECT_GT(i.baseline(), 20);  // below the page header
            EXPECT_LT(i.baseline(), 277); // above the page footer
            EXPECT_LE(i.right(), 10 + 20 + 50 + 0.05) << i.text.toStdString();
            if (near(i.left(), 30, 0.01) && i.text.startsWith(QStringLiteral("palavra")))
                printedWords += i.text.split(' ');
            if (near(i.right(), 20))
                numberLine[i.text] = Where{p, i.baseline()};
            // On the first page, index 0 is "curto", 1 to 3 are the lines of row 2 and 4 is
            // "depois". That is why at least five are needed, and why entries 1 and 2 give the
            // line spacing.
            if (p == 0 && near(i.left(), 30, 0.01))
                memoBaselines.push_back(i.baseline());
        }
    }
    EXPECT_EQ(printedWords, words); // nothing lost or repeated at the page breaks
    ASSERT_GE(memoBaselines.size(), 5u);
    lineSpacing = memoBaselines[2] - memoBaselines[1];
    // 8 pt is about 2.82 mm, so the spacing has to be a little more than the font size.
    EXPECT_GT(lineSpacing, 3.0);
    EXPECT_LT(lineSpacing, 3.5);
    // Row 3 starts after the three lines of row 2.
    EXPECT_TRUE(
        near(numberLine.at("3").baseline - numberLine.at("2").baseline, 3 * lineSpacing, 0.01));
    // The long row starts on a fresh page; the last row follows it.
    EXPECT_EQ(numberLine.at("4").page, 1);
    EXPECT_EQ(numberLine.at("5").page, pages - 1);
}

TEST(Paginator, ErrorsAreRaisedNotShown) {
    const std::vector<TestRow> rows = testRows();
    {
        auto report = makeTestReport(rows);
        report->detail().addDBText("ppDBT_Errado", "NAO_EXISTE", {0, 0, 10, 0});
        try {
            // A column that the source lacks must raise an exception whose message names it.
            report->run();
            FAIL() << "no exception";
        } catch (const plat::Exception& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("NAO_EXISTE")));
        }
        // Differs from the element added above only in case, so names must be unique regardless of
        // case.
        EXPECT_THROW(report->detail().addLabel("ppdbt_errado", {}, "x"), plat::Exception);
        EXPECT_THROW(report->element<Label>("ppDBT_VALOR"), plat::Exception);
        EXPECT_THROW(report->printToDevices(), plat::Exception);
    }
    {
        std::vector<TestRow> bad = rows;
        // The decimal comma makes this text invalid as an amount. The expectation covers run() and
        // pageCount() together, so it holds whichever of them converts the value.
        bad[5].valor = QStringLiteral("12,50");
        auto report = makeTestReport(bad);
        EXPECT_THROW(report->run().pageCount(), plat::EConvertError);
    }
}

TEST(Paginator, EmptyDataPrintsOnePageWithAZeroSummary) {
    auto report = makeTestReport({});
    // Without rows there must still be one page, with the summary line, a total of zero and a page
    // count of 1.
    ReportRun& run = report->run();
    ASSERT_EQ(run.pageCount(), 1);
    const auto page = texts(RecordingDevice::record(run, 0));
    QStringList all;
    for (const RecordedItem& i : page)
        all << i.text;
    EXPECT_TRUE(all.contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(all.contains(QStringLiteral("0,00")));
    EXPECT_TRUE(all.contains(QStringLiteral("Página 1 de 1")));
}

// A text wider than its box is shortened with an ellipsis inside the box, whatever its
// alignment; one that fits, or is over by less than half a point, prints whole.
TEST(Paginator, TextWiderThanItsBoxEndsInAnEllipsisInsideIt) {
    auto report = makeTestReport({});
    const QFont fonte = TextElement::arial(8);
    const QString longo = QStringLiteral("Biscoito recheado de chocolate caixa com 12 unidades");
    // The measured width is in points and boxes are in millimetres, hence the division. It uses
    // the same font as the labels, since the cases below depend on exact fit.
    const double largura = layoutTextWidth(fonte, longo) / PointsPerMm;
    // "A hair narrow" lacks 0.1 mm, about 0.28 pt, which is under the half point allowed, so it
    // prints whole. The half-width cases are far beyond that limit.
    const struct {
        const char* caso;
        double largura;
        Qt::Alignment alinhamento;
        bool inteiro;
    } casos[] = {
        {"left, half as wide", largura / 2, Qt::AlignLeft, false},
        {"right, half as wide", largura / 2, Qt::AlignRight, false},
        {"centred, half as wide", largura / 2, Qt::AlignHCenter, false},
        {"narrower than an ellipsis", 0.5, Qt::AlignLeft, false},
        {"a hair narrow", largura - 0.1, Qt::AlignRight, true},
        {"as wide", largura, Qt::AlignLeft, true},
    };
    Band& h = report->pageHeader();
    // Labels are stacked 3.2 mm apart. Six of them take 19.2 mm, which fits the 20 mm page header.
    double top = 0;
    for (const auto& c : casos) {
        h.addLabel(QString::fromLatin1(c.caso), Box{50, top, c.largura, 3.2}, longo, fonte,
                   c.alinhamento);
        top += 3.2;
    }
    ReportRun& run = report->run();
    const auto page = texts(RecordingDevice::record(run, 0));
    top = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Finds the label by its own 3.2 mm strip below the margin, and by being a beginning of
        // the long text once a final ellipsis is removed. A lone ellipsis also qualifies, because
        // what remains is empty and any text starts with that.
        const auto it = std::find_if(page.begin(), page.end(), [&](const RecordedItem& i) {
            return i.baseline() > 10 + top && i.baseline() < 10 + top + 3.2 &&
                   longo.startsWith(i.text.endsWith(QChar(0x2026)) ? i.text.chopped(1) : i.text);
        });
        top += 3.2;
        ASSERT_NE(it, page.end());
        if (c.inteiro) {
            EXPECT_EQ(it->text, longo);
            continue;
        }
        EXPECT_TRUE(it->text.endsWith(QChar(0x2026))) << it->text.toStdString();
        EXPECT_TRUE(longo.startsWith(it->text.chopped(1)));
        EXPECT_GE(it->left(), 10 + 50 - 0.01);
        // The 0.5 mm box is narrower than the ellipsis itself, so its right edge cannot be
        // respected and is not checked.
        if (c.largura > 1) {
            EXPECT_LE(it->right(), 10 + 50 + c.largura + 0.01);
        }
    }
}

// A forward-only source whose server has sent only the first `sent` rows so far.
class SentSoFar : public RowSource {
public:
    SentSoFar(std::unique_ptr<RowSource> rows, int sent) : m_rows(std::move(rows)), m_sent(sent) {}
    QStringList fieldNames() const override { return m_rows->fieldNames(); }
    // Returns 0 instead of the real number of rows, so the total cannot be learned in advance, as
    // with a forward-only source.
    int rowCount() const override { return 0; }
    void readRow(int, std::vector<QVariant>&) override { ADD_FAILURE() << "read by number"; }
    bool sequential() const override { return true; }
    // Ready also when all rows have been taken, since the end can then be reported without
    // waiting. With 10 rows unsent it turns false after the last sent one, until send() raises the
    // limit.
    bool nextReady() override { return m_next < m_sent || m_next >= m_rows->rowCount(); }
    // Never blocks; it gives the present state at once.
    bool waitReady(int) override { return nextReady(); }
    bool readNext(std::vector<QVariant>& values) override {
        if (m_next >= m_rows->rowCount())
            return false;
        // Reading past what was sent marks the test as failed but still delivers the row, so the
        // run goes on and later checks are reported too.
        if (m_next >= m_sent)
            ADD_FAILURE() << "waited for row " << m_next << ", which the server has not sent";
        m_rows->readRow(m_next++, values);
        return true;
    }
    // Sets the total number of rows sent so far, not an amount to add.
    void send(int rows) { m_sent = rows; }

private:
    std::unique_ptr<RowSource> m_rows;
    int m_sent;
    // Index of the next row to hand out, and so also the number already taken.
    int m_next = 0;
};

// Laying out a page first takes in every row that has come, so that the server never waits
// for the layout; rows that have not come are not waited for.
TEST(Paginator, RowsThatHaveComeAreTakenBeforeTheLayoutNeedsThem) {
    const std::vector<TestRow> rows = testRows();
    const int all = int(rows.size());
    // Covers a server that has sent everything and one that still owes ten rows.
    for (const int sent : {all, all - 10}) {
        SCOPED_TRACE(sent);
        auto report = makeTestReport(rows);
        report->element<SystemVariable>("ppSystemVariable_Pagina")->kind =
            SystemVariable::Kind::PageNumber;
        auto source = std::make_unique<SentSoFar>(testSource(rows), sent);
        SentSoFar* server = source.get();
        report->pipeline().setSource(std::move(source));
        ReportRun& run = report->run();
        ASSERT_TRUE(run.hasPage(0, false));
        EXPECT_EQ(run.pagesKnown(), 1);
        // Page 1 needs fewer rows than were sent, yet all of them must have been read. The run
        // stays incomplete even when every row is in, because later pages are not laid out yet.
        EXPECT_EQ(run.rowsRead(), sent);
        EXPECT_FALSE(run.isComplete());
        // Has to come before pageCount(), which needs all rows; a read beyond the sent ones would
        // be reported as a failure.
        server->send(all);
        EXPECT_GT(run.pageCount(), 1);
        EXPECT_EQ(run.rowsRead(), all);
    }
}
