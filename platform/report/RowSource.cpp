#include "platform/report/RowSource.h"

#include "platform/app/Exceptions.h"
#include "platform/db/Query.h"

namespace plat::report {

RowSource::~RowSource() = default;

void RowSource::readColumns(int row, const std::vector<int>&, std::vector<QVariant>& values) {
    readRow(row, values);
}

bool RowSource::readNext(std::vector<QVariant>&) {
    throw Exception(QStringLiteral("Esta fonte de dados não é lida em sequência."));
}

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

void MemoryRowSource::readColumns(int row, const std::vector<int>& columns,
                                  std::vector<QVariant>& values) {
    const QVariantList& r = m_rows[size_t(row)];
    values.resize(size_t(m_names.size()));
    for (int c : columns)
        values[size_t(c)] = c < r.size() ? r[c] : QVariant();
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
    values.resize(size_t(m_query->fieldCount()));
    for (int c : columns)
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

bool QueryRowSource::sequential() const {
    return m_query && m_query->unidirectional();
}

bool QueryRowSource::readNext(std::vector<QVariant>& values) {
    if (!m_query || !m_query->active())
        return false;
    if (m_handedOutRun != m_query->executions())
        m_handedOut = false; // the query ran again since
    if (m_handedOut && !m_query->eof())
        m_query->next();
    m_handedOut = false;
    if (m_query->eof())
        return false;
    const int columns = m_query->fieldCount();
    values.resize(size_t(columns));
    for (int c = 0; c < columns; ++c)
        values[size_t(c)] = m_query->valueAt(m_query->recNo(), c);
    m_handedOut = true;
    m_handedOutRun = m_query->executions();
    return true;
}

bool QueryRowSource::nextReady() {
    return !m_handedOut || !m_query || !m_query->active() ||
           m_handedOutRun != m_query->executions() || m_query->nextReady();
}

QueryPartsSource::QueryPartsSource(plat::db::Query* query, const QString& parameter,
                                   const QStringList& values)
    : QueryRowSource(query), m_parameter(parameter), m_values(values) {
    if (m_values.isEmpty())
        throw Exception(QStringLiteral("A consulta em partes precisa de ao menos uma parte."));
}

void QueryPartsSource::sendPart(int index) {
    m_query->close();
    m_query->paramByName(m_parameter).setAsString(m_values[index]);
    m_part = index;
    m_handedOut = false;
    m_query->openLater();
}

void QueryPartsSource::open() {
    if (!m_query)
        throw Exception(QStringLiteral("O relatório não tem consulta de dados."));
    if (m_part >= 0)
        return;
    ++m_generation;
    sendPart(0);
    m_query->open(); // the columns are known from here on
}

QueryPartsSource::Step QueryPartsSource::step(bool wait) {
    for (;;) {
        if (m_part < 0 || !m_query)
            return Step::End;
        if (!m_query->active()) {
            if (!wait && !m_query->nextReady())
                return Step::Wait;
            m_query->open(); // the first row of the part sent last
        } else if (m_handedOut) {
            if (!wait && !m_query->nextReady())
                return Step::Wait;
            m_query->next();
            m_handedOut = false;
        }
        if (!m_query->eof())
            return Step::Row;
        if (m_part + 1 >= partCount())
            return Step::End;
        sendPart(m_part + 1);
    }
}

bool QueryPartsSource::atEnd() {
    return step(true) == Step::End;
}

bool QueryPartsSource::readNext(std::vector<QVariant>& values) {
    if (step(true) != Step::Row)
        return false;
    const int columns = m_query->fieldCount();
    values.resize(size_t(columns));
    for (int c = 0; c < columns; ++c)
        values[size_t(c)] = m_query->valueAt(m_query->recNo(), c);
    m_handedOut = true;
    return true;
}

bool QueryPartsSource::nextReady() {
    return step(false) != Step::Wait;
}

void QueryPartsSource::close() {
    if (m_query)
        m_query->close();
    m_part = -1;
    m_handedOut = false;
}

quint64 QueryRowSource::generation() const {
    return m_query ? m_query->executions() : 0;
}

} // namespace plat::report
