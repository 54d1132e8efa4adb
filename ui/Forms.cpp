/*
 * Implements the window base class, its tool-bar buttons, edge alignment and the grid helpers
 * behind the Enter key. Each TForm installs itself as an event filter on the application, so a key
 * press passes eventFilter and previewKey before its control; FormKeyPress may then pass, replace
 * or swallow the character. Showing runs Created, which calls FormCreate a single time, and then
 * FormShow. The context menu's actions are also added to the window itself, which keeps their
 * shortcuts live while the menu is closed.
 */
#include "ui/Forms.h"

#include "platform/app/Application.h"
#include "platform/db/Query.h" // DBGrid.h needs it complete
#include "platform/dbwidgets/DBGrid.h"

#include <QActionEvent>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <vector>

namespace {

// Keeps the aligned children of one parent in place when the parent is resized.
class AlignKeeper : public QObject {
public:
    // Being a child of the parent, the keeper dies with it and SetAlign can find it among the
    // children.
    explicit AlignKeeper(QWidget* parent) : QObject(parent), m_parent(parent) {
        parent->installEventFilter(this);
    }

    void set(QWidget* control, TAlign align) {
        // Dropping the old entry first means a control aligned again goes to the end of its group
        // instead of being placed twice.
        std::erase_if(m_items, [&](const Item& i) { return i.control == control; });
        if (align != alNone)
            m_items.push_back({control, align});
        arrange();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_parent && event->type() == QEvent::Resize)
            arrange();
        return false;
    }

private:
    struct Item {
        // Turns null when the control is deleted, so arrange skips the entry.
        QPointer<QWidget> control;
        TAlign align;
    };

    // The top and bottom passes cut their controls off the rectangle that is left. In a 400 x 300
    // parent, a 37-high top control takes y 0 to 36, a 20-high bottom one starts at 299 + 1 - 20 =
    // 280, and the client gets y 37 to 279. Hidden controls still take their height.
    void arrange() {
        QRect r = m_parent->contentsRect();
        for (const TAlign pass : {alTop, alBottom, alClient}) {
            for (const Item& i : m_items) {
                if (!i.control || i.align != pass)
                    continue;
                const int h = i.control->height();
                if (pass == alTop) {
                    i.control->setGeometry(r.left(), r.top(), r.width(), h);
                    r.setTop(r.top() + h);
                } else if (pass == alBottom) {
                    i.control->setGeometry(r.left(), r.bottom() + 1 - h, r.width(), h);
                    r.setBottom(r.bottom() - h);
                } else {
                    i.control->setGeometry(r);
                }
            }
        }
    }

    QWidget* m_parent;
    std::vector<Item> m_items;
};

QFont sansSerif(int pointSize, bool bold = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace

// The control must already have a parent, whose children are searched for an existing keeper.
void SetAlign(QWidget* control, TAlign align) {
    QWidget* parent = control->parentWidget();
    AlignKeeper* keeper = nullptr;
    for (QObject* child : parent->children())
        if ((keeper = dynamic_cast<AlignKeeper*>(child)))
            break;
    if (!keeper)
        keeper = new AlignKeeper(parent);
    keeper->set(control, align);
}

TSpeedButton::TSpeedButton(const QString& name, const QString& caption, const QString& hint,
                           QWidget* parent)
    : QToolButton(parent) {
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus from the field
    setFont(sansSerif(8, true));
    QPalette pal = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(pal);
    connect(this, &QToolButton::clicked, this, [this] {
        plat::Application::instance().guard(this, [this] {
            // a copy: the handler may rebind the button while it runs
            const TNotifyEvent handler = OnClick;
            if (handler)
                handler(this);
        });
    });
}

TSpeedButton* AddSpeedButton(QToolBar* bar, const QString& name, const QString& caption,
                             const QString& hint, int width) {
    auto* button = new TSpeedButton(name, caption, hint, bar);
    button->setFixedSize(width, 26);
    bar->addWidget(button);
    return button;
}

QWidget* AddToolDivider(QToolBar* bar, const QString& name, int width) {
    auto* divider = new QFrame(bar);
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedSize(width, 26);
    bar->addWidget(divider);
    return divider;
}

bool IsGridView(QWidget* control) {
    // Starts at the control itself and climbs, because the focus may sit in a table inside the
    // DBGrid; the window itself is not tested.
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (dynamic_cast<plat::dbwidgets::DBGrid*>(w))
            return true;
    return false;
}

QTableView* ToolkitGrid(QWidget* control) {
    auto* grid = qobject_cast<QTableView*>(control);
    return grid && !IsGridView(grid) ? grid : nullptr;
}

bool IsMultiLineEdit(QWidget* control) {
    return qobject_cast<QTextEdit*>(control) || qobject_cast<QPlainTextEdit*>(control);
}

// Steps in visual order, since columns may have been moved, and skips hidden ones. With 4 columns
// and the last one current, from is 3 and step 1 gives (3 + 1) % 4 = 0. Without a current cell
// from is -1, so the search starts at the first column of row 0.
void MoveToNextColumn(QTableView* grid) {
    const QAbstractItemModel* model = grid->model();
    const QHeaderView* header = grid->horizontalHeader();
    const int count = header->count();
    if (!model || count == 0)
        return;
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int from = current.isValid() ? header->visualIndex(current.column()) : -1;
    for (int step = 1; step <= count; ++step) {
        const int column = header->logicalIndex((from + step) % count);
        if (!header->isSectionHidden(column)) {
            grid->setCurrentIndex(model->index(row, column));
            return;
        }
    }
}

QPrinter* Printer() {
    static QPrinter* printer = nullptr;
    if (!printer) {
        printer = new QPrinter(QPrinter::HighResolution);
        // Frees the printer with the application object; clearing the pointer makes a later call
        // build a new one instead of returning a deleted one.
        QObject::connect(qApp, &QObject::destroyed, [] {
            delete printer;
            printer = nullptr;
        });
    }
    return printer;
}

TForm::TForm(QWidget* owner) : QDialog(owner) {
    // closing a library window never ends the host's event loop
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(sansSerif(8));
    setBorderIcons(true, true);
    setClientSize(m_clientSize.width(), m_clientSize.height());
    // the key preview and the menu's shortcuts need to see events of every child
    qApp->installEventFilter(this);
}

TForm::~TForm() {
    qApp->removeEventFilter(this);
}

void TForm::Created() {
    if (m_created)
        return;
    // Set before the call, so a FormCreate that shows the window or fails is not run a second
    // time.
    m_created = true;
    FormCreate(this);
}

void TForm::FormCreate(QObject*) {}

void TForm::FormShow(QObject*) {}

void TForm::FormKeyPress(QObject*, QChar&) {}

QWidget* TForm::ActiveControl() const {
    // focusWidget() is the child that last got the focus in this window, even while another window
    // is active.
    QWidget* w = focusWidget();
    return w == this ? nullptr : w;
}

void TForm::setActiveControl(QWidget* control) {
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    else if (QWidget* current = ActiveControl())
        current->clearFocus();
}

void TForm::setPopupMenu(QMenu* menu) {
    // The old menu's actions leave the window first, or their shortcuts would go on working beside
    // the new ones.
    if (m_popupMenu)
        for (QAction* a : m_popupMenu->actions())
            removeAction(a);
    m_popupMenu = menu;
    if (menu)
        addActions(menu->actions());
}

void TForm::setBorderStyle(BorderStyle style) {
    m_borderStyle = style;
    setClientSize(m_clientSize.width(), m_clientSize.height());
}

void TForm::setClientSize(int width, int height) {
    m_clientSize = QSize(width, height);
    if (m_borderStyle == BorderStyle::Single) {
        setFixedSize(m_clientSize);
    } else {
        // Lifts the limits an earlier setFixedSize left, which would otherwise hold the old size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(m_clientSize);
    }
}

void TForm::setBorderIcons(bool minimize, bool maximize) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximize)
        flags |= Qt::WindowMaximizeButtonHint;
    // Qt hides a visible window when its flags change, so this belongs before the showing.
    setWindowFlags(flags);
}

void TForm::SelectNext() {
    focusNextChild();
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ActionAdded:
        // items added to the context menu later keep their shortcuts too
        if (watched == m_popupMenu)
            addAction(static_cast<QActionEvent*>(event)->action());
        break;
    case QEvent::ActionRemoved:
        if (watched == m_popupMenu)
            removeAction(static_cast<QActionEvent*>(event)->action());
        break;
    case QEvent::KeyPress:
        // m_inPreview lets the replacement character sent by previewKey through without a second
        // preview.
        if (m_keyPreview && !m_inPreview && watched->isWidgetType()) {
            bool swallow = false;
            previewKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event), swallow);
            return swallow;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm::previewKey(QWidget* receiver, QKeyEvent* event, bool& swallow) {
    if (receiver->window() != this)
        return;
    // Only the first delivery: a key the control ignores travels on to its parents.
    QWidget* focus = QApplication::focusWidget();
    if (receiver != (focus && focus->window() == this ? focus : this))
        return;
    QChar key = KeyChar(*event);
    if (key.isNull())
        return;
    const QChar typed = key;
    plat::Application::instance().guard(this, [&] { FormKeyPress(this, key); });
    if (key == typed)
        return;
    swallow = true;
    if (!key.isNull()) {
        m_inPreview = true;
        const auto done = qScopeGuard([this] { m_inPreview = false; });
        // Carries the text with key code 0 and no modifiers, so the control sees the new character
        // and not the key that was pressed.
        QKeyEvent changed(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(receiver, &changed);
    }
}

void TForm::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, such as a restore from minimized, and must
    // not run FormShow again.
    if (!event->spontaneous()) {
        if (!m_positioned) {
            m_positioned = true;
            // On a 1920 x 1040 area at the origin, the centre (959, 519) less (199, 149) for a 400
            // x 300 window gives (760, 370). Later showings are not centred again.
            if (QScreen* s = screen())
                move(s->availableGeometry().center() - rect().center());
        }
        plat::Application::instance().guard(this, [this] {
            Created();
            FormShow(this);
        });
    }
    QDialog::showEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Not the dialog's Esc and Enter: what keys do is the window's business.
    QWidget::keyPressEvent(event);
}

void TForm::contextMenuEvent(QContextMenuEvent* event) {
    if (m_popupMenu)
        m_popupMenu->popup(event->globalPos());
    else
        event->ignore();
}
