#pragma once
// TNumEdit: a single-line edit for one decimal number. Only well-formed numbers can be
// typed; Value is read from the text and written into it; unfocused, the control paints
// the formatted number; it can refuse to give up the focus while Value is out of range.
#include "ui/Events.h"
#include "ui/NumEditCore.h"

#include <QLineEdit>

class TNumEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TNumEdit(QWidget* owner = nullptr);
    ~TNumEdit() override;

    // The text is the only store: read parses it, write rewrites it (fixed point, no
    // thousands separators). A number too large to hold raises plat::EConvertError.
    long double value() const;
    void setValue(long double x);

    // Digits after the decimal separator (0 to 18); a change rewrites (rounds) the text.
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // Horizontal alignment (left, right or centre) of the text, focused or not.
    void setAlignment(Qt::Alignment alignment);

    // Both 0: no range. Otherwise the focus stays while Value is outside [min, max].
    long double minValue() const { return m_minValue; }
    void setMinValue(long double v) { m_minValue = v; }
    long double maxValue() const { return m_maxValue; }
    void setMaxValue(long double v) { m_maxValue = v; }

    // The unfocused display groups thousands.
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // The text painted while the control has not the focus.
    QString formattedText() const;

    // Events (the usual edit events, OnChange, are the textChanged signal).
    void setOnEnter(TNotifyEvent handler) { m_onEnter = std::move(handler); }
    void setOnExit(TNotifyEvent handler) { m_onExit = std::move(handler); }
    void setOnKeyDown(TKeyEvent handler) { m_onKeyDown = std::move(handler); }
    void setOnKeyPress(TKeyPressEvent handler) { m_onKeyPress = std::move(handler); }
    // Called instead of the beep when the focus is refused for a value out of range.
    void setOnOutOfRange(TNotifyEvent handler) { m_onOutOfRange = std::move(handler); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    NumEditCore::Settings settings() const;
    NumEditCore::EditState state() const;
    void setState(const NumEditCore::EditState& st);
    void deliver(QChar key);
    QRect textLineRect() const;
    bool fits(const QString& text) const;
    void enter();

    int m_decimals = 2;
    long double m_minValue = 0;
    long double m_maxValue = 0;
    bool m_showSeparator = true;
    // Entered: the focus arrived and its entry handling ran (until exit or hide).
    bool m_entered = false;
    // The focus is being taken back after a refused exit.
    bool m_refusing = false;
    bool m_focusedByMouse = false;
    TNotifyEvent m_onEnter;
    TNotifyEvent m_onExit;
    TNotifyEvent m_onOutOfRange;
    TKeyEvent m_onKeyDown;
    TKeyPressEvent m_onKeyPress;
};
