#pragma once
// Writes a run's pages to a PDF file, without any dialog (the batch tool, tests). The file
// has the layout's true paper size and embeds its fonts.
#include <QPageRanges>
#include <QString>

namespace plat::report {

class ReportRun;

class PdfDevice {
public:
    // All pages, or those in ranges (1-based). The file is replaced only once the new one is
    // complete; raises plat::Exception when it cannot be written, and the old file stays.
    static void write(ReportRun& run, const QString& fileName,
                      const QPageRanges& ranges = QPageRanges());
};

} // namespace plat::report
