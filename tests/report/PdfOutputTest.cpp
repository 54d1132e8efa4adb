// Real PDF files read back with poppler's tools.
#include "TestLayout.h"

#include "platform/report/OutputFile.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/ReportRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace plat::report;

namespace {

// Runs a program to its end and returns its standard output. The checks are EXPECTs, so a program
// that cannot start, runs past 60 seconds or exits with an error marks the test failed, yet the
// caller still goes on with whatever text came out.
QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages count from 1, and 0 means the whole document. Giving the same number to -f and -l cuts the
// text to that one page. The callers' patterns need -layout, which keeps the columns of a printed
// row on one text line.
QString pdfText(const QString& file, int firstPage = 0) {
    QStringList args{"-layout"};
    if (firstPage > 0)
        args << "-f" << QString::number(firstPage) << "-l" << QString::number(firstPage);
    // The "-" sends the text to standard output, where tool() picks it up, instead of to a file
    // beside the PDF.
    return tool("pdftotext", args << file << "-");
}

QString sumOf(const std::vector<TestRow>& rows) {
    std::vector<const TestRow*> all;
    for (const TestRow& r : rows)
        all.push_back(&r);
    return centsSum(all);
}

// A file that cannot be opened reads as empty, so a report that vanished differs from the
// non-empty bytes it is compared with.
QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// While it lives, this process may not write a file past `bytes`, as a full disk would
// stop it: such writes fail (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        // Only the soft limit goes down. The hard limit stays as it was, since a process without
        // privileges could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        // The signal is ignored before the limit is set, and the destructor goes the other way
        // round, so at no moment can an oversized write meet the signal's default action, which
        // ends the process.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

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
    // QFile::copy does not overwrite, so a sample from an earlier run has to go first.
    QFile::remove(sample);
    QFile::copy(file, sample);

    const QString info = tool("pdfinfo", {file});
    // The newline in the pattern ends the number: with 3 pages expected, "Pages: 30" does not
    // match.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    // A4 is 210 x 297 mm, which at 72 points an inch gives 595.3 x 841.9, here in whole points.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    const QString fonts = tool("pdffonts", {file});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    // The first two lines of pdffonts are the column titles and the dashes under them. The row
    // pattern is anchored at the line's end because font names and types may hold spaces, which
    // makes counting columns from the left unreliable.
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
    // The sum of a single row gives its amount as printed. Description and amount are escaped, as
    // a dot or parenthesis in them would otherwise act as pattern syntax.
    EXPECT_TRUE(first.contains(
        QRegularExpression(QStringLiteral("%1\\s+%2\\s+%3\\s+%4\\s*\\n")
                               .arg(r.documento, r.produto, QRegularExpression::escape(r.descricao),
                                    QRegularExpression::escape(centsSum({&r}))))))
        << first.toStdString();
    // Page 1 already carries the total, so the page count must be known before the first page is
    // drawn.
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
    // Landscape puts Letter's 11 inches across: 279.4 mm, less 20 mm that is not printable. The
    // same sides in points are 11 x 72 = 792 and 8.5 x 72 = 612, as checked below.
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
    // Page 3 is asked for below, so a shorter report could not show the gap between the ranges.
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
    // The second page of the file is page 3 of the report: pages keep their number and total from
    // the full run, whatever range is printed.
    EXPECT_TRUE(pdfText(file, 2).contains(QStringLiteral("Página 3 de %1").arg(pages)));

    const QString second = dir.filePath("faixa2.pdf");
    QPageRanges tail;
    tail.addRange(pages, pages);
    report->printToPdf(second, tail);
    EXPECT_TRUE(pdfText(second).contains(QStringLiteral("Página %1 de %1").arg(pages)));

    // A range wholly past the last page leaves nothing to print, which raises an error.
    QPageRanges none;
    none.addRange(pages + 1, pages + 3);
    EXPECT_THROW(report->printToPdf(dir.filePath("vazio.pdf"), none), plat::Exception);
    EXPECT_THROW(report->printToPdf(dir.filePath("nao/existe/x.pdf")), plat::Exception);
    EXPECT_FALSE(QFile::exists(dir.filePath("nao/existe/x.pdf")));
}

// A write that fails half-way (a full disk) raises an error that names the file, and the
// file that was there before stays whole, whether the file device writes it or the print
// dialog's "print to file"; nothing else is left in the folder.
TEST(PdfOutput, AFailedWriteRaisesAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("relatorio.pdf");
    auto report = makeTestReport(testRows());
    report->printToPdf(file);
    const QByteArray old = contents(file);
    // The limit below is half this size, so the report must be big enough for the writing to break
    // off midway: 20000 bytes, for instance, would stop at 10000.
    ASSERT_GT(old.size(), 8192);

    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"file device", [&] { report->printToPdf(file); }},
        {"printer to a file",
         [&] {
             QPrinter printer(QPrinter::HighResolution);
             PrinterDevice::setUp(printer, *report);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(file);
             // PrinterDevice::print is expected to throw here, and the guard ends the run during
             // unwinding too. Being declared after the printer, it acts before the printer is
             // destroyed.
             const auto end = qScopeGuard([&] { report->endRun(); });
             PrinterDevice::print(report->run(), printer);
         }},
    };
    for (const auto& [way, write] : ways) {
        QString message;
        {
            // The limit holds for the whole process, so this block ends it before the checks. If
            // nothing is thrown, the message stays empty and the first check fails.
            FileSizeLimit full(old.size() / 2);
            try {
                write();
            } catch (const plat::Exception& e) {
                message = e.message();
            }
        }
        EXPECT_TRUE(
            message.contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(file)))
            << way << ": " << message.toStdString();
        EXPECT_EQ(contents(file), old) << way;
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would
        // show.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("relatorio.pdf")})
            << way;
    }
    // With room again the new report takes the old file's place.
    report->printToPdf(file);
    EXPECT_TRUE(tool("pdfinfo", {file}).contains(QStringLiteral("Pages:")));
}

// A run killed outright leaves its hidden folder, which no live run holds: the next run of the
// same target clears it away, and leaves alone a live run's folder and other targets' ones.
TEST(OutputFolder, AKilledRunsHiddenFolderGoesALiveRunsStays) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("2026-03"));
    const QString abandoned = dir.filePath(QStringLiteral(".2026-03.parcial-Kx91zQ"));
    const QString otherTarget = dir.filePath(QStringLiteral(".2026-04.parcial-Ab12cd"));
    // The subfolder with a file in it means that clearing away must remove a whole tree, not just
    // an empty folder.
    ASSERT_TRUE(QDir().mkpath(abandoned + QStringLiteral("/grupo")));
    ASSERT_TRUE(QDir().mkpath(otherTarget));
    {
        QFile f(abandoned + QStringLiteral("/grupo/meio.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 cut");
    }

    plat::report::OutputFolder live(target);
    live.createOrRaise();
    // The first folder object is still alive here, so two runs share one target: each must get a
    // folder of its own, and the second must not take the first for abandoned.
    plat::report::OutputFolder next(target);
    next.createOrRaise();

    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_TRUE(QFileInfo(live.path()).isDir());
    EXPECT_TRUE(QFileInfo(next.path()).isDir());
    EXPECT_NE(live.path(), next.path());
    EXPECT_TRUE(QFileInfo(otherTarget).isDir());
}
