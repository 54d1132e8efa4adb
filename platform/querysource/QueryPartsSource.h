#pragma once
// A query read in parts, one run for each value of a parameter.
#include "platform/querysource/QueryRowSource.h"

namespace plat::querysource {

// A forward-only query run once for each value of one of its parameters, the rows of one run
// after those of the one before: a year read month by month, with the first month's rows at
// hand after a twelfth of the work. The next run is sent as soon as one ends, so reading
// never waits for a statement that has not been sent.
class QueryPartsSource : public QueryRowSource {
public:
    QueryPartsSource(db::Query* query, const QString& parameter, const QStringList& values);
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

} // namespace plat::querysource
