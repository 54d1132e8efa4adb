#pragma once
// TF_Single_Form5: the base of simple list windows. "&Sair" in the tool bar, Esc closes,
// and Enter moves to the next field except where a control needs it (a grid, a
// multi-line edit).
#include "ui/C_Global_Form5.h"

class QAction;
class QMenu;

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);
    ~TF_Single_Form5() override;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& Key) override;
    // Runs from this class's destructor, where a derived window's override no longer runs:
    // derived windows release their own things in their destructor.
    virtual void FormDestroy(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

    TSpeedButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;
};
