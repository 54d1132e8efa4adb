#pragma once
// A report's data pipeline: reads the rows of its source once per run into a compact
// store, keeps the row the report is working on, and may close the source when the run
// ends. Handlers read the current row here (the source may be closed by then).
#include "platform/report/RowSource.h"
#include "platform/report/RowStore.h"

#include <memory>

namespace plat::report {

class DataPipeline {
public:
    explicit DataPipeline(const QString& name = QString());
    ~DataPipeline();

    QString name;
    // Close the source (the query) when a run has produced its last page.
    bool autoCloseSource = false;

    void setSource(std::unique_ptr<RowSource> source);
    // Reads an open query of the session layer; the query stays owned by its window.
    void setQuery(plat::db::Query* query);
    RowSource* source() const { return m_source.get(); }

    // The rows of the current run.
    const RowStore& rows() const { return m_rows; }
    int rowCount() const { return m_rows.rowCount(); }
    int currentRow() const { return m_current; }

    // Values of the current row by field name; an unknown field raises plat::Exception.
    QVariant value(const QString& fieldName) const;
    bool isNull(const QString& fieldName) const;
    QString asString(const QString& fieldName) const;
    // Null reads as 0; text that is not a number raises plat::EConvertError.
    double asFloat(const QString& fieldName) const;

    // Used by the engine.
    void load();
    void setCurrentRow(int row);
    void finish();
    int column(const QString& fieldName) const;

private:
    std::unique_ptr<RowSource> m_source;
    RowStore m_rows;
    int m_current = -1;
};

} // namespace plat::report
