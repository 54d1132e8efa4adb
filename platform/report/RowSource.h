#pragma once
// Where a report's rows come from: an open query of the session layer, or rows in memory
// (tests, the batch tool). A run reads the columns it lays pages out by for every row at
// its start, and the other columns of a row when a page shows the row; the source stays
// open until the run ends.
#include "platform/db/Query.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat::report {

class RowSource {
public:
    virtual ~RowSource();
    // Makes the rows available (opens a closed query).
    virtual void open() {}
    // Field names in upper case, in column order.
    virtual QStringList fieldNames() const = 0;
    // A column's declared type; invalid when the source declares none (its values then
    // tell). A numeric column may hand out its values as exact decimal text.
    virtual QMetaType fieldType(int /*column*/) const { return QMetaType(); }
    virtual int rowCount() const = 0;
    virtual void readRow(int row, std::vector<QVariant>& values) = 0;
    // Reads the given columns of a row into values (sized to the column count); the
    // others may be left empty.
    virtual void readColumns(int row, const std::vector<int>& columns,
                             std::vector<QVariant>& values);
    // The row the report is working on, for code that reads the source directly.
    virtual void setCurrentRow(int /*row*/) {}
    virtual void close() {}

    // A source that gives its rows once and in order (a forward-only query): a run takes
    // them all as they come, with readNext, and keeps them.
    virtual bool sequential() const { return false; }
    // The next row; false at the end.
    virtual bool readNext(std::vector<QVariant>& values);
    // Whether readNext would answer now, without waiting for the server; it may take what
    // has arrived, or send what comes next, but never waits.
    virtual bool nextReady() { return true; }
    // Waits at most the given time for nextReady.
    virtual bool waitReady(int /*milliseconds*/) { return nextReady(); }
    // Changes whenever the rows may have changed (the query ran again).
    virtual quint64 generation() const { return 0; }
};

// Rows held in memory.
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource(const QStringList& fieldNames, std::vector<QVariantList> rows);
    QStringList fieldNames() const override { return m_names; }
    int rowCount() const override { return int(m_rows.size()); }
    void readRow(int row, std::vector<QVariant>& values) override;
    void readColumns(int row, const std::vector<int>& columns,
                     std::vector<QVariant>& values) override;
    void close() override { m_closed = true; }
    bool closed() const { return m_closed; }

private:
    QStringList m_names;
    std::vector<QVariantList> m_rows;
    bool m_closed = false;
};

// An open query of the session layer; the query stays owned by its window.
class QueryRowSource : public RowSource {
public:
    explicit QueryRowSource(plat::db::Query* query);
    void open() override;
    QStringList fieldNames() const override;
    QMetaType fieldType(int column) const override;
    int rowCount() const override;
    void readRow(int row, std::vector<QVariant>& values) override;
    void readColumns(int row, const std::vector<int>& columns,
                     std::vector<QVariant>& values) override;
    void setCurrentRow(int row) override;
    void close() override;
    bool sequential() const override;
    bool readNext(std::vector<QVariant>& values) override;
    bool nextReady() override;
    bool waitReady(int milliseconds) override;
    quint64 generation() const override;
    plat::db::Query* query() const { return m_query; }

protected:
    // Copies the query's current row into values and marks it handed out.
    void handOut(std::vector<QVariant>& values);
    // Forward-only: the row just handed out; the query moves on only when the next one is
    // asked for, so that nextReady can tell whether moving on would wait.
    bool m_handedOut = false;
    quint64 m_handedOutRun = 0; // the run of the query it was handed out from
    QPointer<plat::db::Query> m_query;
};

// A forward-only query run once for each value of one of its parameters, the rows of one run
// after those of the one before: a year read month by month, with the first month's rows at
// hand after a twelfth of the work. The next run is sent as soon as one ends, so reading
// never waits for a statement that has not been sent.
class QueryPartsSource : public QueryRowSource {
public:
    QueryPartsSource(plat::db::Query* query, const QString& parameter, const QStringList& values);
    // Runs the first part, unless the parts are under way, and moves on past parts without
    // rows: afterwards, atEnd() says whether there are rows at all.
    void open() override;
    bool atEnd();
    bool sequential() const override { return true; }
    bool readNext(std::vector<QVariant>& values) override;
    bool nextReady() override;
    bool waitReady(int milliseconds) override;
    void close() override;
    quint64 generation() const override { return m_generation; }
    // The part being read (0-based; -1 before the first), and how many there are.
    int part() const { return m_part; }
    int partCount() const { return int(m_values.size()); }

private:
    enum class Step { Row, End, Wait };
    // Moves to a row not yet handed out, sending the parts that follow as the runs end; Wait
    // (only when not waiting) when the server has not answered yet.
    Step step(bool wait);
    void sendPart(int index);

    QString m_parameter;
    QStringList m_values;
    int m_part = -1;
    quint64 m_generation = 0;
};

// A sequential source read ahead on a thread of its own: the server goes on sending (and the
// rows are converted) while the run draws pages. The connection behind it serves nothing
// else until the source is closed, so this is for a program that owns its connection (the
// batch tool), never for the host's. interrupt must make a read that waits for the server
// return (a cancel request); it may be called from any thread.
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
