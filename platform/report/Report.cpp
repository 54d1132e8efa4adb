/*
 * Keeps a report's groups, element index and at most one current run, and starts its output. run()
 * replaces the current run and endRun() drops it and finishes the pipeline. printToPdf() does both
 * itself, while printToDevices() hands over to the viewer set by attachViewer().
 */
#include "platform/report/Report.h"

#include "platform/report/PdfDevice.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ScreenDevice.h"

#include <QScopeGuard>

namespace plat::report {

Report::Report(const QString& name)
    : m_name(name), m_pageHeader(Band::Kind::PageHeader, this), m_detail(Band::Kind::Detail, this),
      m_summary(Band::Kind::Summary, this), m_pageFooter(Band::Kind::PageFooter, this) {}

Report::~Report() {
    if (m_viewer)
        m_viewer->setReport(nullptr);
    endRun();
}

Group* Report::addGroup(const QString& name, const QString& breakField) {
    m_groups.push_back(std::make_unique<Group>(this, name, breakField));
    return m_groups.back().get();
}

Group* Report::group(const QString& name) const {
    for (const auto& g : m_groups)
        if (g->name().compare(name, Qt::CaseInsensitive) == 0)
            return g.get();
    return nullptr;
}

// Names are stored in lower case, so "Total" and "TOTAL" find the same element.
Element* Report::findElement(const QString& name) const {
    return m_elementsByName.value(name.toLower(), nullptr);
}

std::vector<Element*> Report::allElements() const {
    return m_elementOrder;
}

// An unnamed element skips the index and is reachable only through allElements(). A duplicate name
// throws before either container changes.
void Report::registerElement(Element* element) {
    const QString key = element->name().toLower();
    if (!key.isEmpty()) {
        if (m_elementsByName.contains(key))
            throw Exception(QStringLiteral("Já existe um elemento \"%1\" no relatório %2.")
                                .arg(element->name(), m_name));
        m_elementsByName.insert(key, element);
    }
    m_elementOrder.push_back(element);
}

void Report::attachViewer(ScreenDevice* viewer) {
    m_viewer = viewer;
}

QDateTime Report::printDateTimeForRun() const {
    return m_printDateTime ? *m_printDateTime : QDateTime::currentDateTime();
}

// The run goes first because it holds references to the pipeline and its rows.
void Report::endRun() {
    m_run.reset();
    m_pipeline.finish();
}

ReportRun& Report::run() {
    // The old run goes first: it may hold the elements in a state of its own.
    m_run.reset();
    // Assigning alone would construct the new run before destroying the old one. If construction
    // throws, currentRun() stays null.
    m_run = std::make_unique<ReportRun>(*this);
    return *m_run;
}

void Report::printToDevices() {
    if (!m_viewer)
        throw Exception(
            QStringLiteral("O relatório %1 não está ligado a um visualizador.").arg(m_name));
    m_viewer->generate();
}

void Report::printToPdf(const QString& fileName, const QPageRanges& ranges) {
    // The guard ends the run even when laying out or writing throws.
    const auto end = qScopeGuard([this] { endRun(); });
    PdfDevice::write(run(), fileName, ranges);
}

} // namespace plat::report
