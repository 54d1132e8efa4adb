#pragma once
// What the search dialogs share: the modal run with a modal result, context menus whose
// shortcuts are looked up from the focused control out to the window, the white tool bar
// with "&OK" and "&Cancela", the query on "Data_Base" and its grid, and the guard every
// handler Qt calls runs inside.
#include "platform/app/Application.h"
#include "platform/db/Query.h"
#include "platform/dbwidgets/DBGrid.h"

#include <QDialog>
#include <QHash>
#include <QToolButton>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QEventLoop;
class QVBoxLayout;

class JanelaPesquisa : public QDialog {
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    explicit JanelaPesquisa(QWidget* parent = nullptr);
    ~JanelaPesquisa() override;

    // Shows the window modally: FormShow runs once it is visible, then the loop runs until
    // a modal result is set (a result set during FormShow does not count).
    int ShowModal();
    int modalResult() const { return m_modalResult; }
    void setModalResult(int result);
    bool emExibicaoModal() const { return m_loop != nullptr; }

    // The context menu of a control; its items' shortcuts work while the focus is in the
    // control or inside it.
    void setPopupMenu(QWidget* control, QMenu* menu);
    QMenu* popupMenu(QWidget* control) const { return m_menus.value(control); }

    int Tag = 0;

    QWidget* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QFrame* Bevel_Panel;
    QToolBar* ToolBar1;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    plat::db::Query* Query;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* N1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;

    virtual void FormShow() {}
    // false keeps the window open; runs whenever the modal showing is about to end.
    virtual bool FormCloseQuery() { return true; }
    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void OK1Click();
    virtual void Cancela1Click();
    virtual void Pesquisar1Click() {}
    virtual void QueryAfterOpen();

protected:
    // The grid of the window (DBGrid1 or cxGrid1).
    plat::dbwidgets::DBGrid* grade() const { return m_grade; }
    // Layout under the tool bar: the search panel, then the grid, then bottom panels.
    QVBoxLayout* corpo() const { return m_corpo; }
    QToolButton* novoBotao(const QString& texto, const QString& dica = {});
    // Runs a handler the way Qt must call it: inside the application object's guard.
    template <class F> void conecta(QAction* action, F&& handler);
    template <class F> void conecta(QToolButton* button, F&& handler);
    template <class F> void protegido(F&& f) { plat::Application::instance().guard(this, f); }

    void abreQuery();
    void fechaQuery();
    // Value of a column of the row under the grid's cursor (null on an empty result).
    QVariant valorDaLinhaAtual(int coluna) const;
    void centraNaTela();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void instalaFiltroDeTeclas();

private:
    bool despachaAtalho(QWidget* alvo, QKeyEvent* event);

    plat::dbwidgets::DBGrid* m_grade;
    QVBoxLayout* m_corpo;
    QHash<QWidget*, QMenu*> m_menus;
    QEventLoop* m_loop = nullptr;
    int m_modalResult = mrNone;
};

template <class F> void JanelaPesquisa::conecta(QAction* action, F&& handler) {
    connect(action, &QAction::triggered, this, [this, handler] { protegido(handler); });
}

template <class F> void JanelaPesquisa::conecta(QToolButton* button, F&& handler) {
    connect(button, &QToolButton::clicked, this, [this, handler] { protegido(handler); });
}
