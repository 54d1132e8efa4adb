/*
 * Runs a modal search window: a grid over a query, with OK and Cancela in the tool bar and in a
 * context menu. ShowModal shows the window, runs FormShow and then waits in its own event loop
 * until setModalResult stores a result and stops the loop; FormCloseQuery can refuse and send it
 * back to waiting. Key presses pass through an event filter that looks for a matching shortcut in
 * the menus registered with setPopupMenu, from the focused control outward. abreQuery and
 * fechaQuery keep the grid in step with the query.
 */
#include "ui/JanelaPesquisa.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

JanelaPesquisa::JanelaPesquisa(QWidget* parent)
    : QDialog(parent), Query(new plat::db::Query(this, QStringLiteral("Data_Base"))),
      m_grade(new plat::dbwidgets::DBGrid(this)) {
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // White tool bar panel: a 5 px strip, the buttons, a line at the bottom.
    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette branco = Panel_ToolBar->palette();
    branco.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(branco);
    Panel_ToolBar->setFixedHeight(37);
    auto* barra = new QVBoxLayout(Panel_ToolBar);
    barra->setContentsMargins(0, 0, 0, 0);
    barra->setSpacing(0);
    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setFixedHeight(5);
    barra->addWidget(Panel_TopToolBar);
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    barra->addWidget(ToolBar1, 1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    barra->addWidget(Bevel_Panel);
    raiz->addWidget(Panel_ToolBar);

    B_OK = novoBotao(QStringLiteral("&OK"));
    B_OK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    B_Cancela = novoBotao(QStringLiteral("&Cancela"));
    B_Cancela->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ToolBar1->addWidget(B_OK);
    ToolBar1->addWidget(B_Cancela);
    conecta(B_OK, [this] { B_OKClick(); });
    conecta(B_Cancela, [this] { B_CancelaClick(); });

    m_corpo = new QVBoxLayout;
    m_corpo->setContentsMargins(0, 0, 0, 0);
    m_corpo->setSpacing(0);
    m_corpo->addWidget(m_grade, 1);
    raiz->addLayout(m_corpo, 1);

    m_grade->setQuery(Query);
    // abreQuery relies on this callback to fill the grid when the open succeeds.
    Query->onAfterOpen = [this](plat::db::Query*) { QueryAfterOpen(); };

    // Its shortcuts answer once setPopupMenu ties the menu to a control; building it here does not
    // register it.
    PopupMenu1 = new QMenu(this);
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    N1 = PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : PopupMenu1->actions())
        a->setShortcutContext(Qt::WidgetShortcut); // dispatched by despachaAtalho
    conecta(Pesquisar1, [this] { Pesquisar1Click(); });
    conecta(OK1, [this] { OK1Click(); });
    conecta(Cancela1, [this] { Cancela1Click(); });
    PopupMenu2 = new QMenu(this);
}

JanelaPesquisa::~JanelaPesquisa() {
    // Query is still alive here and the callback captures this, so it is cut before the window's
    // parts go.
    Query->onAfterOpen = nullptr;
}

QToolButton* JanelaPesquisa::novoBotao(const QString& texto, const QString& dica) {
    auto* b = new QToolButton(this);
    b->setText(texto);
    b->setToolTip(dica);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

int JanelaPesquisa::ShowModal() {
    // Done at each showing so that controls added since construction are covered too; installing
    // the same filter again does not double it.
    instalaFiltroDeTeclas();
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // let the window become active first, so the focus FormShow gives is the one it keeps
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Hides the window on every way out, including an exception from FormShow that is not EAbort.
    struct Esconde {
        JanelaPesquisa* janela;
        ~Esconde() { janela->hide(); }
    } esconde{this};
    try {
        FormShow();
    } catch (const plat::EAbort&) {
        // a silent end of the showing steps; the window stays open
    }
    // Drops a result set while FormShow ran; just those set from here on end the wait.
    m_modalResult = mrNone;
    QEventLoop loop;
    m_loop = &loop;
    // Each round waits for a result, then asks FormCloseQuery. A refusal clears the result and
    // waits again in the same loop object; consent leaves m_modalResult as the return value.
    for (;;) {
        if (m_modalResult == mrNone)
            loop.exec(QEventLoop::DialogExec);
        bool fecha = true;
        protegido([&] { fecha = FormCloseQuery(); });
        if (fecha)
            break;
        m_modalResult = mrNone;
    }
    m_loop = nullptr;
    return m_modalResult;
}

void JanelaPesquisa::setModalResult(int result) {
    m_modalResult = result;
    // Outside the modal wait m_loop is null and the result is merely stored; mrNone does not stop
    // the loop.
    if (result != mrNone && m_loop)
        m_loop->exit();
}

void JanelaPesquisa::closeEvent(QCloseEvent* event) {
    // The close box ends the modal showing like Cancel; the loop hides the window.
    if (m_loop) {
        event->ignore();
        setModalResult(mrCancel);
        return;
    }
    event->accept();
}

void JanelaPesquisa::keyPressEvent(QKeyEvent* event) {
    // Esc and Enter act only through the context menus, never as the dialog's defaults.
    QWidget::keyPressEvent(event);
}

void JanelaPesquisa::setPopupMenu(QWidget* control, QMenu* menu) {
    m_menus.insert(control, menu);
    for (QAction* a : menu->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    QWidget* alvo = control;
    // The menu is registered under the grid, but right clicks arrive at its inner view, so the
    // view is the one that asks for the menu.
    if (auto* grade = dynamic_cast<plat::dbwidgets::DBGrid*>(control))
        alvo = grade->view();
    alvo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(alvo, &QWidget::customContextMenuRequested, this,
            [this, alvo, menu](const QPoint& p) { menu->exec(alvo->mapToGlobal(p)); });
}

void JanelaPesquisa::instalaFiltroDeTeclas() {
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool JanelaPesquisa::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && despachaAtalho(w, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool JanelaPesquisa::despachaAtalho(QWidget* alvo, QKeyEvent* event) {
    int tecla = event->key();
    // Numpad Enter arrives as Key_Enter with the keypad modifier; both are normalised, so it
    // matches a Key_Return shortcut such as OK1's.
    if (tecla == Qt::Key_Enter)
        tecla = Qt::Key_Return;
    const QKeySequence sequencia(
        QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(tecla)));
    // Keys inside another window (an open drop-down list) are not ours.
    for (QWidget* w = alvo; w; w = w->parentWidget()) {
        if (w->isWindow() && w != this)
            return false;
        if (w == this)
            break;
    }
    // Climbs from the control to the window, so the innermost menu with a match wins. A disabled
    // item does not stop the search: a menu farther out may still take the key.
    for (QWidget* w = alvo; w; w = w->parentWidget()) {
        if (QMenu* menu = m_menus.value(w)) {
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator() && a->shortcut() == sequencia && a->isEnabled()) {
                    a->trigger();
                    return true;
                }
            }
        }
        if (w == this)
            break;
    }
    return false;
}

void JanelaPesquisa::B_OKClick() {
    setModalResult(mrOk);
}

void JanelaPesquisa::B_CancelaClick() {
    setModalResult(mrCancel);
}

void JanelaPesquisa::OK1Click() {
    B_OKClick();
}

void JanelaPesquisa::Cancela1Click() {
    B_CancelaClick();
}

void JanelaPesquisa::QueryAfterOpen() {
    m_grade->reload();
}

// On success QueryAfterOpen reloads the grid; an exception from open still reaches the caller
// after the reload.
void JanelaPesquisa::abreQuery() {
    struct Recarrega {
        plat::dbwidgets::DBGrid* grade;
        plat::db::Query* query;
        ~Recarrega() {
            if (!query->active())
                grade->reload(); // a failed open leaves an empty grid, not stale rows
        }
    } recarrega{m_grade, Query};
    Query->open();
}

void JanelaPesquisa::fechaQuery() {
    Query->close();
    // Closing does not go through QueryAfterOpen, so the grid is reloaded by hand.
    m_grade->reload();
}

// Moves the query to the grid's current row before reading, so the query's position changes
// although the method is const. A closed or empty query gives an invalid QVariant; when the grid
// reports a negative row, the query's present position is read.
QVariant JanelaPesquisa::valorDaLinhaAtual(int coluna) const {
    if (!Query->active() || Query->isEmpty())
        return {};
    const int linha = m_grade->currentRow();
    if (linha >= 0)
        Query->moveTo(linha);
    return Query->field(coluna).value();
}

void JanelaPesquisa::centraNaTela() {
    if (QScreen* tela = screen()) {
        // The whole frame is centred, title bar included, and move() takes the frame's top-left
        // corner.
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}
