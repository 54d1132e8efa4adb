/*
 * Writes the selected pages of a run to a PDF through an output file that is committed last. Each
 * page is painted in points under a scale to the writer's resolution, and the file is checked for
 * errors after each one. An exception on the way skips the commit.
 */
#include "platform/report/PdfDevice.h"

#include "platform/app/Exceptions.h"
#include "platform/report/OutputFile.h"
#include "platform/report/PageSelection.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>

namespace plat::report {

void PdfDevice::write(ReportRun& run, const QString& fileName, const QPageRanges& ranges) {
    // Chosen before the file is opened, so a range without pages raises before any output is
    // begun.
    const std::vector<int> pages = selectedPages(run.pageCount(), ranges);

    // Not committed (an error, a killed run), the new file never takes the target's place.
    OutputFile file(fileName);
    file.openOrRaise();
    const Report& report = run.report();
    {
        // The inner scope ends the writer before the commit, so nothing is still writing to the
        // file by then.
        QPdfWriter writer(&file);
        writer.setPageLayout(report.page.pageLayout());
        writer.setTitle(report.documentName);
        writer.setCreator(QCoreApplication::applicationName());
        QPainter painter;
        if (!painter.begin(&writer)) {
            // The file's own error is raised if it has one; the general message covers the rest.
            file.raiseIfFailed();
            throw Exception(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
        }
        const double scale = writer.resolution() / 72.0;
        for (size_t k = 0; k < pages.size(); ++k) {
            // The writer starts with its first page already open.
            if (k > 0)
                writer.newPage();
            painter.save();
            painter.scale(scale, scale);
            run.paintPage(pages[k], painter);
            painter.restore();
            // The writer does not look at what its writes return: stop at the first failure.
            file.raiseIfFailed();
            if (report.onPageWritten)
                report.onPageWritten(int(k) + 1, int(pages.size()));
        }
        if (!painter.end()) {
            file.raiseIfFailed();
            throw Exception(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
        }
    }
    file.commitOrRaise();
}

} // namespace plat::report
