// The host program: opens its database session, loads the report plug-in, hands it the
// connection, and offers the report window from its menu.
#include "host/app/HostSession.h"
#include "host/app/PluginLoader.h"
#include "platform/app/Exceptions.h"
#include "platform/app/TraducaoLinhaDeComando.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// Keeps only a reference to the loader, so the loader must outlive the window. The session is read
// just once, for the status bar text, and is not kept.
class HostWindow : public QMainWindow {
public:
    HostWindow(PluginLoader& plugin, const HostSession& session) : m_plugin(plugin) {
        setWindowTitle(QStringLiteral("BREXO — ERP"));
        resize(800, 500);
        QMenu* fiscal = menuBar()->addMenu(QStringLiteral("&Fiscal"));
        QAction* modal = fiscal->addAction(QStringLiteral("&Relatório de Estornos..."));
        modal->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
        connect(modal, &QAction::triggered, this, [this] { open(true); });
        QAction* modeless =
            fiscal->addAction(QStringLiteral("Relatório de Estornos (janela &independente)"));
        connect(modeless, &QAction::triggered, this, [this] { open(false); });
        fiscal->addSeparator();
        QAction* quit = fiscal->addAction(QStringLiteral("&Sair"));
        quit->setShortcut(QKeySequence::Quit);
        connect(quit, &QAction::triggered, this, &QWidget::close);
        auto* info =
            new QLabel(QStringLiteral("Use o menu Fiscal para abrir o Relatório de Estornos."));
        info->setAlignment(Qt::AlignCenter);
        setCentralWidget(info);
        statusBar()->showMessage(QStringLiteral("Usuário: %1   Empresa: %2")
                                     .arg(session.userName())
                                     .arg(session.company()));
    }

private:
    // Both menu actions come here and differ only in the flag. The exception is turned into a
    // message box at this point because Qt does not support exceptions leaving a slot.
    void open(bool modal) {
        try {
            m_plugin.openReport(modal);
        } catch (const plat::Exception& e) {
            QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
        }
    }
    PluginLoader& m_plugin;
};

} // namespace

// Opens the session, loads the plug-in, writes the hand-over and then binds the plug-in to the
// session's handle. With --smoke it reports and ends with 0 or 1; otherwise it shows the window
// and returns the event loop's code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brexo-host"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // Declared ahead of the parser and installed before process(), which may print the help or an
    // error and leave at once.
    TraducaoLinhaDeComando traducao;
    QApplication::installTranslator(&traducao);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Programa hospedeiro do plug-in do Relatório de Estornos."));
    parser.addHelpOption();
    QCommandLineOption smoke(
        QStringLiteral("smoke"),
        QStringLiteral("Carrega o plug-in, entrega a sessão, descarrega e relata o resultado."));
    QCommandLineOption open(
        QStringLiteral("open"),
        QStringLiteral("Abre a janela do relatório ao iniciar (janela independente)."));
    // Without --plugin, value() gives the loader's default path.
    QCommandLineOption plugin(QStringLiteral("plugin"), QStringLiteral("Caminho do libestorno.so."),
                              QStringLiteral("caminho"), PluginLoader::defaultPath());
    parser.addOptions({smoke, open, plugin});
    // Ends the program itself on --help or a wrong option, so neither opens a session.
    parser.process(app);

    try {
        // Declared before the loader, so it is destroyed after it: the plug-in's loader goes while
        // the session still exists.
        HostSession session;
        PluginLoader loader(parser.value(plugin));
        // Must come before dbSync(); the returned list is what the smoke run compares with the
        // plug-in's own parameters.
        const QStringList handedOver = session.writeHandOver(1);
        loader.dbSync(session.handle());
        // Counted after dbSync(). The asterisks are plain characters in LIKE and only the % is a
        // wildcard, so this matches names that begin with *BDE*.
        const int left =
            session
                .scalar(QStringLiteral(
                    "SELECT count(*) FROM brexo.brexo_session WHERE name LIKE '*BDE*%'"))
                .toInt();
        if (parser.isSet(smoke)) {
            // The session layer is one for the process, so the plug-in's database component
            // is found by its alias: its parameter list is what the hand-over gave it.
            const plat::db::Database* library =
                plat::db::Database::findByAlias(QStringLiteral("Data_Base"));
            // If the alias is not found the list stays empty, and a hand-over that had lines then
            // counts as incomplete.
            const QStringList received = library ? library->params() : QStringList();
            qsizetype reached = 0;
            for (const QString& line : handedOver)
                reached += received.contains(line);
            // Stricter than the count, as order and extra lines matter too: A, B handed over and
            // B, A received gives 2 of 2 reached, yet the list differs and the exit code is 1.
            const bool complete = received == handedOver;
            std::printf("Plug-in %s loaded; DBSync bound handle %u (user %s, company %d); "
                        "hand-over: %lld of %lld parameters reached the plug-in%s; "
                        "hand-over rows left: %d; LibExit done.\n",
                        qPrintable(parser.value(plugin)), session.handle(),
                        qPrintable(session.userName()), session.company(),
                        static_cast<long long>(reached), static_cast<long long>(handedOver.size()),
                        complete ? "" : " (the list differs)", left);
            loader.libExit();
            return left == 0 && complete ? 0 : 1;
        }
        int rc;
        {
            // The inner block destroys the window, and the connections that use the loader, before
            // libExit() runs.
            HostWindow window(loader, session);
            window.show();
            // A zero timer fires once exec() is handling events, so the report opens after the
            // main window is shown.
            if (parser.isSet(open))
                QTimer::singleShot(0, &window, [&] { loader.openReport(false); });
            rc = app.exec();
        }
        loader.libExit();
        return rc;
    } catch (const plat::Exception& e) {
        // Has to stand before the std::exception handler, its base class, which would otherwise
        // take these errors and print what() instead of the message text.
        std::fprintf(stderr, "brexo-host: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brexo-host: %s\n", e.what());
        return 1;
    }
}
