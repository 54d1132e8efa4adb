/*
 * Shows a report in a modal preview window with paging, zoom, printing and export to a
 * spreadsheet. Execute hands the report to the viewer and opens the window; the page box then
 * takes the focus, and its first entry after FormShow starts the report's output. Buttons, menu
 * entries and keys typed in the page box all drive the same viewer, whose signals bring the page
 * number and status text back to the controls. The menu's print and exit entries click the toolbar
 * buttons, so each pair shares one handler.
 */
#include "ui/U_Preview.h"

#include "platform/app/Application.h"
#include "platform/app/Exceptions.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/report/XlsxWriter.h"
#include "ui/NumEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

using plat::report::Viewer;

// Cleared by the destructor, but only while it still points to the window being destroyed.
TF_Preview* F_Preview = nullptr;

namespace {

// The zoom list, in its order: caption and what it sets on the viewer.
struct ZoomChoice {
    const char* caption;
    Viewer::ZoomMode mode;
    // Read only for the Percentage mode; the other two modes leave it at 0.
    int percent;
};
// The first entry must stay the page width: FormShow selects index 0, and buildControls starts the
// viewer in that mode. Captions must differ from each other, since AdrockComboBox1Change finds the
// entry by its caption and stops at the first match.
const ZoomChoice ZoomChoices[] = {
    {"Largura da Página", Viewer::ZoomMode::PageWidth, 0},
    {"Página Inteira", Viewer::ZoomMode::WholePage, 0},
    {"Tamanho Normal", Viewer::ZoomMode::Percentage, 100},
    {"10%", Viewer::ZoomMode::Percentage, 10},
    {"25%", Viewer::ZoomMode::Percentage, 25},
    {"50%", Viewer::ZoomMode::Percentage, 50},
    {"75%", Viewer::ZoomMode::Percentage, 75},
    {"100%", Viewer::ZoomMode::Percentage, 100},
    {"150%", Viewer::ZoomMode::Percentage, 150},
};

QColor navy() {
    return QColor(0, 0, 128);
}

// The box sits at the top edge of its parent; only its horizontal place and its size vary.
QFrame* loweredBox(QWidget* parent, const QString& name, int x, int width, int height) {
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setGeometry(x, 0, width, height);
    return box;
}

QLabel* heading(QWidget* parent, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, navy());
    label->setPalette(pal);
    label->move(6, 3);
    return label;
}

// Places a 25 x 25 button below the heading of its box; x is relative to that box.
TSpeedButton* glyphButton(QWidget* parent, const QString& name, const QString& hint,
                          QStyle::StandardPixmap glyph, int x) {
    auto* button = new TSpeedButton(name, QString(), hint, parent);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setGeometry(x, 20, 25, 25);
    return button;
}

TSpeedButton* toolButton(QToolBar* bar, const QString& name, const QString& caption,
                         const QString& hint, QStyle::StandardPixmap glyph) {
    auto* button = new TSpeedButton(name, caption, hint, bar);
    button->setIcon(bar->style()->standardIcon(glyph));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(65, 50);
    // The tool bar lays the button out itself, so a fixed size is set here rather than a position.
    bar->addWidget(button);
    return button;
}

// Returns an empty name when the user cancels, and leaves it empty so that the caller can tell. A
// name without a suffix gets one: "vendas" becomes "vendas.xlsx", while "vendas.2024" already
// counts as having a suffix and stays.
QString askWithSaveDialog(QWidget* parent, const QString& proposed) {
    QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("Gravar planilha"), proposed,
                                                QStringLiteral("Planilha (*.xlsx)"));
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");
    return file;
}

} // namespace

// The question for the file name goes through a member, which starts out as the save dialog above.
TF_Preview::TF_Preview(QWidget* owner) : TForm(owner), askSpreadsheetFile(askWithSaveDialog) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    setFont(f);
    setBorderStyle(BorderStyle::Sizeable);
    setClientSize(979, 692);
    buildControls();
}

TF_Preview::~TF_Preview() {
    // Another preview may have taken over the global pointer; that one must not be cleared.
    if (F_Preview == this)
        F_Preview = nullptr;
}

// Creates the controls first and connects the handlers last, so that setting start values here,
// such as page 1, does not run them.
void TF_Preview::buildControls() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 1px solid palette(mid); }"));
    B_Sair = toolButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                        QStringLiteral("Fechar a janela"), QStyle::SP_DialogCloseButton);
    B_Imprime = toolButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir o relatório"), QStyle::SP_FileIcon);
    B_Planilha = toolButton(ToolBar1, QStringLiteral("B_Planilha"), QStringLiteral("&Planilha"),
                            QStringLiteral("Gravar as linhas do relatório numa planilha"),
                            QStyle::SP_DialogSaveButton);
    ToolButton7 = AddToolDivider(ToolBar1, QStringLiteral("ToolButton7"), 8);

    // The page box holds a six-digit page with its separator ("100.000"): a year of a million
    // lines runs to tens of thousands of pages. The controls after it move along.
    QFont numberFont = font();
    numberFont.setPixelSize(13);
    numberFont.setBold(true);
    // The 12 pixels are room around the digits, and 34 is the least width. If the text measures
    // 60, the box is 72 wide and wider is 38: the next-page button moves from 95 to 133, still 3
    // pixels after the box's end at 130.
    const int numberWidth =
        std::max(34, QFontMetrics(numberFont).horizontalAdvance(QStringLiteral("100.000")) + 12);
    const int wider = numberWidth - 34;

    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // Everything to the right of the page box, and each frame around it, must add wider too, or
    // the controls overlap or are cut off.
    Panel4->setFixedSize(543 + wider, 50);
    ToolBar1->addWidget(Panel4);

    Panel2 = loweredBox(Panel4, QStringLiteral("Panel2"), 0, 155 + wider, 49);
    Label2 = heading(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    SpeedButton3 = glyphButton(Panel2, QStringLiteral("SpeedButton3"),
                               QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward, 4);
    SpeedButton4 = glyphButton(Panel2, QStringLiteral("SpeedButton4"),
                               QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward, 30);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(58, 21, numberWidth, 24);
    NumEdit1->setAlignment(Qt::AlignHCenter);
    // No decimals, since NumEdit1Exit accepts whole numbers only.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setFont(numberFont);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    SpeedButton5 =
        glyphButton(Panel2, QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"),
                    QStyle::SP_MediaSeekForward, 95 + wider);
    SpeedButton6 =
        glyphButton(Panel2, QStringLiteral("SpeedButton6"), QStringLiteral("Última página"),
                    QStyle::SP_MediaSkipForward, 121 + wider);

    // Starts 5 pixels after the end of Panel2, whatever the extra width is.
    Panel3 = loweredBox(Panel4, QStringLiteral("Panel3"), 160 + wider, 146, 49);
    Label3 = heading(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    // A little wider than 124 pixels: "Largura da Página" needs it in this font.
    AdrockComboBox1->setGeometry(6, 21, 134, 22);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const ZoomChoice& z : ZoomChoices)
        AdrockComboBox1->addItem(QString::fromUtf8(z.caption));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    QPalette statusPalette = L_Status->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusPalette);
    L_Status->setGeometry(4, 0, 900, 15);

    ppViewer1 = new Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomPercentage(100);
    // Comes after the percentage so that the page width is the mode in force, as the zoom list
    // shows at the start.
    ppViewer1->setZoomMode(Viewer::ZoomMode::PageWidth);
    // The page box drives the viewer from the keyboard; the viewer never takes the focus.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    QPalette viewerPalette = ppViewer1->palette();
    ppViewer1->pageColor = viewerPalette.color(QPalette::Base);

    SetAlign(ToolBar1, alTop);
    SetAlign(Panel1, alBottom);
    SetAlign(ppViewer1, alClient);
    setTabOrder(NumEdit1, AdrockComboBox1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = PopupMenu1->addAction(QStringLiteral("Imprime"));
    Imprime1->setObjectName(QStringLiteral("Imprime1"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = PopupMenu1->addAction(QStringLiteral("Ir para página ..."));
    Irparapgina1->setObjectName(QStringLiteral("Irparapgina1"));
    Irparapgina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(QStringLiteral("Zoom"));
    Zoom1->setObjectName(QStringLiteral("Zoom1"));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcuts work wherever the focus is inside this window, but not from other windows.
    for (QAction* a : PopupMenu1->actions())
        a->setShortcutContext(Qt::WindowShortcut);
    setPopupMenu(PopupMenu1);

    // Handlers, each inside the application object's guard.
    auto& app = plat::Application::instance();
    // Passes the action on as the handler's Sender. The connection has this window as its context,
    // so it ends when the window is destroyed.
    auto bind = [this, &app](QAction* action, void (TF_Preview::*handler)(QObject*)) {
        connect(action, &QAction::triggered, this, [this, &app, action, handler] {
            app.guard(this, [&] { (this->*handler)(action); });
        });
    };
    bind(Imprime1, &TF_Preview::Imprime1Click);
    bind(Irparapgina1, &TF_Preview::Irparapgina1Click);
    bind(Zoom1, &TF_Preview::Zoom1Click);
    bind(Sair1, &TF_Preview::Sair1Click);
    B_Sair->OnClick = Handler(this, &TF_Preview::B_SairClick);
    B_Imprime->OnClick = Handler(this, &TF_Preview::B_ImprimeClick);
    B_Planilha->OnClick = Handler(this, &TF_Preview::B_PlanilhaClick);
    SpeedButton3->OnClick = Handler(this, &TF_Preview::SpeedButton3Click);
    SpeedButton4->OnClick = Handler(this, &TF_Preview::SpeedButton4Click);
    SpeedButton5->OnClick = Handler(this, &TF_Preview::SpeedButton5Click);
    SpeedButton6->OnClick = Handler(this, &TF_Preview::SpeedButton6Click);
    NumEdit1->setOnEnter(Handler(this, &TF_Preview::NumEdit1Enter));
    // Leaving the page box goes to the typed page, just as Enter does.
    NumEdit1->setOnExit(Handler(this, &TF_Preview::NumEdit1Exit));
    NumEdit1->setOnKeyDown([this](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(sender, key, shift);
    });
    // Only a choice of the user changes the zoom, not selecting an item from code.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this, &app] { app.guard(this, [this] { AdrockComboBox1Change(AdrockComboBox1); }); });
    // Paging by button, key or typed number comes back through this signal, so the handlers that
    // turn pages need not update the page box themselves.
    connect(ppViewer1, &Viewer::pageChanged, this,
            [this, &app] { app.guard(this, [this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &Viewer::statusChanged, this,
            [this, &app] { app.guard(this, [this] { ppViewer1StatusChange(ppViewer1); }); });
    // Without the filter the edit would get its ShortcutOverride events before eventFilter could
    // hold them back.
    NumEdit1->installEventFilter(this);
}

// Returns when the window closes; the report must stay alive until then. It is set before exec
// because opening the window focuses the page box, and NumEdit1Enter takes the report from the
// viewer.
void TF_Preview::Execute(plat::report::Report* Report) {
    ppViewer1->setReport(Report);
    // Adds the maximized flag and keeps the other state flags.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // The page box is the first control: it has the focus when the window opens.
    if (!event->spontaneous() && !NumEdit1->hasFocus())
        NumEdit1->setFocus(Qt::TabFocusReason);
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    // The edit would keep Ctrl+Z (undo) for itself; the menu's shortcuts work everywhere.
    if (watched == NumEdit1 && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The key together with its modifiers, so a plain Z in the edit does not match Ctrl+Z.
        const QKeySequence pressed(key->keyCombination());
        for (QAction* a : PopupMenu1->actions()) {
            // Separators are actions too and have no shortcut; they are passed over.
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                // An accepted ShortcutOverride would tell Qt to deliver the key to the edit as
                // ordinary input. Ignoring it and returning true hides the event from the edit and
                // lets Qt go on to the menu's shortcut.
                event->ignore();
                return true;
            }
        }
    }
    return TForm::eventFilter(watched, event);
}

void TF_Preview::FormShow(QObject* Sender) {
    TForm::FormShow(Sender);
    // Each showing of the window runs the report anew on the next entry into the page box.
    Executed = false;
    // Selecting the item is not signalled, and the viewer's zoom is not touched here.
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

// Starts the report once per showing; later entries, such as coming back from the zoom list or by
// Ctrl+G, return at once.
void TF_Preview::NumEdit1Enter(QObject*) {
    if (Executed)
        return;
    if (plat::report::Report* report = ppViewer1->report())
        report->printToDevices();
    // Set only after the output has returned: if it raises, the flag stays false and the next
    // entry tries again. With no report set, the flag is set all the same.
    Executed = true;
}

// Shared by leaving the box and by Enter. 12 becomes "12" and goes to page 12; 2.5 raises the
// conversion error, and so does 3000000000, which does not fit an int. The page is not compared
// with the report's page count here.
void TF_Preview::NumEdit1Exit(QObject*) {
    // The value as plain decimal text, then as a whole number.
    const QString text = QString::number(double(NumEdit1->value()), 'g', 15);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw plat::EConvertError(QStringLiteral("'%1' não é um número inteiro válido").arg(text));
    ppViewer1->gotoPage(page);
}

// Lets the user scroll and turn pages while the focus stays in the page box, as the viewer takes
// no focus. The scroll bars keep each new value within their range, so steps past an end stop at
// that end.
void TF_Preview::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    // The bottom of the page: range minus the visible height, in the scroll bar's terms.
    const int bottom = v->maximum();
    // Only these four modifiers are compared, so Ctrl with End on the keypad counts as well, while
    // Ctrl+Shift+End only scrolls to the bottom.
    const bool ctrlAlone =
        (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
        Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        // At the top of a page the key goes to the page before and shows its lower end, so reading
        // backwards is continuous. A page that fits the window has a range of 0 and is turned at
        // once.
        if (v->value() == 0) {
            ppViewer1->priorPage();
            // The maximum is read again because the page now shown may have another height; bottom
            // still holds the earlier value.
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        // With a maximum of 500 and a single step of 20, a press at 400 asks for 600 and stops at
        // 500; the next press finds the bottom and turns the page.
        if (v->value() == bottom) {
            ppViewer1->nextPage();
            v->setValue(0);
        } else {
            v->setValue(v->value() + 10 * v->singleStep());
        }
        break;
    case Qt::Key_End:
        if (ctrlAlone)
            ppViewer1->lastPage();
        else
            v->setValue(bottom);
        break;
    case Qt::Key_Home:
        if (ctrlAlone)
            ppViewer1->firstPage();
        else
            v->setValue(0);
        break;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        break;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        break;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        break;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        break;
    default:
        break;
    }
}

// Keeps the box on the page in view. If it still held 1 after paging to 7, leaving the box would
// jump back to page 1. Setting the value here does not itself call gotoPage.
void TF_Preview::ppViewer1PageChange(QObject*) {
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*) {
    L_Status->setText(ppViewer1->status());
}

// The four paging buttons only move the viewer; the page box follows through ppViewer1PageChange.
void TF_Preview::SpeedButton3Click(QObject*) {
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*) {
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*) {
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*) {
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick(QObject*) {
    ppViewer1->print();
}

void TF_Preview::B_PlanilhaClick(QObject*) {
    plat::report::Report* report = ppViewer1->report();
    if (!report)
        return;
    // Proposes the report's name in the user's documents folder, for example "Vendas.xlsx" for a
    // report named Vendas.
    const QString proposed =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(report->name() + QStringLiteral(".xlsx"));
    const QString file = askSpreadsheetFile(this, proposed);
    // An empty name means the user gave up: nothing is written and the status text stays.
    if (file.isEmpty())
        return;
    // Straight from the rows the report reads, as they are on screen: the query of the run
    // shown stays open until the window lets go of the report. Going through the report's
    // own row store instead would make it take in every column of every row.
    int rows = 0;
    {
        // The block ends the hourglass before the status text is set, and also when the writing
        // raises.
        plat::HourglassCursor hourglass;
        rows = plat::report::XlsxWriter::write(file, *report);
    }
    // The file name is filled in last, so a "%1" inside it stays as it is. The text remains until
    // the viewer reports its next status.
    L_Status->setText(QStringLiteral("Planilha gravada com %1 linhas: %2").arg(rows).arg(file));
}

void TF_Preview::B_SairClick(QObject*) {
    // Rows still coming are not wanted: the server stops and the connection is free at once.
    ppViewer1->cancelReading();
    close();
}

// Goes through the button, so the entry does the same work and does nothing while the button is
// disabled.
void TF_Preview::Imprime1Click(QObject*) {
    B_Imprime->click();
}

void TF_Preview::Sair1Click(QObject*) {
    B_Sair->click();
}

// Only moves the focus; the jump happens when the typed number is confirmed by Enter or by leaving
// the box.
void TF_Preview::Irparapgina1Click(QObject*) {
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

// Taking the focus from the page box also runs NumEdit1Exit, so a page typed there is applied
// first.
void TF_Preview::Zoom1Click(QObject*) {
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

// "75%" sets a percentage of 75, and "Página Inteira" sets a mode without a number. "Tamanho
// Normal" and "100%" have the same effect.
void TF_Preview::AdrockComboBox1Change(QObject*) {
    const QString chosen = AdrockComboBox1->currentText();
    for (const ZoomChoice& z : ZoomChoices) {
        if (chosen != QString::fromUtf8(z.caption))
            continue;
        if (z.mode == Viewer::ZoomMode::Percentage)
            ppViewer1->setZoomPercentage(z.percent);
        else
            ppViewer1->setZoomMode(z.mode);
        break;
    }
    // Gives the keyboard back to the page box, so that arrows and page keys move the report again
    // and not the zoom list.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}
