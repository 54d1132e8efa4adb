// Real PDF files read back with poppler's tools.
#include "TestLayout.h"

#include "platform/report/PrinterDevice.h"
#include "platform/report/ReportRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::report;

namespace {

QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& file, int firstPage = 0) {
    QStringList args{"-layout"};
    if (firstPage > 0)
        args << "-f" << QString::number(firstPage) << "-l" << QString::number(firstPage);
    return tool("pdftotext", args << file << "-");
}

QString sumOf(const std::vector<TestRow>& rows) {
    std::vector<const TestRow*> all;
    for (const TestRow& r : rows)
        all.push_back(&r);
    return centsSum(all);
}

} // namespace

TEST(PdfOutput, TestLayoutReadsBackPageByPage) {
    QTemporaryDir dir;
    const QString file = dir.filePath("teste.pdf");
    const std::vector<TestRow> rows = testRows();
    auto report = makeTestReport(rows);
    const int pages = report->run().pageCount();
    report->printToPdf(file);
    EXPECT_EQ(report->currentRun(), nullptr); // the run made for the file has ended
    // Kept beside the test for a look at the real thing.
    const QString sample =
        QDir(QCoreApplication::applicationDirPath()).filePath("report_sample.pdf");
    QFile::remove(sample);
    QFile::copy(file, sample);

    const QString info = tool("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    const QString fonts = tool("pdffonts", {file});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    for (const QString& line : fonts.split('\n').mid(2)) {
        if (line.isEmpty())
            continue;
        // Columns emb, sub, uni: the first must be "yes".
        EXPECT_TRUE(line.contains(
            QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")))
            << "font not embedded: " << line.toStdString();
    }

    const QString first = pdfText(file, 1);
    EXPECT_TRUE(first.contains(QRegularExpression("Relatório de Teste\\s*\\n")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QRegularExpression("Empresa:\\s+LbEmpresa"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("JANEIRO")));
    // Document, product, description and amount on one line, in column order.
    const TestRow& r = rows.front();
    EXPECT_TRUE(first.contains(
        QRegularExpression(QStringLiteral("%1\\s+%2\\s+%3\\s+%4\\s*\\n")
                               .arg(r.documento, r.produto, QRegularExpression::escape(r.descricao),
                                    QRegularExpression::escape(centsSum({&r}))))))
        << first.toStdString();
    EXPECT_TRUE(first.contains(
        QRegularExpression(QStringLiteral("05/03/2025 9:07\\s+Página 1 de %1").arg(pages))));

    const QString last = pdfText(file, pages);
    EXPECT_TRUE(last.contains(QRegularExpression(
        QStringLiteral("TOTAL\\s+%1\\s*\\n").arg(QRegularExpression::escape(sumOf(rows))))))
        << last.toStdString();
    const QString all = pdfText(file);
    EXPECT_TRUE(all.contains(QRegularExpression("Total Mês\\s+FEVEREIRO\\s+[-0-9.,]+\\s*\\n")));
    EXPECT_EQ(all.count(QStringLiteral("Relatório de Teste")), pages);
}

TEST(PdfOutput, LetterLandscapeHasItsTruePaperSize) {
    QTemporaryDir dir;
    const QString file = dir.filePath("carta.pdf");
    auto report = makeTestReport(testRows());
    report->page.paper = PageSetup::Paper::Letter;
    report->page.orientation = QPageLayout::Landscape;
    EXPECT_EQ(report->page.paperName(), QStringLiteral("Carta"));
    EXPECT_NEAR(report->page.printableWidth(), 279.4 - 20, 1e-9);
    report->deviceType = Report::Device::PdfFile;
    report->outputFileName = file;
    report->print();
    const QString info = tool("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QStringLiteral("792 x 612 pts (letter)"))) << info.toStdString();
}

TEST(PdfOutput, PageRangesThroughThePrinterAndTheFileDevice) {
    QTemporaryDir dir;
    auto report = makeTestReport(testRows());
    report->allowPrintToFile = true;
    ReportRun& run = report->run();
    const int pages = run.pageCount();
    ASSERT_GE(pages, 3);

    QPrinter printer(QPrinter::HighResolution);
    PrinterDevice::setUp(printer, *report);
    EXPECT_EQ(printer.docName(), QStringLiteral("Report"));
    EXPECT_EQ(printer.duplex(), QPrinter::DuplexNone);
    EXPECT_EQ(PrinterDevice::defaultOutputFile(*report).section('/', -1),
              QStringLiteral("Report.pdf"));
    const QString file = dir.filePath("faixa.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QPageRanges ranges;
    ranges.addRange(1, 1); // not one span: 1 and 3 only
    ranges.addRange(3, 3);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(ranges);
    PrinterDevice::print(run, printer);
    EXPECT_TRUE(tool("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+2\\n")));
    EXPECT_TRUE(pdfText(file, 1).contains(QStringLiteral("Página 1 de %1").arg(pages)));
    EXPECT_TRUE(pdfText(file, 2).contains(QStringLiteral("Página 3 de %1").arg(pages)));

    const QString second = dir.filePath("faixa2.pdf");
    QPageRanges tail;
    tail.addRange(pages, pages);
    report->printToPdf(second, tail);
    EXPECT_TRUE(pdfText(second).contains(QStringLiteral("Página %1 de %1").arg(pages)));

    QPageRanges none;
    none.addRange(pages + 1, pages + 3);
    EXPECT_THROW(report->printToPdf(dir.filePath("vazio.pdf"), none), plat::Exception);
    EXPECT_THROW(report->printToPdf(dir.filePath("nao/existe/x.pdf")), plat::Exception);
    EXPECT_FALSE(QFile::exists(dir.filePath("nao/existe/x.pdf")));
}
