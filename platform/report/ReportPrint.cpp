// Report::print, which reaches the printer through its dialog: it lives in the window part of
// the engine, so the engine itself (the batch tool's) links no widgets.
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"

#include <QScopeGuard>

namespace plat::report {

void Report::print() {
    switch (deviceType) {
    case Device::Screen:
        printToDevices();
        break;
    case Device::Printer: {
        const auto end = qScopeGuard([this] { endRun(); });
        PrinterDevice::printWithDialog(*this);
        break;
    }
    case Device::PdfFile:
        if (outputFileName.isEmpty())
            throw Exception(QStringLiteral("O relatório %1 não tem nome de arquivo.").arg(m_name));
        printToPdf(outputFileName);
        break;
    }
}

} // namespace plat::report
