/*
 * Runs one statement once for each value of a parameter and hands the results out as a single
 * forward-only run of rows. The constructor takes the statements while the query is at hand; open
 * sends the first and learns the columns from it. After that readNext and atEnd both pull rows
 * through advance, which sends the next part when one ends. m_row keeps a row read ahead, so atEnd
 * can look without losing it.
 */
#include "platform/querysource/StatementPartsSource.h"

#include "platform/app/Exceptions.h"
#include "platform/db/DbError.h"

#include <libpq-fe.h>

namespace plat::querysource {

StatementPartsSource::StatementPartsSource(db::Query& query, const QString& parameter,
                                           const QStringList& values, db::Query* figures) {
    if (values.isEmpty())
        throw Exception(QStringLiteral("A consulta em partes precisa de ao menos uma parte."));
    query.close();
    if (figures)
        m_later = PartFigures::unbound(query);
    // The query holds one value at a time, so both statements of a part are taken before the next
    // value replaces it.
    for (const QString& value : values) {
        query.paramByName(parameter).setAsString(value);
        m_parts.push_back(query.statement(m_later));
        if (figures)
            m_figures.push_back(PartFigures::statement(*figures, query));
    }
    m_connection = m_parts.front().connection;
}

StatementPartsSource::~StatementPartsSource() {
    close();
}

void StatementPartsSource::send(int part) {
    db::Query::Statement& st = m_parts[size_t(part)];
    if (!m_figures.empty()) {
        // Read here, on the reader's thread; a cancel request ends a wait for them.
        m_figuresRun.send(m_figures[size_t(part)]);
        PartFigures::bind(st, m_figuresRun.take(), m_later);
    }
    db::sendParams(m_connection, st.text, st.values);
    // Set only once the statement has gone out: if sending raises, close must not try to abandon
    // its rows.
    m_part = part;
    m_streaming = true;
}

void StatementPartsSource::open() {
    if (m_part >= 0)
        return;
    if (PQtransactionStatus(m_connection) == PQTRANS_ACTIVE)
        throw db::EDatabaseError(QStringLiteral("A conexão ainda está lendo as linhas de outra "
                                                "consulta; feche-a ou leia-a até o fim antes."));
    send(0);
    db::PgResultPtr end;
    m_row = db::nextRow(m_connection, &end);
    if (!m_row)
        m_streaming = false;
    // the columns, from the first row or from the end of a part without rows
    const PGresult* shape = m_row ? m_row.get() : end.get();
    m_names.clear();
    m_oids.clear();
    m_types.clear();
    for (int c = 0; shape && c < PQnfields(shape); ++c) {
        m_names << QString::fromUtf8(PQfname(shape, c)).toUpper();
        m_oids.push_back(PQftype(shape, c));
        m_types.push_back(db::metaTypeOf(m_oids.back()));
    }
}

bool StatementPartsSource::advance() {
    for (;;) {
        if (m_row)
            return true;
        if (m_part < 0)
            return false;
        if (m_streaming) {
            m_row = db::nextRow(m_connection);
            m_streaming = bool(m_row);
            continue;
        }
        if (m_part + 1 >= int(m_parts.size()))
            return false;
        send(m_part + 1);
    }
}

bool StatementPartsSource::atEnd() {
    return !advance();
}

QMetaType StatementPartsSource::fieldType(int column) const {
    return column >= 0 && size_t(column) < m_types.size() ? m_types[size_t(column)] : QMetaType();
}

void StatementPartsSource::readRow(int, std::vector<QVariant>&) {
    throw Exception(QStringLiteral("Esta fonte de dados só é lida em sequência."));
}

bool StatementPartsSource::readNext(std::vector<QVariant>& values) {
    if (!advance())
        return false;
    // Moving the row out empties m_row, so the next advance fetches another instead of offering
    // this one again.
    const db::PgResultPtr row = std::move(m_row);
    values.resize(m_oids.size());
    // The types come from the first part, so later parts must return the same columns in the same
    // order. A null keeps its column's type.
    for (int c = 0; c < int(m_oids.size()); ++c)
        values[size_t(c)] =
            PQgetisnull(row.get(), 0, c)
                ? QVariant(m_types[size_t(c)])
                : db::valueFromText(PQgetvalue(row.get(), 0, c), PQgetlength(row.get(), 0, c),
                                    m_oids[size_t(c)]);
    return true;
}

void StatementPartsSource::close() {
    m_figuresRun.cancel();
    m_row.reset();
    // Rows left unread would keep the connection busy for the next statement; a part read to its
    // end leaves none.
    if (m_streaming)
        db::abandonRows(m_connection);
    m_streaming = false;
    // Back before the first part, so that open sends it again instead of returning at once.
    m_part = -1;
}

} // namespace plat::querysource
