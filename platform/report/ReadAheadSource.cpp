/*
 * Moves the reading of a sequential source to its own thread, which fills a bounded queue that
 * readNext empties. One mutex guards the queue and the ended, stopping and error states, and one
 * condition variable wakes either side on a change. The thread lives from open until stop joins
 * it, and close touches the inner source only after that.
 */
#include "platform/report/ReadAheadSource.h"

#include "platform/app/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace plat::report {

ReadAheadSource::ReadAheadSource(std::unique_ptr<RowSource> inner, std::function<void()> interrupt,
                                 size_t capacity)
    : m_inner(std::move(inner)), m_interrupt(std::move(interrupt)),
      m_capacity(std::max<size_t>(capacity, 1)) {}

ReadAheadSource::~ReadAheadSource() {
    // A std::thread destroyed while joinable would terminate the program.
    stop();
}

void ReadAheadSource::open() {
    // A source already open is left as it is; close it first to read it anew.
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
    // Started last, so the state above can be set without the mutex.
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
                // A full queue holds the reader back until readNext takes a row or stop is called.
                m_changed.wait(lock, [this] { return m_stopping || m_rows.size() < m_capacity; });
                if (m_stopping)
                    break;
            }
            // Read without the mutex, so a slow read does not keep readNext from the rows already
            // queued.
            const bool more = m_inner->readNext(row);
            std::lock_guard lock(m_mutex);
            if (!more)
                break;
            m_rows.push_back(std::move(row));
            row = {};
            m_changed.notify_all();
        }
    } catch (...) {
        // An exception leaving the thread's function would end the program, so it is kept for
        // readNext to raise.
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
        // Reached only once the queued rows are used up. The exchange clears the error, so it is
        // raised once and later calls return false.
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
    // The reader must be joined before the inner source is closed, as it may still be reading from
    // it.
    stop();
    std::lock_guard lock(m_mutex);
    m_rows.clear();
    m_ended = true;
    m_error = nullptr;
    m_inner->close();
}

} // namespace plat::report
