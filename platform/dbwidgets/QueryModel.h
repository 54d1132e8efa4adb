#pragma once
// A read-only table model over an open query: one column per field (or columns bound to
// fields by name), display text of numbers and dates, and an optional check column whose
// ticks live in the query's local cached edits (never written to the database).
#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>
#include <optional>

namespace plat::db {
class Query;
}

namespace plat::dbwidgets {

class QueryModel : public QAbstractTableModel {
public:
    struct Column {
        QString fieldName;              // empty: not bound, shows nothing
        std::optional<QString> caption; // unset: the field's name
        bool checkBox = false;          // check column, editable by a click
        QString checkedValue = QStringLiteral("1");
        QString uncheckedValue = QStringLiteral("0");
        Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit QueryModel(QObject* parent = nullptr);

    void setQuery(db::Query* query);
    db::Query* query() const { return m_query; }

    // Without explicit columns the model shows every field of the query, in order.
    void setAutoColumns();
    bool autoColumns() const { return m_auto; }
    void setColumns(const QVector<Column>& columns);
    const Column& column(int index) const { return m_columns.at(index); }
    void setColumn(int index, const Column& column);
    void bindColumn(int index, const QString& fieldName);

    // Re-reads rows and fields; call after the query opened or closed.
    void reload();
    // Repaints every row after values changed in the query's cache.
    void refreshRows();

    // Index of the field behind a column, -1 when unbound.
    int fieldIndex(int column) const;
    // The field name behind a column as the server reports it (used for quoting).
    QString fieldName(int column) const;
    QVariant value(int row, int column) const;
    QString displayText(int row, int column) const;
    // A local cached edit of the query (the check column's ticks).
    void setValue(int row, int column, const QVariant& value);
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void resolveFields();
    bool numeric(int column) const;

    QPointer<db::Query> m_query;
    bool m_auto = true;
    QVector<Column> m_columns;
    QVector<int> m_fieldIndex;
    int m_rows = 0;
};

} // namespace plat::dbwidgets
