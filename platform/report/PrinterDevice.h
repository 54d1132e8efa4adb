#pragma once
// Prints on the system's printer through the print dialog (or to a file, PDF by default,
// when the layout allows it). Page ranges come from QPrinter::pageRanges().
#include <QString>

class QPrinter;
class QWidget;

namespace plat::report {

class Report;
class ReportRun;

class PrinterDevice {
public:
    // Shows the print dialog and prints a new run of the report; false when cancelled.
    static bool printWithDialog(Report& report, QWidget* parent = nullptr);
    // The same for a run already made (the viewer prints what it shows).
    static bool printWithDialog(ReportRun& run, QWidget* parent = nullptr);

    // Paper and orientation of the layout, job name, duplex off, the system's default
    // printer; without a printer, a PDF file in the user's documents folder.
    static void setUp(QPrinter& printer, const Report& report);
    // "<documents>/Report.pdf".
    static QString defaultOutputFile(const Report& report);
    // Prints the run on a printer that is set up (honours its page ranges and page order).
    // A printer set to a PDF file writes it through PdfDevice, in page order.
    static void print(ReportRun& run, QPrinter& printer);
};

} // namespace plat::report
