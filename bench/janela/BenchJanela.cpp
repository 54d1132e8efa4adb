// What a user of the report window waits for, end to end: the host program's session, the
// plug-in loaded and handed the connection as the host does, the report window opened
// through the export, "Analítico" and the whole year chosen, Visualiza clicked. Measured:
// click to first page shown, click to the last page counted, and the process's peak memory.
// Offscreen; the database is the one the installation's settings name.
#include "host/app/HostSession.h"
#include "host/app/PluginLoader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QWidget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// Chooses the item of a radio group by its caption.
void escolher(QWidget* janela, const QString& grupo, const QString& item) {
    QWidget* g = janela->findChild<QWidget*>(grupo);
    for (QRadioButton* b : g ? g->findChildren<QRadioButton*>() : QList<QRadioButton*>())
        if (b->text() == item)
            b->click();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const bool credito = argc > 1 && QByteArray(argv[1]) == "credito";
    HostSession session;
    session.writeHandOver(1);
    PluginLoader plugin(PluginLoader::defaultPath());
    plugin.dbSync(session.handle());
    plugin.openReport(false);
    QWidget* janela = topLevel(QStringLiteral("F_REstornoConsumoProprio"));
    if (!janela) {
        std::fprintf(stderr, "the report window did not open\n");
        return 1;
    }
    escolher(janela, QStringLiteral("RdG_Opcoes"), QStringLiteral("Analítico"));
    if (credito)
        escolher(janela, QStringLiteral("RdG_Tipo"),
                 QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas"));

    QElapsedTimer relogio;
    double primeira = -1, contadas = -1;
    QString status;
    // The preview is modal: it is watched from the event loop the click runs.
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        auto* rotulo = preview ? preview->findChild<QLabel*>(QStringLiteral("L_Status")) : nullptr;
        if (!rotulo)
            return;
        status = rotulo->text();
        if (primeira < 0 && status.startsWith(QStringLiteral("Página 1")))
            primeira = relogio.nsecsElapsed() / 1e9;
        if (primeira >= 0 && status.contains(QStringLiteral(" de "))) {
            contadas = relogio.nsecsElapsed() / 1e9;
            preview->close();
        }
    });
    vigia.start();
    relogio.start();
    janela->findChild<QAbstractButton*>(QStringLiteral("B_Visualiza"))->click();
    vigia.stop();
    std::printf("first_page_s=%.2f\nall_pages_counted_s=%.2f\nstatus=%s\nmaxrss_mb=%.0f\n",
                primeira, contadas, qPrintable(status), maxRssKb() / 1024.0);
    plugin.libExit();
    return primeira < 0 ? 1 : 0;
}
