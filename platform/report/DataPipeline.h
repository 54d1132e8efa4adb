#pragma once
// A report's data pipeline: reads its source into a compact store for a run (the columns
// pages are laid out by for every row at the start, the others of a row when a page shows
// it), keeps the row the report is working on, and may close the source when the run ends.
// A sequential source's rows are taken into the store as the run asks for them, so the
// first pages are ready long before the last row has come. Handlers read the current row
// here.
#include "platform/report/RowSource.h"
#include "platform/report/RowStore.h"

#include <functional>
#include <limits>
#include <memory>

namespace plat::report {

class DataPipeline {
public:
    explicit DataPipeline(const QString& name = QString());
    ~DataPipeline();

    QString name;
    // Close the source (the query) when a run ends.
    bool autoCloseSource = false;
    // Called now and then while a sequential source's rows are read, with the rows read so
    // far; it may raise to stop the run.
    std::function<void(int rows)> onRowsRead;

    void setSource(std::unique_ptr<RowSource> source);
    RowSource* source() const { return m_source.get(); }

    // Rows at hand so far; final once allRowsRead().
    int rowCount() const { return m_rows.rowCount(); }
    int currentRow() const { return m_current; }
    const QStringList& fieldNames() const { return m_rows.fieldNames(); }

    // Values of the current row by field name; an unknown field raises plat::Exception.
    QVariant value(const QString& fieldName);
    bool isNull(const QString& fieldName);
    QString asString(const QString& fieldName);
    // Null reads as 0; text that is not a number raises plat::EConvertError.
    double asFloat(const QString& fieldName);

    // Used by the engine.
    void open();
    void loadColumns(const std::vector<int>& columns);
    QVariant valueAt(int row, int column);
    bool sameValue(int rowA, int rowB, int column);
    const RowStore& rows() const { return m_rows; }
    // Reads a sequential source's rows up to the given row, waiting for the server at most
    // waitMilliseconds (-1: as long as it takes; 0: only what it has sent). False when there
    // is no such row (yet, when the wait ran out).
    bool fetch(int row, int waitMilliseconds = -1);
    void readAll() { fetch(std::numeric_limits<int>::max() - 1); }
    // Takes into the store the rows a sequential source has at hand now, for at most about
    // milliseconds, without waiting for more: the server goes on with its statement (and a
    // source in parts sends the next one) while pages are laid out from the store, instead
    // of waiting for the layout. The number of rows taken.
    int readAvailable(int milliseconds);
    bool allRowsRead() const { return !m_stored || m_exhausted; }
    // The source's rows are taken into the store as they come (a sequential source).
    bool storesRows() const { return m_stored; }
    // Every column of every row is in the store (a sequential source was read whole); the
    // rows stay after the run, also once the source is closed.
    bool holdsAllRows() const { return m_stored && m_exhausted; }
    // Stops reading a source whose rows are still coming (the server's statement is
    // cancelled); asking for more rows then raises, and the next run reads them again.
    bool cancelled() const { return m_cancelled; }
    // Every cell of the row is final: false for a row handed out early whose remaining cells
    // have not come yet (RowSource::earlyRows).
    bool rowComplete(int row) const { return row >= m_earlyRows || row < m_completedRows; }
    void cancel();
    void setCurrentRow(int row);
    void finish();
    int column(const QString& fieldName) const;

private:
    void ensureRow(int row);
    // The source's next row into the store; false (and exhausted) at its end.
    bool takeNext();

    std::unique_ptr<RowSource> m_source;
    RowStore m_rows;
    std::vector<char> m_rowComplete;
    std::vector<QVariant> m_buffer;
    int m_current = -1;
    int m_sourceRow = -1; // the row the source is on
    bool m_open = false;
    // A sequential source's rows are in the store (all of them once m_exhausted); they stay
    // for the next run until the source runs again.
    bool m_stored = false;
    bool m_exhausted = false;
    bool m_cancelled = false;
    quint64 m_storedGeneration = 0;
    // Rows handed out early, and how many of them (from the first) are complete.
    int m_earlyRows = 0;
    int m_completedRows = 0;
};

} // namespace plat::report
