#pragma once
// The report engine's rows read from a query of the session layer.
#include "platform/db/Query.h"
#include "platform/report/RowSource.h"

#include <QPointer>

namespace plat::querysource {

using report::RowSource;

// An open query of the session layer; the query stays owned by its window.
class QueryRowSource : public RowSource {
public:
    explicit QueryRowSource(db::Query* query);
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
    bool available() const override;
    db::Query* query() const { return m_query; }

protected:
    // Copies the query's current row into values and marks it handed out.
    void handOut(std::vector<QVariant>& values);
    // Forward-only: the row just handed out; the query moves on only when the next one is
    // asked for, so that nextReady can tell whether moving on would wait.
    bool m_handedOut = false;
    quint64 m_handedOutRun = 0; // the run of the query it was handed out from
    QPointer<db::Query> m_query;
};

} // namespace plat::querysource
