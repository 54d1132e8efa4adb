#pragma once
// A query read in parts, one run for each value of a parameter.
#include "platform/querysource/PartFigures.h"
#include "platform/querysource/QueryRowSource.h"

namespace plat::querysource {

// A forward-only query run once for each value of one of its parameters, the rows of one run
// after those of the one before: a year read month by month, with the first month's rows at
// hand after a twelfth of the work. The next run is sent as soon as one ends, so reading
// never waits for a statement that has not been sent.
class QueryPartsSource : public QueryRowSource {
public:
    QueryPartsSource(db::Query* query, const QString& parameter, const QStringList& values);
    // A short statement run before the first part, whose rows are that part's first rows in
    // every column but the late ones, which it leaves null: its rows are handed out at once,
    // and the first part's first rows then complete them (RowSource::earlyRows). A first
    // part whose first rows differ from them (the data changed in between) stops the reading.
    // The lead query takes the first part's value of the parameter; the other parameters are
    // the caller's to set.
    void setLead(db::Query* lead, const QStringList& lateColumns);
    // A statement of figures run before each part, whose row binds parameters of the part's
    // statement (PartFigures): sent first, and the part once its row is in, both without
    // blocking; close() cancels either. It takes the part's parameters as the part has them.
    void setFigures(db::Query* figures) { m_figures = figures; }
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
    QStringList fieldNames() const override;
    QMetaType fieldType(int column) const override;
    int earlyRows() const override { return int(m_early.size()); }
    int completedRow() const override { return m_completed; }
    const std::vector<int>& completedColumns() const override { return m_lateColumns; }
    // The part being read (0-based; -1 before the first), and how many there are.
    int part() const { return m_part; }
    int partCount() const { return int(m_values.size()); }

private:
    enum class Step { Row, End, Wait };
    // Moves to a row not yet handed out, sending the parts that follow as the runs end; Wait
    // (only when not waiting) when the server has not answered yet.
    Step step(bool wait);
    // Sends the part's figures, or the part itself when it has none.
    void sendPart(int index);
    // Once the part's figures are in, binds them and sends the part; false (only when not
    // waiting) while the server has not answered yet.
    bool figuresIn(bool wait);
    void readLead();
    // The first part's row just handed out against the early row it must complete.
    void checkEarly(const std::vector<QVariant>& values, int row) const;

    QString m_parameter;
    QStringList m_values;
    int m_part = -1;
    quint64 m_generation = 0;
    QPointer<db::Query> m_lead;
    QPointer<db::Query> m_figures;
    PartFigures m_figuresRun;
    QStringList m_lateNames;
    std::vector<int> m_lateColumns;
    // The lead's rows, names and types; how many of its rows were handed out, and how many
    // rows of the first part were.
    std::vector<std::vector<QVariant>> m_early;
    QStringList m_earlyNames;
    std::vector<QMetaType> m_earlyTypes;
    size_t m_earlyHandedOut = 0;
    int m_firstPartRows = 0;
    int m_completed = -1;
};

} // namespace plat::querysource
