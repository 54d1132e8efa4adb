/*
 * Provides a report window with preview, print and exit buttons and a matching popup menu. The
 * menu handlers click the buttons, so both routes share one path. FormCreate puts a wrapper around
 * the handlers found on the preview and print buttons, and Executa uses the shared flag
 * BotaoClicado to keep a second run from starting while one is under way. The handlers to be
 * wrapped must therefore be in place before FormCreate runs.
 */
#include "ui/C_Print_Form.h"

#include "platform/app/Application.h"
#include "session/U_FuncoesServidor.h"
#include "ui/C_Global_Form5.h"

#include <QAction>
#include <QMenu>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QTableView>

TF_Print_Form::TF_Print_Form(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_Print_Form"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setBorderIcons(false, false);
    setBorderStyle(BorderStyle::Single);
    setClientSize(467, 199);
    setKeyPreview(true);

    const ToolBarFrame f = BuildToolBarFrame(this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;

    B_Visualiza =
        AddSpeedButton(ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                       QStringLiteral("Exibe o relatório no vídeo"), 80);
    B_Imprime = AddSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprime o relatório"), 80);
    ToolButton7 = AddToolDivider(ToolBar1, QStringLiteral("ToolButton7"));
    B_Sair = AddSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                            QStringLiteral("Fecha a tela"), 80);
    // The first two are starting values: FormCreate stores what it finds in OnClick and puts its
    // wrappers there instead.
    B_Visualiza->OnClick = Handler(this, &TF_Print_Form::B_VisualizaClick);
    B_Imprime->OnClick = Handler(this, &TF_Print_Form::B_ImprimeClick);
    B_Sair->OnClick = Handler(this, &TF_Print_Form::B_SairClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, const QString& caption, const QKeySequence& key,
                             void (TF_Print_Form::*handler)(QObject*)) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // The action and the member pointer are captured by value, because the lambda outlives
        // this call of item.
        connect(a, &QAction::triggered, this, [this, a, handler] {
            plat::Application::instance().guard(this, [&] { (this->*handler)(a); });
        });
        return a;
    };
    Visualiza1 = item("Visualiza1", QStringLiteral("&Visualiza"),
                      QKeySequence(Qt::CTRL | Qt::Key_L), &TF_Print_Form::Visualiza1Click);
    Imprime1 = item("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                    &TF_Print_Form::Imprime1Click);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Sair1 = item("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                 &TF_Print_Form::Sair1Click);
    setPopupMenu(PopupMenu1);
}

TF_Print_Form::~TF_Print_Form() = default;

// Meant to run once per form: a second run would store the wrappers as the handlers, and Executa
// would then meet its own flag and abort.
void TF_Print_Form::FormCreate(QObject*) {
    plat::Application::processMessages();
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = [this](QObject* sender) { ExecutaVisualiza(sender); };
    B_Imprime->OnClick = [this](QObject* sender) { ExecutaImprime(sender); };
    BotaoClicado = false;
}

void TF_Print_Form::ExecutaVisualiza(QObject* Sender) {
    Executa(EventoVisualizaFilho, Sender);
}

void TF_Print_Form::ExecutaImprime(QObject* Sender) {
    Executa(EventoImprimeFilho, Sender);
}

// A second press while the run lets messages through is ignored without a word.
void TF_Print_Form::Executa(const TNotifyEvent& handler, QObject* Sender) {
    setActiveControl(nullptr); // the field being edited takes its value first
    // Comes before the guard below is made, so a refused press can't clear the flag of the run
    // still in progress.
    if (BotaoClicado)
        plat::Abort();
    BotaoClicado = true;
    // Frees the buttons again however the handler ends, also when it throws.
    const auto reset = qScopeGuard([this] { BotaoClicado = false; });
    if (handler)
        handler(Sender);
}

// Both buttons depend on the same "print" permission, looked up under the object name, so a form
// with its own permission must have its name set before it is shown.
void TF_Print_Form::FormShow(QObject*) {
    const QString janela = objectName();
    B_Imprime->setEnabled(TemPermissao(QStringLiteral("print"), janela));
    B_Visualiza->setEnabled(TemPermissao(QStringLiteral("print"), janela));
}

// Makes Enter move on. In a grid it goes to the next column and Key is left as it is; elsewhere
// Key is cleared, so the control doesn't handle it too, and the focus goes to the next control.
void TF_Print_Form::FormKeyPress(QObject*, QChar& Key) {
    if (Key != QChar(13))
        return;
    if (QTableView* grid = ToolkitGrid(ActiveControl())) {
        MoveToNextColumn(grid);
        return;
    }
    Key = QChar();
    SelectNext();
}

void TF_Print_Form::B_SairClick(QObject*) {
    close();
}

// Created on first use and then kept, with the form as parent and owner. Later calls return the
// same dialog, bound to the same printer.
QPrintDialog* TF_Print_Form::PrintDialog1() {
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(Printer(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

// The result of exec is not needed, since an accepted dialog stores its choices in the printer it
// was given.
void TF_Print_Form::B_ConfiguraClick(QObject*) {
    PrintDialog1()->exec();
}

// Empty, so a press that reaches it passes through Executa without effect. The same holds for
// B_ImprimeClick.
void TF_Print_Form::B_VisualizaClick(QObject*) {}

void TF_Print_Form::B_ImprimeClick(QObject*) {}

// Clicks the button instead of calling the handler, so the shortcut also goes through the wrapper
// and its flag.
void TF_Print_Form::Visualiza1Click(QObject*) {
    B_Visualiza->click();
}

void TF_Print_Form::Imprime1Click(QObject*) {
    B_Imprime->click();
}

void TF_Print_Form::Sair1Click(QObject*) {
    B_Sair->click();
}
