#include "platform/report/RowSource.h"

#include "platform/app/Exceptions.h"
#include "platform/db/Query.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <utility>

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
    return !m_handedOut || !m_query || !m_query->active() ||
           m_handedOutRun != m_query->executions() || m_query->nextReady();
}

bool QueryRowSource::waitReady(int milliseconds) {
    return nextReady() || m_query->waitNextReady(milliseconds);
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
    handOut(values);
    return true;
}

bool QueryPartsSource::nextReady() {
    return step(false) != Step::Wait;
}

bool QueryPartsSource::waitReady(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (step(false) == Step::Wait) {
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0 || !m_query->waitNextReady(int(left)))
            return false;
    }
    return true;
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

ReadAheadSource::ReadAheadSource(std::unique_ptr<RowSource> inner, std::function<void()> interrupt,
                                 size_t capacity)
    : m_inner(std::move(inner)), m_interrupt(std::move(interrupt)),
      m_capacity(std::max<size_t>(capacity, 1)) {}

ReadAheadSource::~ReadAheadSource() {
    stop();
}

void ReadAheadSource::open() {
    if (m_reader.joinable())
        return;
    m_inner->open();
    // Read once here: the reader changes what the source knows of its columns as it goes.
    m_names = m_inner->fieldNames();
    m_types.clear();
    for (int c = 0; c < m_names.size(); ++c)
        m_types.push_back(m_inner->fieldType(c));
    m_rows.clear();
    m_ended = m_stopping = false;
    m_error = nullptr;
    ++m_generation;
    m_reader = std::thread([this] { read(); });
}

QMetaType ReadAheadSource::fieldType(int column) const {
    return column >= 0 && size_t(column) < m_types.size() ? m_types[size_t(column)] : QMetaType();
}

void ReadAheadSource::readRow(int, std::vector<QVariant>&) {
    throw Exception(QStringLiteral("Esta fonte de dados só é lida em sequência."));
}

void ReadAheadSource::read() {
    std::vector<QVariant> row;
    try {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopping || m_rows.size() < m_capacity; });
                if (m_stopping)
                    break;
            }
            const bool more = m_inner->readNext(row);
            std::lock_guard lock(m_mutex);
            if (!more)
                break;
            m_rows.push_back(std::move(row));
            row = {};
            m_changed.notify_all();
        }
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_error = std::current_exception();
    }
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

bool ReadAheadSource::readNext(std::vector<QVariant>& values) {
    if (!m_reader.joinable())
        return false;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_rows.empty() || m_ended; });
    if (m_rows.empty()) {
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        return false;
    }
    values = std::move(m_rows.front());
    m_rows.pop_front();
    m_changed.notify_all();
    return true;
}

bool ReadAheadSource::answersNow() const {
    return !m_rows.empty() || m_ended || !m_reader.joinable();
}

bool ReadAheadSource::nextReady() {
    std::lock_guard lock(m_mutex);
    return answersNow();
}

bool ReadAheadSource::waitReady(int milliseconds) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return answersNow(); });
}

void ReadAheadSource::stop() {
    if (!m_reader.joinable())
        return;
    bool ended;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        ended = m_ended;
        m_changed.notify_all();
    }
    // A reader waiting for the server returns once the statement is cancelled.
    if (!ended && m_interrupt)
        m_interrupt();
    m_reader.join();
}

void ReadAheadSource::close() {
    stop();
    std::lock_guard lock(m_mutex);
    m_rows.clear();
    m_ended = true;
    m_error = nullptr;
    m_inner->close();
}

} // namespace plat::report
