#pragma once
// The grid pack's radio group: a list of items shown as radio buttons in a number of
// columns (filled column by column), the position of the chosen item, and a click event
// for a choice made by the user. No border; the parent shows through.
#include <QStringList>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace plat::dbwidgets {

class RadioGroup : public QWidget {
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    const QStringList& items() const { return m_items; }
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // Position of the chosen item, -1 when none.
    int itemIndex() const;
    // Chooses an item from code; the click event does not run.
    void setItemIndex(int index);
    QRadioButton* button(int index) const;

    // The user chose an item (mouse or keyboard); runs inside the application's guard.
    std::function<void()> onClick;

private:
    void rebuild();

    QStringList m_items;
    int m_columns = 1;
    QButtonGroup* m_group;
    QGridLayout* m_layout;
};

} // namespace plat::dbwidgets
