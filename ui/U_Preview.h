#pragma once
// TF_Preview: the window in which a report is looked at before, or instead of, printing it.
// The caller makes one for a preview, calls Execute with the report and releases it.
#include "ui/Forms.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QToolBar;
class TNumEdit;

namespace plat::report {
class Report;
class Viewer;
} // namespace plat::report

class TF_Preview : public TForm {
    Q_OBJECT

public:
    explicit TF_Preview(QWidget* owner = nullptr);
    ~TF_Preview() override;

    // Attaches Report to the viewer and shows the window modally; returns when it closes.
    void Execute(plat::report::Report* Report);

    // The report has been generated into the viewer during the current showing.
    bool Executed = false;

    // Asks where to save the spreadsheet, proposing a file; empty when the user gives up.
    // A save dialog by default (tests replace it).
    std::function<QString(QWidget* parent, const QString& proposed)> askSpreadsheetFile;

    plat::report::Viewer* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;
    QToolBar* ToolBar1;
    TSpeedButton* B_Sair;
    TSpeedButton* B_Imprime;
    TSpeedButton* B_Planilha;
    QWidget* ToolButton7;
    QFrame* Panel4;
    QFrame* Panel2;
    QLabel* Label2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    TNumEdit* NumEdit1;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* N3;
    QAction* Sair1;

    // Handlers; a derived window may override them.
    void FormShow(QObject* Sender) override;
    virtual void NumEdit1Enter(QObject* Sender);
    virtual void NumEdit1Exit(QObject* Sender);
    virtual void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    virtual void ppViewer1PageChange(QObject* Sender);
    virtual void ppViewer1StatusChange(QObject* Sender);
    virtual void SpeedButton3Click(QObject* Sender);
    virtual void SpeedButton4Click(QObject* Sender);
    virtual void SpeedButton5Click(QObject* Sender);
    virtual void SpeedButton6Click(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    // Writes the rows of the report on screen to a spreadsheet file the user names.
    virtual void B_PlanilhaClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    virtual void Irparapgina1Click(QObject* Sender);
    virtual void Zoom1Click(QObject* Sender);
    virtual void AdrockComboBox1Change(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
};

// The preview window of the preview in progress (its caller stores it here).
extern TF_Preview* F_Preview;
