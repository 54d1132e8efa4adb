#pragma once
// What the library's windows expect of the toolkit's window class and its small controls:
// creation that runs FormCreate once the window is built, FormShow on every showing, a
// key preview (the window sees typed characters before its controls), a context menu
// whose shortcuts work anywhere in the window, border styles and client sizes, aligned
// panels, and flat tool-bar buttons with a rebindable click.
#include "ui/Events.h"

#include <QDialog>
#include <QToolButton>
#include <memory>

class QMenu;
class QPrinter;
class QTableView;
class QToolBar;

// Flat tool-bar button with a text caption; OnClick is the handler bound to it, called
// inside the application object's guard with the button as sender.
class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    TSpeedButton(const QString& name, const QString& caption, const QString& hint,
                 QWidget* parent = nullptr);
    TNotifyEvent OnClick;
};

// Appends a speed button width x 26 to a tool bar.
TSpeedButton* AddSpeedButton(QToolBar* bar, const QString& name, const QString& caption,
                             const QString& hint, int width);
// Appends a divider (a thin vertical line in the middle of `width` pixels).
QWidget* AddToolDivider(QToolBar* bar, const QString& name, int width = 8);

// A control placed along its parent's top or bottom edge, or filling what is left; the
// parent keeps the places when it is resized. Top-aligned controls stack in the order
// they were aligned, then bottom-aligned ones, then the client one.
enum TAlign { alNone, alTop, alBottom, alClient };
void SetAlign(QWidget* control, TAlign align);

// Kinds of control the Enter key of the base windows treats apart. A data grid of the
// toolkit is a plain QTableView; a grid view of the grid pack is a plat::dbwidgets::DBGrid
// (or its table); a multi-line edit is a QTextEdit or QPlainTextEdit.
QTableView* ToolkitGrid(QWidget* control);
bool IsGridView(QWidget* control);
bool IsMultiLineEdit(QWidget* control);
// Selects the grid's next visible column in the current row, after the last the first.
void MoveToNextColumn(QTableView* grid);

// The application's current printer (what the print set-up dialog chooses).
QPrinter* Printer();

class TForm : public QDialog {
    Q_OBJECT

public:
    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    // Makes a window and runs its FormCreate, as the toolkit does once the window is built
    // (a failure in FormCreate stops the creation). A window made with `new` runs its
    // FormCreate when it is first shown.
    template <class T, class... Args> static std::unique_ptr<T> Create(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        form->Created();
        return form;
    }
    void Created();

    // Handlers; a derived window overrides them and may call the base one first.
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    // Typed characters with the key preview on; Key set to null swallows the key.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

    // The control with the focus in this window; setting none takes the focus away
    // (the control being edited leaves and takes its value).
    QWidget* ActiveControl() const;
    void setActiveControl(QWidget* control);

    void setKeyPreview(bool on) { m_keyPreview = on; }
    bool keyPreview() const { return m_keyPreview; }

    // The window's context menu; its items' shortcuts work anywhere in the window.
    void setPopupMenu(QMenu* menu);
    QMenu* popupMenu() const { return m_popupMenu; }

    enum class BorderStyle { Single, Sizeable };
    // Single: the user cannot resize the window.
    void setBorderStyle(BorderStyle style);
    void setClientSize(int width, int height);
    void setBorderIcons(bool minimize, bool maximize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Moves the focus to the next control in tab order.
    void SelectNext();

private:
    void previewKey(QWidget* receiver, QKeyEvent* event, bool& swallow);

    bool m_created = false;
    bool m_positioned = false;
    bool m_keyPreview = false;
    bool m_inPreview = false;
    QMenu* m_popupMenu = nullptr;
    BorderStyle m_borderStyle = BorderStyle::Single;
    QSize m_clientSize{400, 300};
};
