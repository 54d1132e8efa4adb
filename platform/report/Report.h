#pragma once
// A banded report layout: page set-up, bands in printing order (page header, group
// headers outermost first, detail, group footers innermost first, summary, page footer),
// one data pipeline, and where it prints. The engine raises plat::Exception on failure;
// it never shows a message box.
#include "platform/app/Exceptions.h"
#include "platform/report/Band.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/PageSetup.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QPageRanges>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat::report {

class ReportRun;
class ScreenDevice;

class Report {
public:
    enum class Device { Screen, Printer, PdfFile };

    explicit Report(const QString& name = QString());
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return m_name; }

    PageSetup page;
    Band& pageHeader() { return m_pageHeader; }
    Band& detail() { return m_detail; }
    Band& summary() { return m_summary; }
    Band& pageFooter() { return m_pageFooter; }

    // Groups are added outermost first.
    Group* addGroup(const QString& name, const QString& breakField);
    Group* group(const QString& name) const;
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }

    DataPipeline& pipeline() { return m_pipeline; }

    // Runs once at the start of every run, before the first page.
    std::function<void()> beforePrint;
    // Called after each page written to a file, with the pages written and the pages to
    // write; it may raise to stop the output (the file is then not written).
    std::function<void(int done, int total)> onPageWritten;
    // What the run is for (company, year, ...), as names and values in order; beforePrint
    // fills them, and an export of the rows lists them beside the rows.
    std::vector<std::pair<QString, QVariant>> parameters;

    // Element by name (any case), or nullptr.
    Element* findElement(const QString& name) const;
    // Element by name and kind; raises plat::Exception when there is none.
    template <class T> T* element(const QString& name) const {
        T* e = dynamic_cast<T*>(findElement(name));
        if (!e)
            throw Exception(QStringLiteral("Elemento \"%1\" não encontrado no relatório %2.")
                                .arg(name, m_name));
        return e;
    }
    std::vector<Element*> allElements() const;

    // Where print() sends the report.
    Device deviceType = Device::Screen;
    // The print dialog offers printing to a file (PDF by default).
    bool allowPrintToFile = false;
    // The file of the PdfFile device.
    QString outputFileName;
    // Job name of printouts, and the name the print dialog proposes for a file.
    QString documentName = QStringLiteral("Report");
    QString defaultFileName = QStringLiteral("Report.pdf");
    // Separators of the printed numbers; the workstation's by default.
    QLocale locale;

    // Prints to the device chosen: the attached viewer (Screen), the printer through its
    // dialog (Printer), or outputFileName (PdfFile). Defined in the window part of the engine
    // (estorno_platform_report_widgets, ReportPrint.cpp), which the printer's dialog needs: a
    // program without windows writes its files with printToPdf().
    void print();
    // Lays out the pages and sends them to the attached viewer.
    void printToDevices();
    // Writes a PDF file without any dialog (all pages, or the ranges given).
    void printToPdf(const QString& fileName, const QPageRanges& ranges = QPageRanges());

    // Starts a new run: reads the pipeline's rows, runs beforePrint, and returns the run,
    // which lays out pages on demand.
    ReportRun& run();
    // Ends the current run (its pages are no longer needed): an auto-closing pipeline
    // closes its source. print() and printToPdf() end the runs they make; the viewer ends
    // its run when it lets go of the report.
    void endRun();
    // The last run, or nullptr.
    ReportRun* currentRun() const { return m_run.get(); }
    ScreenDevice* viewer() const { return m_viewer; }

    // Fixes the print date and time of the runs (the batch tool, tests); unset uses the clock.
    void setPrintDateTime(const std::optional<QDateTime>& value) { m_printDateTime = value; }
    QDateTime printDateTimeForRun() const;

    // Used by Band and Viewer.
    void registerElement(Element* element);
    void attachViewer(ScreenDevice* viewer);

private:
    QString m_name;
    QHash<QString, Element*> m_elementsByName;
    std::vector<Element*> m_elementOrder;
    Band m_pageHeader;
    Band m_detail;
    Band m_summary;
    Band m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
    DataPipeline m_pipeline;
    ScreenDevice* m_viewer = nullptr; // detaches itself when it goes
    std::optional<QDateTime> m_printDateTime;
    // Declared last: a run refers to the bands above and goes first.
    std::unique_ptr<ReportRun> m_run;
};

} // namespace plat::report
