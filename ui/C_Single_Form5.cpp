/*
 * Wires the way out of a list window and its Enter key. The Esc menu item clicks the tool-bar
 * button, the button's OnClick calls B_SairClick, and that closes the window, so overriding
 * B_SairClick changes both routes. Typed characters reach FormKeyPress before the focused control
 * because the constructor turns the key preview on.
 */
#include "ui/C_Single_Form5.h"

#include "platform/app/Application.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setBorderIcons(true, false);
    setBorderStyle(BorderStyle::Sizeable);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setKeyPreview(true);

    B_Sair = AddSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                            QStringLiteral("Fechar a tela"), 65);
    B_Sair->OnClick = Handler(this, &TF_Single_Form5::B_SairClick);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(Qt::Key_Escape);
    connect(Sair1, &QAction::triggered, this,
            [this] { plat::Application::instance().guard(this, [this] { Sair1Click(Sair1); }); });
    setPopupMenu(PopupMenu3);
}

TF_Single_Form5::~TF_Single_Form5() {
    plat::Application::instance().guard(this, [this] { FormDestroy(this); });
}

void TF_Single_Form5::FormCreate(QObject*) {
    plat::Application::processMessages();
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    B_Sair->click();
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key) {
    if (Key != QChar(13))
        return;
    QWidget* control = ActiveControl();
    if (QTableView* grid = ToolkitGrid(control)) {
        // Key is left at 13, so the grid still receives the Enter after the column has moved.
        MoveToNextColumn(grid);
        return;
    }
    // a multi-line edit or a grid view takes the Enter itself
    if (IsMultiLineEdit(control) || IsGridView(control))
        return;
    // Clearing Key swallows the Enter; otherwise the field being left would receive it as well.
    Key = QChar();
    SelectNext();
}
