#include "platform/report/RowSource.h"

#include "platform/app/Exceptions.h"
#include "platform/db/Query.h"

namespace plat::report {

RowSource::~RowSource() = default;

MemoryRowSource::MemoryRowSource(const QStringList& fieldNames, std::vector<QVariantList> rows)
    : m_rows(std::move(rows)) {
    for (const QString& n : fieldNames)
        m_names << n.toUpper();
}

void MemoryRowSource::readRow(int row, std::vector<QVariant>& values) {
    const QVariantList& r = m_rows[size_t(row)];
    values.assign(size_t(m_names.size()), QVariant());
    for (qsizetype i = 0; i < r.size() && i < m_names.size(); ++i)
        values[size_t(i)] = r[i];
}

QueryRowSource::QueryRowSource(plat::db::Query* query) : m_query(query) {}

void QueryRowSource::open() {
    if (!m_query)
        throw Exception(QStringLiteral("O relatório não tem consulta de dados."));
    if (!m_query->active())
        m_query->open();
}

QStringList QueryRowSource::fieldNames() const {
    return m_query ? m_query->fieldNames() : QStringList();
}

int QueryRowSource::rowCount() const {
    return m_query ? m_query->recordCount() : 0;
}

void QueryRowSource::readRow(int row, std::vector<QVariant>& values) {
    // Reading at the query's own position avoids a seek there and back for every field.
    if (m_query->recNo() != row)
        m_query->moveTo(row);
    const int n = m_query->fieldCount();
    values.resize(size_t(n));
    for (int c = 0; c < n; ++c)
        values[size_t(c)] = m_query->valueAt(row, c);
}

void QueryRowSource::setCurrentRow(int row) {
    if (m_query && m_query->active())
        m_query->moveTo(row);
}

void QueryRowSource::close() {
    if (m_query)
        m_query->close();
}

} // namespace plat::report
