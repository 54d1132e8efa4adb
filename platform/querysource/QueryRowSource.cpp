/*
 * Serves a query's rows in two ways: by row number through readColumns, or one after another
 * through readNext. The forward path hands out the current row and leaves the query on it, moving
 * on only at the next call. A flag and the number of the run it was set in carry that state
 * between calls. The query is held by a guarded pointer, which turns null if the query is
 * destroyed, so it is tested before use.
 */
#include "platform/querysource/QueryRowSource.h"

#include "platform/app/Exceptions.h"

namespace plat::querysource {

QueryRowSource::QueryRowSource(db::Query* query) : m_query(query) {}

void QueryRowSource::open() {
    if (!m_query)
        throw Exception(QStringLiteral("O relatório não tem consulta de dados."));
    // A query already open is used as it stands, without running it again.
    if (!m_query->active())
        m_query->open();
}

QStringList QueryRowSource::fieldNames() const {
    return m_query ? m_query->fieldNames() : QStringList();
}

QMetaType QueryRowSource::fieldType(int column) const {
    return m_query ? m_query->fieldType(column) : QMetaType();
}

int QueryRowSource::rowCount() const {
    return m_query ? m_query->recordCount() : 0;
}

void QueryRowSource::readRow(int row, std::vector<QVariant>& values) {
    std::vector<int> all(size_t(m_query ? m_query->fieldCount() : 0));
    for (size_t c = 0; c < all.size(); ++c)
        all[c] = int(c);
    readColumns(row, all, values);
}

void QueryRowSource::readColumns(int row, const std::vector<int>& columns,
                                 std::vector<QVariant>& values) {
    if (!m_query || !m_query->active())
        throw Exception(QStringLiteral("A consulta do relatório foi fechada antes do fim da "
                                       "impressão."));
    // Reading at the query's own position avoids a seek there and back for every field.
    if (m_query->recNo() != row)
        m_query->moveTo(row);
    // Resizing keeps the cells of columns not asked for, so a reused vector may still hold their
    // earlier values.
    values.resize(size_t(m_query->fieldCount()));
    for (int c : columns)
        values[size_t(c)] = m_query->valueAt(row, c);
}

void QueryRowSource::setCurrentRow(int row) {
    // A closed query is passed over silently here, whereas readColumns throws.
    if (m_query && m_query->active())
        m_query->moveTo(row);
}

void QueryRowSource::close() {
    if (m_query)
        m_query->close();
}

bool QueryRowSource::sequential() const {
    return m_query && m_query->unidirectional();
}

bool QueryRowSource::readNext(std::vector<QVariant>& values) {
    if (!m_query || !m_query->active())
        return false;
    // A row handed out in run 1 says nothing about run 2: moving on would skip the new run's first
    // row.
    if (m_handedOutRun != m_query->executions())
        m_handedOut = false; // the query ran again since
    if (m_handedOut && !m_query->eof())
        m_query->next();
    m_handedOut = false;
    if (m_query->eof())
        return false;
    handOut(values);
    return true;
}

void QueryRowSource::handOut(std::vector<QVariant>& values) {
    const int columns = m_query->fieldCount();
    values.resize(size_t(columns));
    for (int c = 0; c < columns; ++c)
        values[size_t(c)] = m_query->valueAt(m_query->recNo(), c);
    m_handedOut = true;
    m_handedOutRun = m_query->executions();
}

bool QueryRowSource::nextReady() {
    // True when the current row is still to be handed out, so no move is needed, or when there is
    // no open query to wait for.
    return !m_handedOut || !m_query || !m_query->active() ||
           m_handedOutRun != m_query->executions() || m_query->nextReady();
}

bool QueryRowSource::waitReady(int milliseconds) {
    // nextReady() is false only with an existing, active query, so the pointer is not null here.
    return nextReady() || m_query->waitNextReady(milliseconds);
}

quint64 QueryRowSource::generation() const {
    return m_query ? m_query->executions() : 0;
}

bool QueryRowSource::available() const {
    return m_query && m_query->active();
}

} // namespace plat::querysource
