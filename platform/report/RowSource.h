#pragma once
// Where a report's rows come from: rows in memory (tests, the batch tool), or a source of
// another layer (the query sources). A run reads the columns it lays pages out by for every row at
// its start, and the other columns of a row when a page shows the row; the source stays
// open until the run ends.
#include <QMetaType>
#include <QStringList>
#include <QVariant>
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
    // A sequential source may hand out its first rows early, with some cells still to come
    // (earlyRows() of them, known once open): a row read later then completes one of them
    // instead of being a new row. After readNext, the row it completes (-1: a new row); its
    // values replace that row's in the columns completedColumns() lists.
    virtual int earlyRows() const { return 0; }
    virtual int completedRow() const { return -1; }
    virtual const std::vector<int>& completedColumns() const;
    // Changes whenever the rows may have changed (the query ran again).
    virtual quint64 generation() const { return 0; }
    // False when the rows are gone (a query closed since): written out, they would look like
    // an empty result.
    virtual bool available() const { return true; }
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

} // namespace plat::report
