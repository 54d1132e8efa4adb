/*
 * Builds a white tool bar frame at the top of a form. BuildToolBarFrame creates the widgets as
 * children of the form it is given and returns plain pointers to them; the TF_Global_Form5
 * constructor copies these into its own members and adds a first separator to the bar.
 */
#include "ui/C_Global_Form5.h"

#include <QFrame>
#include <QLayout>
#include <QToolBar>

namespace {
// Without autoFillBackground a child widget would not paint its own Window colour, and the palette
// change would not show.
void paintWhite(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
}
} // namespace

// Qt's parent links own everything made here, so the caller must not delete the pointers, nor use
// them after the form is gone. Widths start from the form's current width, so the form is best
// sized first, as the constructor below does.
ToolBarFrame BuildToolBarFrame(QWidget* form) {
    ToolBarFrame f{};
    f.Panel_ToolBar = new QFrame(form);
    f.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    paintWhite(f.Panel_ToolBar);
    f.Panel_ToolBar->resize(form->width(), 37);
    SetAlign(f.Panel_ToolBar, alTop);

    f.Panel_TopToolBar = new QFrame(f.Panel_ToolBar);
    f.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    paintWhite(f.Panel_TopToolBar);
    f.Panel_TopToolBar->resize(form->width(), 5);
    SetAlign(f.Panel_TopToolBar, alTop);

    f.ToolBar1 = new QToolBar(f.Panel_ToolBar);
    f.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    f.ToolBar1->setMovable(false);
    f.ToolBar1->setFloatable(false);
    // Buttons sit side by side from the left edge, as their positions say.
    f.ToolBar1->setStyleSheet(QStringLiteral(
        "QToolBar { background: white; border: none; padding: 0px; spacing: 0px; }"));
    // The style sheet clears the bar's padding; the layout has margins and spacing of its own,
    // cleared here.
    f.ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    f.ToolBar1->layout()->setSpacing(0);
    f.ToolBar1->resize(form->width(), 30);
    SetAlign(f.ToolBar1, alTop);

    f.Bevel_Panel = new QFrame(f.Panel_ToolBar);
    f.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    f.Bevel_Panel->setFrameShape(QFrame::HLine);
    f.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    f.Bevel_Panel->resize(form->width(), 3);
    SetAlign(f.Bevel_Panel, alBottom);
    return f;
}

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setBorderStyle(BorderStyle::Single);
    setClientSize(398, 210);
    const ToolBarFrame f = BuildToolBarFrame(this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;

    // Added before any button, so it stays at the left edge of those appended later.
    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    paintWhite(Panel_Separator_1);
    Panel_Separator_1->setFixedSize(1, 26);
    ToolBar1->addWidget(Panel_Separator_1);
}

TF_Global_Form5::~TF_Global_Form5() = default;
