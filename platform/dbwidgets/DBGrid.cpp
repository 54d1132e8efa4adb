/*
 * Shows a query's rows in a table view and keeps the grid's current row and the query's cursor in
 * step. Row changes in the view reach the query through the selection model's signal, while
 * reload() goes the other way and places the view on the query's record. Cells are painted by a
 * delegate that asks the grid's hook for colours, and the footer and row indicator are painted
 * from the view's live geometry and current index. They hold no copy of that state, so the grid
 * must ask for a repaint whenever it changes.
 */
#include "platform/dbwidgets/DBGrid.h"

#include "platform/app/Application.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace plat::dbwidgets {

namespace {

// Draws the triangle of the current row in the vertical header.
class RowIndicator : public QHeaderView {
public:
    // Fixed sections keep the user from dragging row heights; rows are one text line plus 4 pixels
    // high.
    explicit RowIndicator(QTableView* view) : QHeaderView(Qt::Vertical, view), m_view(view) {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(fontMetrics().height() + 4);
        setMinimumSectionSize(fontMetrics().height() + 4);
    }
    QSize sizeHint() const override { return QSize(12, QHeaderView::sizeHint().height()); }

protected:
    // Draws the section entirely by itself without calling the base class, so no row numbers
    // appear. The arrow follows the view's current index, not the selection, and moves only when
    // the header is repainted, which the grid requests on a row change.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (m_view->currentIndex().isValid() && m_view->currentIndex().row() == logicalIndex) {
            const QPointF c = QRectF(rect).center();
            QPainterPath arrow;
            arrow.moveTo(c.x() - 2, c.y() - 4);
            arrow.lineTo(c.x() + 2, c.y());
            arrow.lineTo(c.x() - 2, c.y() + 4);
            arrow.closeSubpath();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(arrow, palette().windowText());
        }
        painter->restore();
    }

private:
    QTableView* m_view;
};

// Paints cells through the grid's drawing hook; a check column shows its box centred and
// toggles it by a click anywhere in the cell.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Takes one of three paths: the stock painting when there is neither a hook nor a check box, a
    // centred box for check cells, or the style's item drawing with the hook's colours. Check
    // cells go through the hook as well, but only its background shows there.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool check = isCheck(index);
        if (!m_grid->onCustomDrawCell && !check) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        CustomDrawCell cell;
        cell.row = index.row();
        cell.column = index.column();
        cell.selected = opt.state & QStyle::State_Selected;
        const QueryModel* model = m_grid->model();
        const int row = index.row();
        // Captures the model pointer and the row by value, so the function does not depend on this
        // call's local variables.
        cell.displayText = [model, row](int column) { return model->displayText(row, column); };
        cell.textColor =
            opt.palette.color(cell.selected ? QPalette::HighlightedText : QPalette::Text);
        cell.background = cell.selected ? opt.palette.highlight() : opt.palette.base();
        // The cell already holds the default colours here, so with no hook set, or one that
        // changes nothing, it still paints normally.
        m_grid->customDraw(cell);
        painter->fillRect(opt.rect, cell.background);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (check) {
            QStyleOptionViewItem box = opt;
            // The row's highlight is already in the background fill; the box itself is drawn as
            // neither selected nor focused.
            box.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                               : QStyle::State_Off;
            box.rect = checkRect(opt, style, widget);
            box.palette.setColor(QPalette::Base, Qt::white);
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
            return;
        }
        // The background was filled above. With the selected state left on, the style could paint
        // its own highlight over the hook's background, and both text roles get the hook's colour
        // so that it holds whichever one the style picks.
        opt.state &= ~QStyle::State_Selected;
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, cell.textColor);
        opt.palette.setColor(QPalette::HighlightedText, cell.textColor);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    // Toggles a check cell on release of the left button inside the cell, not just inside the box
    // as the base class would. The new state goes to the model through setData, whose result tells
    // the view whether the event was used.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!isCheck(index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton ||
                !option.rect.contains(mouse->position().toPoint()))
                return false;
            const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        case QEvent::MouseButtonPress:
            return false; // the view still makes the row current
        // Other events, such as the space bar, keep the base class's handling.
        default:
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        }
    }

private:
    // Decided by the flags of the single cell, so the model controls which cells act as check
    // boxes.
    static bool isCheck(const QModelIndex& index) {
        return index.flags() & Qt::ItemIsUserCheckable;
    }
    static QRect checkRect(const QStyleOptionViewItem& opt, QStyle* style, const QWidget* widget) {
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
        return QStyle::alignedRect(opt.direction, Qt::AlignCenter, QSize(w, h), opt.rect);
    }

    DBGrid* m_grid;
};

} // namespace

// The footer strip: each summary drawn under its column, following the header's geometry.
class GridFooter : public QWidget {
public:
    explicit GridFooter(DBGrid* grid) : QWidget(grid), m_grid(grid) {
        setFixedHeight(fontMetrics().height() + 8);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    // Walks the columns that have a format and places each text by the header's current scroll
    // position. With a frame of 1, a row header of 12 and a column at 100 that is 80 wide, x is
    // 113 and the text starts at 116 with a width of 74.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().mid().color());
        p.drawLine(rect().topLeft(), rect().topRight());
        p.setPen(palette().buttonText().color());
        QTableView* view = m_grid->m_view;
        const int left =
            view->frameWidth() +
            (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
        for (auto it = m_grid->m_footerFormats.cbegin(); it != m_grid->m_footerFormats.cend();
             ++it) {
            const int column = it.key();
            if (view->isColumnHidden(column))
                continue;
            const int x = left + view->horizontalHeader()->sectionViewportPosition(column);
            const QRect cell(x + 3, 0, view->columnWidth(column) - 6, height());
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, m_grid->footerText(column));
        }
    }

private:
    DBGrid* m_grid;
};

// Builds the model, view and footer as children of the grid, so Qt deletes them with it. The
// footer starts hidden and appears once a count is set or it is shown explicitly.
DBGrid::DBGrid(QWidget* parent)
    : QWidget(parent), m_model(new QueryModel(this)), m_view(new QTableView(this)),
      m_footer(new GridFooter(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_footer->hide();

    // Must come before the connection to selectionModel() below, because setModel() gives the view
    // a new selection model.
    m_view->setModel(m_model);
    m_view->setVerticalHeader(new RowIndicator(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(true);
    m_view->setItemDelegate(new CellDelegate(this));
    m_view->setShowGrid(true);
    m_view->setWordWrap(false);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setAttribute(Qt::WA_Hover); // hot-tracked titles
    // Mouse events of a scroll area arrive at its viewport, so a filter on the view itself would
    // miss the double clicks.
    m_view->viewport()->installEventFilter(this);

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (onTitleClick)
            Application::instance().guard(this, [&] { onTitleClick(column); });
    });
    // Carries a row change made in the view over to the query. The vertical header needs an
    // explicit update, or the triangle could stay on the old row.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                Application::instance().guard(this, [&] {
                    if (current.isValid() && query() && query()->active())
                        query()->moveTo(current.row());
                    m_view->verticalHeader()->viewport()->update();
                });
            });
    // The footer takes its positions from the header, so it is redrawn when a column is resized,
    // the header's geometry changes or the view scrolls sideways; a model reset can change the row
    // count it shows.
    auto repaintFooter = [this] { m_footer->update(); };
    connect(header, &QHeaderView::sectionResized, this, repaintFooter);
    connect(header, &QHeaderView::geometriesChanged, this, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, repaintFooter);
}

DBGrid::~DBGrid() = default;

void DBGrid::setQuery(db::Query* query) {
    m_model->setQuery(query);
    reload();
}

// The model is re-read first, because the column and row counts used afterwards come from it. The
// current row is set last, once the columns are visible again, as setCurrentRow() looks for a
// visible column.
void DBGrid::reload() {
    m_model->reload();
    if (m_model->autoColumns()) {
        // columns made anew from the fields: nothing hidden or sized stays from before
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_view->setColumnHidden(c, false);
        // In auto-width mode the header stretches the columns itself, so widths set here would
        // have no effect.
        if (!m_autoWidth)
            fitColumns();
    }
    db::Query* q = query();
    // A negative record number becomes row 0, so a grid with rows gets a current one.
    if (q && q->active() && m_model->rowCount() > 0)
        setCurrentRow(std::max(0, q->recNo()));
    m_footer->update();
}

int DBGrid::currentRow() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Ignores a row outside the model. The current column is kept, with -1 (no current cell) read as
// 0; if that column is hidden, the first visible one is used instead.
void DBGrid::setCurrentRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = std::max(0, m_view->currentIndex().column());
    if (m_view->isColumnHidden(column)) {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (!m_view->isColumnHidden(c)) {
                column = c;
                break;
            }
        }
    }
    m_view->setCurrentIndex(m_model->index(row, column));
    // Needed although the selection signal also moves the query: that signal is silent when the
    // grid is already on this row, while the query's cursor may be elsewhere.
    if (query() && query()->active())
        query()->moveTo(row);
}

void DBGrid::setColumnVisible(int column, bool visible) {
    m_view->setColumnHidden(column, !visible);
    m_footer->update();
}

bool DBGrid::columnVisible(int column) const {
    return !m_view->isColumnHidden(column);
}

// Leaves auto-width mode first, because stretched sections ignore widths set from code.
// autoWidth() reports false afterwards.
void DBGrid::bestFit() {
    m_autoWidth = false;
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->resizeColumnsToContents();
}

void DBGrid::fitColumns() {
    // as wide as the title and the rows in view, within reason
    constexpr int widest = 250;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_view->resizeColumnToContents(c);
        // Adds 8 pixels of room, then caps the width: 100 becomes 108, while 245 would become 253
        // and is cut to 250.
        m_view->setColumnWidth(c, std::min(widest, m_view->columnWidth(c) + 8));
    }
}

void DBGrid::setAutoWidth(bool on) {
    m_autoWidth = on;
    applyAutoWidth();
}

void DBGrid::applyAutoWidth() {
    m_view->horizontalHeader()->setSectionResizeMode(m_autoWidth ? QHeaderView::Stretch
                                                                 : QHeaderView::Interactive);
}

// One format is held per column, so a second call for the same column replaces the first. It also
// shows the footer, even if it was hidden before.
void DBGrid::setFooterCount(int column, const QString& displayFormat) {
    m_footerFormats.insert(column, plat::format::NumberFormat(displayFormat));
    setFooterVisible(true);
}

void DBGrid::setFooterVisible(bool visible) {
    m_footer->setVisible(visible);
}

// Counts the model's rows at the time of the call, so nothing has to be refreshed but the
// painting. A column without a format gives an empty text.
QString DBGrid::footerText(int column) const {
    auto it = m_footerFormats.constFind(column);
    if (it == m_footerFormats.constEnd())
        return {};
    return it->text(QString::number(m_model->rowCount()));
}

void DBGrid::customDraw(CustomDrawCell& cell) const {
    // The cast is there because this method is const for the delegate's sake, while guard() is
    // given the grid as a non-const object.
    if (onCustomDrawCell)
        Application::instance().guard(const_cast<DBGrid*>(this), [&] { onCustomDrawCell(cell); });
}

// Acts only when a handler is set, and then returns true, so the view does not see the double
// click. Without a handler the event goes on to the view as usual.
bool DBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        onDblClick) {
        // Let the view move its current row first (the double click's own press did).
        Application::instance().guard(this, [&] { onDblClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace plat::dbwidgets
