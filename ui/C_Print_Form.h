#pragma once
// TF_Print_Form: the base of report windows. "&Visualiza", "&Imprime" and "&Sair" in the
// tool bar, a guard that ignores a second press while a run is under way, both buttons
// enabled only with the "print" right, Enter moves to the next field.
#include "ui/Forms.h"

class QAction;
class QFrame;
class QMenu;
class QPrintDialog;
class QToolBar;

class TF_Print_Form : public TForm {
    Q_OBJECT

public:
    explicit TF_Print_Form(QWidget* owner = nullptr);
    ~TF_Print_Form() override;

    // FormCreate saves the handlers bound to B_Visualiza and B_Imprime (a derived window
    // binds its own in its constructor) and puts the guarded click in front of them.
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& Key) override;
    virtual void B_SairClick(QObject* Sender);
    virtual void B_ConfiguraClick(QObject* Sender);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    // The context menu's items click their buttons.
    virtual void Visualiza1Click(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    TSpeedButton* B_Visualiza;
    TSpeedButton* B_Imprime;
    QWidget* ToolButton7;
    TSpeedButton* B_Sair;
    QMenu* PopupMenu1;
    QAction* Visualiza1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Sair1;
    // The print set-up dialog (page ranges on) over the current printer; made on first use.
    QPrintDialog* PrintDialog1();

private:
    void ExecutaVisualiza(QObject* Sender);
    void ExecutaImprime(QObject* Sender);
    void Executa(const TNotifyEvent& handler, QObject* Sender);

    bool BotaoClicado = false;
    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;
    QPrintDialog* m_printDialog = nullptr;
};
