/*
 * Shows a list of texts as exclusive radio buttons. Each button's id in the group is its item's
 * position, which is what itemIndex() and setItemIndex() rely on. Changing the items or the column
 * count rebuilds all buttons and carries the choice over by position.
 */
#include "platform/dbwidgets/RadioGroup.h"

#include "platform/app/Application.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace plat::dbwidgets {

RadioGroup::RadioGroup(QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this)) {
    m_group->setExclusive(true);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setHorizontalSpacing(8);
    m_layout->setVerticalSpacing(2);
    // idClicked comes from clicks, not from setChecked(), so setItemIndex() leaves onClick alone.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) {
        if (onClick)
            Application::instance().guard(this, [this] { onClick(); });
    });
}

void RadioGroup::setItems(const QStringList& items) {
    m_items = items;
    rebuild();
}

void RadioGroup::setColumns(int columns) {
    m_columns = std::max(1, columns);
    rebuild();
}

void RadioGroup::rebuild() {
    const int chosen = itemIndex();
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    const int n = int(m_items.size());
    // Rounded up: 7 items in 3 columns need 3 rows, and item 4 then lands in row 1 of column 1,
    // counting from zero.
    const int rows = std::max(1, (n + m_columns - 1) / m_columns);
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(m_items[i], this);
        m_group->addButton(b, i);
        m_layout->addWidget(b, i % rows, i / rows);
    }
    for (int c = 0; c < m_columns; ++c)
        m_layout->setColumnStretch(c, 1);
    setItemIndex(chosen < n ? chosen : -1);
}

int RadioGroup::itemIndex() const {
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // no item: uncheck whatever is checked
    m_group->setExclusive(false);
    // An exclusive group refuses to uncheck its chosen button, hence the switch around this loop.
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

QRadioButton* RadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

} // namespace plat::dbwidgets
