#pragma once
// Figures read by a statement of their own before each part of a query, bound as parameters of
// the part's statement.
#include "platform/db/Query.h"

#include <optional>
#include <utility>
#include <vector>

namespace plat::querysource {

// What a part's statement takes as parameters from a short statement read first: work that
// the part's statement must not do itself (a function that would keep the server from reading
// it with parallel workers, say). The figures statement takes the parameters it names from
// the part's query, as bound for the part, and answers one row; each of its columns binds the
// part's parameter of the same name (upper case), a null as null. Another number of rows, or
// a column that is no parameter of the part, is an error.
//
// The readers in parts run it before each part (QueryPartsSource::setFigures, and
// StatementPartsSource), sent as the part is, so that figures that take long are waited for
// without blocking and cancelled as the part would be; readFigures does it all at once for a
// query read in one statement.
class PartFigures {
public:
    using Values = std::vector<std::pair<QString, std::optional<QByteArray>>>;

    PartFigures() = default;
    ~PartFigures();
    PartFigures(const PartFigures&) = delete;
    PartFigures& operator=(const PartFigures&) = delete;

    // The figures statement, its parameters bound from the part's query as it stands now.
    static db::Query::Statement statement(db::Query& figures, db::Query& part);
    // The parameters of the part's statement that have no value: the figures give them.
    static QStringList unbound(db::Query& part);

    // Sends a figures statement and returns at once, while the server works on it.
    void send(const db::Query::Statement& figures);
    bool pending() const { return m_connection != nullptr; }
    // Whether take() would answer now; waits at most the given time for it.
    bool ready() const;
    bool waitReady(int milliseconds) const;
    // The row of the statement sent, waited for if need be; the connection is idle again.
    Values take();
    // Cancels the statement sent, if it is still pending.
    void cancel();

    static void bind(db::Query& part, const Values& values);
    // Into a statement made with these parameters left for later (Query::statement), each of
    // which must get its value.
    static void bind(db::Query::Statement& part, const Values& values, const QStringList& later);

private:
    db::PgConnection* m_connection = nullptr; // the statement sent is running here
};

// Runs the figures statement for the part's query as bound now and binds its row into it: the
// query is then ready to open.
void readFigures(db::Query& figures, db::Query& part);

} // namespace plat::querysource
