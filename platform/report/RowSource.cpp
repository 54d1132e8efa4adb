/*
 * Gives row sources their fallback behaviour and serves rows held in memory. A source that can
 * only read whole rows gets readColumns for free, while a sequential one must supply its own
 * readNext.
 */
#include "platform/report/RowSource.h"

#include "platform/app/Exceptions.h"

#include <utility>

namespace plat::report {

RowSource::~RowSource() = default;

void RowSource::readColumns(int row, const std::vector<int>&, std::vector<QVariant>& values) {
    readRow(row, values);
}

bool RowSource::readNext(std::vector<QVariant>&) {
    throw Exception(QStringLiteral("Esta fonte de dados não é lida em sequência."));
}

const std::vector<int>& RowSource::completedColumns() const {
    static const std::vector<int> none;
    return none;
}

MemoryRowSource::MemoryRowSource(const QStringList& fieldNames, std::vector<QVariantList> rows)
    : m_rows(std::move(rows)) {
    for (const QString& n : fieldNames)
        m_names << n.toUpper();
}

void MemoryRowSource::readRow(int row, std::vector<QVariant>& values) {
    const QVariantList& r = m_rows[size_t(row)];
    // A row shorter than the field list is filled up with nulls; values past the last field are
    // dropped.
    values.assign(size_t(m_names.size()), QVariant());
    for (qsizetype i = 0; i < r.size() && i < m_names.size(); ++i)
        values[size_t(i)] = r[i];
}

void MemoryRowSource::readColumns(int row, const std::vector<int>& columns,
                                  std::vector<QVariant>& values) {
    const QVariantList& r = m_rows[size_t(row)];
    // resize keeps what values held, so columns not asked for may still show an earlier row's
    // values.
    values.resize(size_t(m_names.size()));
    for (int c : columns)
        values[size_t(c)] = c < r.size() ? r[c] : QVariant();
}

} // namespace plat::report
