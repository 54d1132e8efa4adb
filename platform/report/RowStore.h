#pragma once
// The rows of one report run, stored compactly: per column one byte buffer of encoded
// values and one 32-bit offset per row; equal neighbours and frequent values share bytes.
#include "platform/report/Decimal.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::report {

class RowStore {
public:
    RowStore();
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Columns of the names given, and rows whose values are still to be set.
    void reset(const QStringList& fieldNames, int rows = 0);
    void append(const std::vector<QVariant>& values);
    void set(int row, int column, const QVariant& value);
    bool isLoaded(int row, int column) const;
    void reserve(int rows);

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& fieldNames() const { return m_names; }
    // Column of a field name (any case), -1 when there is none.
    int columnIndex(const QString& fieldName) const;

    // Values of cells that are set.
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // Same stored value (type and content) in both rows.
    bool sameValue(int rowA, int rowB, int column) const;
    // The value as an exact decimal: null reads as zero. Returns false when the value is
    // not a number.
    bool decimal(int row, int column, Decimal& out) const;

    // Bytes held, for the benchmark's accounting.
    size_t memoryBytes() const;

private:
    struct Column;
    uint32_t keep(Column& col, int column, int row, size_t offset);
    QStringList m_names;
    QHash<QString, int> m_index;
    std::vector<std::unique_ptr<Column>> m_columns;
    int m_rows = 0;
    std::string m_scratch;
};

} // namespace plat::report
