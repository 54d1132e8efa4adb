#pragma once
// Rows read ahead on a thread of their own.
#include "platform/report/RowSource.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace plat::report {

// A sequential source read ahead on a thread of its own: the inner source goes on reading
// while the run draws pages, and hands its rows over through a queue. The inner source is
// opened here and then read only by the thread, so it must not share objects with this
// thread (a source over the libpq connection alone, never a Query). interrupt must make a
// read that waits return (a cancel request); it may be called from any thread.
class ReadAheadSource : public RowSource {
public:
    ReadAheadSource(std::unique_ptr<RowSource> inner, std::function<void()> interrupt,
                    size_t capacity = 8192);
    ~ReadAheadSource() override;
    // Opens the source here, then starts reading it on the thread.
    void open() override;
    QStringList fieldNames() const override { return m_names; }
    QMetaType fieldType(int column) const override;
    int rowCount() const override { return 0; }
    void readRow(int row, std::vector<QVariant>& values) override;
    bool sequential() const override { return true; }
    // The reader's error, if it failed, is raised here, in the order of the rows.
    bool readNext(std::vector<QVariant>& values) override;
    bool nextReady() override;
    bool waitReady(int milliseconds) override;
    quint64 generation() const override { return m_generation; }
    void close() override;

private:
    void read();
    void stop();
    // Whether readNext would answer without waiting; under m_mutex.
    bool answersNow() const;

    std::unique_ptr<RowSource> m_inner;
    std::function<void()> m_interrupt;
    size_t m_capacity;
    QStringList m_names;
    std::vector<QMetaType> m_types;
    quint64 m_generation = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<QVariant>> m_rows;
    bool m_ended = false;    // the reader has read the last row, or failed
    bool m_stopping = false; // the reader is asked to stop
    std::exception_ptr m_error;
    std::thread m_reader;
};

} // namespace plat::report
