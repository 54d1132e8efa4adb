#pragma once
// The grid pack's data-bound table view: a QTableView over a QueryModel that keeps the
// query's cursor on the grid's current row, with a row indicator, clickable titles, a
// double-click event, a custom cell-drawing hook and an optional footer of summaries.
// Callbacks run inside the application object's guard.
#include "platform/dbwidgets/QueryModel.h"
#include "platform/format/DisplayFormat.h"

#include <QBrush>
#include <QColor>
#include <QMap>
#include <QTableView>
#include <QWidget>
#include <functional>

namespace plat::dbwidgets {

class GridFooter;

// What the cell-drawing hook sees and may change before a cell is drawn.
struct CustomDrawCell {
    int row = 0;
    int column = 0;
    bool selected = false;
    std::function<QString(int column)> displayText; // any column of the same row
    QColor textColor;
    QBrush background;
};

class DBGrid : public QWidget {
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    QueryModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    void setQuery(db::Query* query);
    db::Query* query() const { return m_model->query(); }

    // Re-reads the model after the query opened or closed and puts the grid's current row
    // on the query's current record.
    void reload();
    int rowCount() const { return m_model->rowCount(); }
    int currentRow() const;
    // Moves the grid's current row and the query's cursor together.
    void setCurrentRow(int row);

    void setColumnVisible(int column, bool visible);
    bool columnVisible(int column) const;
    // Each column as wide as its contents (the view's width is not shared).
    void bestFit();
    // Columns share the view's width.
    void setAutoWidth(bool on);
    bool autoWidth() const { return m_autoWidth; }

    // A count of rows under a column, in a display format such as "Total:,0".
    void setFooterCount(int column, const QString& displayFormat);
    void setFooterVisible(bool visible);
    QString footerText(int column) const;

    std::function<void(int column)> onTitleClick;
    std::function<void()> onDblClick;
    std::function<void(CustomDrawCell& cell)> onCustomDrawCell;

    // Used by the cell delegate.
    void customDraw(CustomDrawCell& cell) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyAutoWidth();
    void fitColumns();

    QueryModel* m_model;
    QTableView* m_view;
    GridFooter* m_footer;
    bool m_autoWidth = false;
    QMap<int, plat::format::NumberFormat> m_footerFormats;
    friend class GridFooter;
};

} // namespace plat::dbwidgets
