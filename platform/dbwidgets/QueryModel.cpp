/*
 * Presents the rows of a query to Qt views. reload() is the hinge: it takes a snapshot of the row
 * count, rebuilds the columns in auto mode and resolves each column to a field index, so the
 * setters that change the query or the columns end in it. Reads go from data() through
 * fieldIndex() to the query, with -1 standing for an unbound column. Ticks travel from setData()
 * through setChecked() to setValue(), which stores them in the query and announces the row.
 */
#include "platform/dbwidgets/QueryModel.h"

#include "platform/app/Application.h"
#include "platform/db/Query.h"
#include "platform/format/ValueText.h"

namespace plat::dbwidgets {

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryModel::setQuery(db::Query* query) {
    m_query = query;
    reload();
}

void QueryModel::setAutoColumns() {
    m_auto = true;
    reload();
}

void QueryModel::setColumns(const QVector<Column>& columns) {
    m_auto = false;
    m_columns = columns;
    reload();
}

void QueryModel::setColumn(int index, const Column& column) {
    m_columns[index] = column;
    reload();
}

void QueryModel::bindColumn(int index, const QString& fieldName) {
    m_columns[index].fieldName = fieldName;
    reload();
}

void QueryModel::reload() {
    beginResetModel();
    // m_query is a QPointer, so a query that has been destroyed reads as null and gives an empty
    // model.
    const bool open = m_query && m_query->active();
    m_rows = open ? m_query->recordCount() : 0;
    // In auto mode the columns come from the query afresh each time, so what setColumn or
    // bindColumn stored lasts only with explicit columns.
    if (m_auto) {
        m_columns.clear();
        if (open)
            for (const QString& name : m_query->fieldNames())
                m_columns.push_back(Column{name, {}, false, {}, {}, {}});
    }
    resolveFields();
    endResetModel();
}

void QueryModel::resolveFields() {
    // Filled first, so m_fieldIndex matches m_columns in size and a closed query leaves every
    // column unbound.
    m_fieldIndex.fill(-1, m_columns.size());
    if (!m_query || !m_query->active())
        return;
    const QStringList names = m_query->fieldNames();
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].fieldName.isEmpty())
            continue;
        // Auto columns were made in field order, so position is the index even when two fields
        // share a name. Explicit columns search by upper-cased name; a name not found yields -1,
        // the same as unbound.
        m_fieldIndex[c] = m_auto ? c : names.indexOf(m_columns[c].fieldName.toUpper());
    }
}

void QueryModel::refreshRows() {
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

int QueryModel::fieldIndex(int column) const {
    return column >= 0 && column < m_fieldIndex.size() ? m_fieldIndex[column] : -1;
}

QString QueryModel::fieldName(int column) const {
    const int f = fieldIndex(column);
    return f < 0 ? QString() : m_query->serverFieldName(f);
}

bool QueryModel::numeric(int column) const {
    const int f = fieldIndex(column);
    return f >= 0 && plat::format::isNumericType(m_query->fieldType(f));
}

QVariant QueryModel::value(int row, int column) const {
    const int f = fieldIndex(column);
    // Rows are checked against the count taken at the last reload, not against the query.
    if (f < 0 || !m_query || row < 0 || row >= m_rows)
        return {};
    return m_query->valueAt(row, f);
}

QString QueryModel::displayText(int row, int column) const {
    const int f = fieldIndex(column);
    if (f < 0 || !m_query)
        return {};
    return plat::format::valueText(value(row, column), m_query->fieldType(f));
}

void QueryModel::setValue(int row, int column, const QVariant& v) {
    const int f = fieldIndex(column);
    if (f < 0 || !m_query)
        return;
    m_query->setValueAt(row, f, v);
    // Announces the whole row, which also covers other columns bound to the same field.
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

// Text is compared first; the numeric comparison then lets "1.00" match a checkedValue of "1".
// Null counts as unchecked.
bool QueryModel::isChecked(int row, int column) const {
    const QVariant v = value(row, column);
    if (v.isNull())
        return false;
    const QString text = v.toString().trimmed();
    const QString checked = m_columns.value(column).checkedValue;
    if (text == checked)
        return true;
    bool ok1 = false, ok2 = false;
    const double a = text.toDouble(&ok1);
    const double b = checked.toDouble(&ok2);
    return ok1 && ok2 && a == b;
}

void QueryModel::setChecked(int row, int column, bool checked) {
    const Column& c = m_columns.at(column);
    setValue(row, column, checked ? c.checkedValue : c.uncheckedValue);
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const Column& c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // A check column returns no text, so only its box is drawn.
        return c.checkBox ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return {};
        return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (c.checkBox)
            return int(Qt::AlignCenter);
        return int(numeric(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                           : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const Column& c = m_columns[section];
    // A caption that is set but empty gives a blank header; only an unset one falls back to the
    // field name.
    if (role == Qt::DisplayRole)
        return c.caption ? *c.caption : c.fieldName.toUpper();
    if (role == Qt::TextAlignmentRole)
        return int(c.headerAlignment);
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only a bound check column can be ticked, since an unbound one has no field to store the tick
    // in.
    if (m_columns.value(index.column()).checkBox && fieldIndex(index.column()) >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& v, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || !m_columns[index.column()].checkBox ||
        fieldIndex(index.column()) < 0)
        return false;
    // called by the view on a click: nothing may escape to Qt
    return Application::instance().guard(
        this, [&] { setChecked(index.row(), index.column(), v.toInt() == Qt::Checked); });
}

} // namespace plat::dbwidgets
