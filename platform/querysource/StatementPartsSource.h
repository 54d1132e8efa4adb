#pragma once
// A query's statement run once for each value of one of its parameters, read straight from
// the libpq connection: after construction it touches no Query or Database, so a thread of
// its own may read it (ReadAheadSource) while the main thread keeps its objects.
#include "platform/db/Query.h"
#include "platform/querysource/PartFigures.h"
#include "platform/report/RowSource.h"

#include <vector>

namespace plat::querysource {

class StatementPartsSource : public report::RowSource {
public:
    // Takes the statement of every part from the query now; the query is not used again. With
    // figures, a statement run before each part whose row binds the part's parameters that have
    // no value yet (PartFigures); its statements are taken now too.
    StatementPartsSource(db::Query& query, const QString& parameter, const QStringList& values,
                         db::Query* figures = nullptr);
    ~StatementPartsSource() override;
    // Sends the first part and waits for its first row (or its end), so the columns are known.
    void open() override;
    // Moves on past parts without rows; whether there are rows at all.
    bool atEnd();
    QStringList fieldNames() const override { return m_names; }
    QMetaType fieldType(int column) const override;
    int rowCount() const override { return 0; }
    void readRow(int row, std::vector<QVariant>& values) override;
    bool sequential() const override { return true; }
    bool readNext(std::vector<QVariant>& values) override;
    void close() override;

private:
    // Makes m_row the next row, sending the parts that follow as each ends; false at the end.
    bool advance();
    void send(int part);

    db::PgConnection* m_connection = nullptr;
    std::vector<db::Query::Statement> m_parts;
    std::vector<db::Query::Statement> m_figures; // of each part, or none
    QStringList m_later;                         // the parameters the figures bind
    PartFigures m_figuresRun;
    int m_part = -1;
    bool m_streaming = false; // rows of the part sent last still come
    db::PgResultPtr m_row;    // a row not yet handed out
    QStringList m_names;
    std::vector<unsigned int> m_oids;
    std::vector<QMetaType> m_types;
};

} // namespace plat::querysource
