#pragma once
// TF_Global_Form5: the frame of the list windows, a white tool bar along the top and
// nothing else. BuildToolBarFrame makes the same frame for the report windows.
#include "ui/Forms.h"

class QFrame;
class QToolBar;

// The white tool-bar frame: Panel_ToolBar (37 pixels, along the top) holding a 5-pixel
// strip, ToolBar1 (30 pixels; buttons 26 high) and a line along its bottom edge.
struct ToolBarFrame {
    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;
};
ToolBarFrame BuildToolBarFrame(QWidget* form);

class TF_Global_Form5 : public TForm {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;
};
