/*
 * Sets up a printer from a report's layout, asks the user through the print dialog and paints the
 * chosen pages. Both dialog entries follow the same order: set up, ask, print. A printer set to a
 * named PDF file is handed to PdfDevice, and others are painted here in points scaled to their
 * resolution.
 */
#include "platform/report/PrinterDevice.h"

#include "platform/app/Exceptions.h"
#include "platform/report/PageSelection.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"

#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <algorithm>

namespace plat::report {

namespace {

// The dialog first: a cancelled print runs nothing.
bool ask(QPrinter& printer, const Report& report, QWidget* parent, int pageCount) {
    QPrintDialog dialog(&printer, parent);
    // Closing the dialog when it is the last window must not end the application.
    dialog.setAttribute(Qt::WA_QuitOnClose, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, report.allowPrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // A count of 0 means the pages are not known yet, so the range is left wide, up to 9999.
    dialog.setMinMax(1, pageCount > 0 ? pageCount : 9999);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

QString PrinterDevice::defaultOutputFile(const Report& report) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(report.defaultFileName);
}

void PrinterDevice::setUp(QPrinter& printer, const Report& report) {
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    // With neither a default printer nor leave to print to a file, the printer's output is left as
    // it was.
    if (!system.isNull()) {
        printer.setPrinterName(system.printerName());
    } else if (report.allowPrintToFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(defaultOutputFile(report));
    }
    printer.setDocName(report.documentName);
    printer.setDuplex(QPrinter::DuplexNone);
    // Full page puts the origin at the paper's corner, from which the layout measures its own
    // margins.
    printer.setFullPage(true);
    printer.setPageLayout(report.page.pageLayout());
}

void PrinterDevice::print(ReportRun& run, QPrinter& printer) {
    const QPageRanges ranges = printer.pageRanges();
    // Printing to a file goes through the file device, which replaces the file only once
    // the new one is complete.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        PdfDevice::write(run, printer.outputFileName(), ranges);
        return;
    }
    std::vector<int> pages = selectedPages(run.pageCount(), ranges);
    // Reversed after the selection, so pages 2 to 4 come out as 4, 3, 2.
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    // The dialog may have changed the paper; the layout's own stands.
    printer.setFullPage(true);
    printer.setPageLayout(run.report().page.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    // Taken per axis, since a printer may have different resolutions across and down; 600 dpi
    // gives about 8.33 dots to a point.
    const double sx = printer.logicalDpiX() / 72.0;
    const double sy = printer.logicalDpiY() / 72.0;
    for (size_t k = 0; k < pages.size(); ++k) {
        // The first page is open once the painter has begun, so a new one is asked for only
        // between pages.
        if (k > 0 && !printer.newPage())
            throw Exception(QStringLiteral("A impressora recusou uma nova página."));
        painter.save();
        painter.scale(sx, sy);
        run.paintPage(pages[k], painter);
        painter.restore();
    }
    painter.end();
}

bool PrinterDevice::printWithDialog(Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, report);
    if (!ask(printer, report, parent, 0))
        return false;
    // The report runs only after the dialog is accepted, which is why the dialog was given no page
    // count.
    print(report.run(), printer);
    return true;
}

bool PrinterDevice::printWithDialog(ReportRun& run, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, run.report());
    // The run exists already, so its count bounds the page range in the dialog.
    if (!ask(printer, run.report(), parent, run.pageCount()))
        return false;
    print(run, printer);
    return true;
}

} // namespace plat::report
