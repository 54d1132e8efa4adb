/*
 * Binds named parameters to a statement, runs it and moves a cursor over its rows. Opening goes
 * through run, which closes the query, builds the statement and ends in adopt, directly or by way
 * of receiveFirstRow. Normally m_result holds all rows and m_row is an index into it; forward-only
 * it holds just the current row, while m_sent or m_streaming marks the connection as occupied.
 * Those two must be cleared whenever the connection becomes idle, since close() cancels whatever
 * they point to.
 */
#include "platform/db/Query.h"

#include "platform/format/ValueText.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/StatementLexer.h"

#include <libpq-fe.h>
#include <utility>

namespace plat::db {

void Param::setAsDateTime(const QDateTime& v) {
    // the wall clock as it reads, never shifted through a zone
    m_type = Type::DateTime;
    // Fractions of a second are dropped: 10:20:30.750 goes out as 10:20:30.
    m_value = QStringLiteral("%1 %2").arg(v.date().toString(QStringLiteral("yyyy-MM-dd")),
                                          v.time().toString(QStringLiteral("HH:mm:ss")));
}

Query::Query(QObject* owner, const QString& databaseName) : QObject(owner), m_alias(databaseName) {}

Query::~Query() {
    close();
}

void Query::setSql(const QStringList& lines) {
    close();
    m_sql = lines;
}

void Query::setSqlText(const QString& text) {
    setSql(text.split(QLatin1Char('\n')));
}

// Upper case is the form in which statement() looks names up. A new name is added unbound, which
// may move the other entries, so use the reference before asking for another name.
Param& Query::paramByName(const QString& name) {
    return m_params[name.toUpper()];
}

QStringList Query::paramNames() const {
    QStringList names;
    for (const QString& n : parse(m_sql.join(QLatin1Char('\n'))).occurrences)
        if (!names.contains(n))
            names << n;
    return names;
}

Query::Parsed Query::parse(const QString& s) {
    return lexStatement(s);
}

Database* Query::resolveDatabase() {
    Database* db = Database::findByAlias(m_alias);
    if (!db)
        throw EDatabaseError(
            QStringLiteral("Não há banco de dados com o alias \"%1\"").arg(m_alias));
    if (!db->connected())
        db->open();
    return db;
}

// Builds the statement without running it, though it may open the database. There is one value per
// occurrence: A, B, A gives three, the first and third equal, and names runs parallel to them. The
// names in later are compared as given, so they must be upper case.
Query::Statement Query::statement(const QStringList& later) {
    Database* db = resolveDatabase();
    Statement out{nativeConnection(db->connection()), {}, {}, {}};
    m_lastDatabase = db;
    m_lastConnection = out.connection;
    const Parsed parsed = parse(m_sql.join(QLatin1Char('\n')));
    out.text = parsed.numbered;
    out.values.reserve(parsed.occurrences.size());
    out.names = parsed.occurrences;
    for (const QString& name : parsed.occurrences) {
        if (later.contains(name)) {
            out.values.emplace_back(std::nullopt);
            continue;
        }
        auto it = m_params.constFind(name);
        if (it == m_params.constEnd() || !it->bound())
            throw EDatabaseError(QStringLiteral("O parâmetro \"%1\" não tem valor").arg(name));
        if (it->type() == Param::Type::Null)
            out.values.emplace_back(std::nullopt);
        else
            out.values.emplace_back(it->value().toString().toUtf8());
    }
    return out;
}

void Query::run(Run kind) {
    // Must come before the activity test below: unread rows of this same query are cancelled here
    // and are not taken for another query's.
    close();
    const Statement st = statement();
    Database* db = m_lastDatabase;
    PgConnection* conn = st.connection;
    // libpq would silently drop the rows still coming for a forward-only query
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        throw EDatabaseError(QStringLiteral("A conexão ainda está lendo as linhas de outra "
                                            "consulta; feche-a ou leia-a até o fim antes."));
    if (kind == Run::Command) {
        execParams(conn, st.text, st.values);
        return;
    }
    // Counted before the server is asked, so a failed run counts too.
    ++m_executions;
    if (!m_unidirectional) {
        adopt(execParams(conn, st.text, st.values), db);
        return;
    }
    sendParams(conn, st.text, st.values);
    m_sent = conn;
    if (kind == Run::Rows)
        receiveFirstRow();
}

void Query::receiveFirstRow() {
    // Cleared before reading: if nextRow throws, the connection is already idle and close() must
    // not cancel anything on it.
    PgConnection* conn = std::exchange(m_sent, nullptr);
    PgResultPtr end;
    PgResultPtr result = nextRow(conn, &end);
    if (result)
        m_streaming = conn;
    else
        result = std::move(end);
    adopt(std::move(result), m_lastDatabase);
}

// Needs a closed query, because first() refuses a forward-only one whose m_row is above 0. Columns
// are read before the result changes hands. onAfterOpen comes last, when the query is active and
// on its first row, if it has one.
void Query::adopt(PgResultPtr result, Database* db) {
    takeColumns(result.get());
    m_result = std::move(result);
    m_database = db;
    db->registerDataset(this);
    m_active = true;
    // Forward-only this is 1 or 0 at first, and next() adds to it.
    m_count = PQresultStatus(m_result.get()) == PGRES_COMMAND_OK ? 0 : PQntuples(m_result.get());
    m_edits.clear();
    first();
    if (onAfterOpen)
        onAfterOpen(this);
}

void Query::takeColumns(const PgResultHandle* result) {
    const int columnCount = PQnfields(result);
    m_columns.clear();
    m_columns.reserve(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        const QString name = QString::fromUtf8(PQfname(result, c));
        const Oid type = PQftype(result, c);
        m_columns.push_back({name, name.toUpper(), type, metaTypeOf(type)});
    }
}

void Query::open() {
    if (m_sent)
        receiveFirstRow();
    else
        run(Run::Rows);
}

void Query::openLater() {
    if (!m_unidirectional)
        throw Exception(
            QStringLiteral("Só uma consulta lida em sequência pode ser aberta depois."));
    run(Run::RowsLater);
}

void Query::execSql() {
    run(Run::Command);
}

// Keeps the statement and its parameters, so the query can be opened again. Rows still coming are
// cancelled and drained, as the connection could serve nothing else before that.
void Query::close() {
    if (m_database)
        m_database->unregisterDataset(this);
    m_database = nullptr;
    if (m_streaming)
        abandonRows(std::exchange(m_streaming, nullptr));
    if (m_sent)
        abandonRows(std::exchange(m_sent, nullptr));
    m_result.reset();
    m_columns.clear();
    m_active = false;
    m_count = 0;
    m_row = -1;
    m_eof = m_bof = true;
    m_edits.clear();
}

int Query::recordCount() const {
    return m_active ? m_count : 0;
}

void Query::first() {
    if (m_unidirectional && m_row > 0)
        throw Exception(QStringLiteral("Uma consulta unidirecional não volta à primeira linha"));
    m_row = m_count > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_count == 0;
}

void Query::next() {
    if (m_unidirectional) {
        if (m_eof)
            return;
        // at the end, or on an error, the connection is idle again
        PgConnection* conn = std::exchange(m_streaming, nullptr);
        PgResultPtr row = conn ? nextRow(conn) : nullptr;
        // At the end m_row and m_result stay on the last row: with three rows, the third call sets
        // m_eof and m_row remains 2.
        if (!row) {
            m_eof = true;
            return;
        }
        m_streaming = conn;
        m_result = std::move(row);
        ++m_row;
        ++m_count;
        m_bof = false;
        return;
    }
    if (m_row + 1 < m_count) {
        ++m_row;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

bool Query::nextReady() const {
    return waitNextReady(0);
}

bool Query::waitNextReady(int milliseconds) const {
    // Tested first, because before open() the query is still marked as at its end and the next
    // test would answer true.
    if (m_sent)
        return waitForRow(m_sent, milliseconds);
    if (!m_unidirectional || m_eof || !m_streaming)
        return true;
    return waitForRow(m_streaming, milliseconds);
}

void Query::prior() {
    if (m_unidirectional)
        throw Exception(QStringLiteral("Uma consulta unidirecional lê as linhas somente em ordem"));
    if (m_row > 0) {
        --m_row;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void Query::last() {
    if (m_unidirectional)
        throw Exception(QStringLiteral("Uma consulta unidirecional lê as linhas somente em ordem"));
    // Sets m_eof at once, where next() needs one more step beyond the last row. Without rows m_row
    // becomes -1.
    m_row = m_count - 1;
    m_eof = true;
    m_bof = m_count == 0;
}

void Query::moveTo(int row) {
    if (m_unidirectional)
        throw Exception(QStringLiteral("Uma consulta unidirecional lê as linhas somente em ordem"));
    if (m_count == 0)
        return;
    // With 10 rows, -5 goes to 0 and 12 to 9.
    m_row = std::clamp(row, 0, m_count - 1);
    m_bof = m_eof = false;
}

int Query::fieldCount() const {
    return int(m_columns.size());
}

QMetaType Query::fieldType(int column) const {
    return column >= 0 && column < fieldCount() ? m_columns[column].type : QMetaType();
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (const Column& c : m_columns)
        names << c.name;
    return names;
}

QString Query::serverFieldName(int column) const {
    return column >= 0 && column < fieldCount() ? m_columns[column].serverName : QString();
}

// Of columns whose names differ in case alone or not at all, the first is found.
int Query::indexOf(const QString& name) const {
    for (int c = 0; c < fieldCount(); ++c)
        if (m_columns[c].serverName.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool Query::hasField(const QString& name) const {
    return indexOf(name) >= 0;
}

Field Query::fieldByName(const QString& name) const {
    if (!m_active)
        throw Exception(QStringLiteral("A consulta não está aberta: campo \"%1\"").arg(name));
    const int i = indexOf(name);
    if (i < 0)
        throw Exception(QStringLiteral("Campo \"%1\" não encontrado").arg(name));
    // The field holds a column but no row, so it follows the cursor. It must not outlive the
    // query.
    return Field(this, i);
}

Field Query::field(int column) const {
    if (!m_active || column < 0 || column >= fieldCount())
        throw Exception(QStringLiteral("Índice de campo fora do intervalo: %1").arg(column));
    return Field(this, column);
}

// Finds the result that holds a row, and the row's index in it. Forward-only with m_row at 5, row
// 5 gives index 0, while row 4 gives -1 and so null.
const PgResultHandle* Query::rowResult(int row, int& index) const {
    if (!m_active || row < 0 || row >= m_count)
        return nullptr;
    // forward-only, the result in hand holds the current row alone
    index = m_unidirectional ? row - m_row : row;
    return index == 0 || !m_unidirectional ? m_result.get() : nullptr;
}

QVariant Query::valueAt(int row, int column) const {
    if (column < 0 || column >= fieldCount())
        return {};
    if (!m_edits.isEmpty()) {
        // An edit hides the server's value. Keys are unique while columns stay below 4096: row 2,
        // column 3 is 8195. In plain int the product would overflow from row 524288.
        auto it = m_edits.constFind(qint64(row) * 4096 + column);
        if (it != m_edits.constEnd())
            return *it;
    }
    int index = 0;
    const PgResultHandle* result = rowResult(row, index);
    if (!result)
        return {};
    const Column& c = m_columns[column];
    // A null still carries its column's type.
    if (PQgetisnull(result, index, column))
        return QVariant(c.type);
    return valueFromText(PQgetvalue(result, index, column), PQgetlength(result, index, column),
                         c.typeOid);
}

// Ignores local edits. The text belongs to m_result, so it is gone after close() or, forward-only,
// once next() brings another row.
bool Query::rawValue(int column, const char*& text, int& length) const {
    int index = 0;
    const PgResultHandle* result = rowResult(m_row, index);
    if (!result || column < 0 || column >= fieldCount() || PQgetisnull(result, index, column))
        return false;
    text = PQgetvalue(result, index, column);
    length = PQgetlength(result, index, column);
    return true;
}

// The edit stays in memory until close(); nothing is sent to the server.
void Query::setValueAt(int row, int column, const QVariant& v) {
    if (!m_active || row < 0 || row >= m_count)
        throw Exception(QStringLiteral("Não há registro corrente para editar"));
    m_edits.insert(qint64(row) * 4096 + column, v);
}

QString Field::name() const {
    return m_query->m_columns[m_column].name;
}

QVariant Field::value() const {
    return m_query->valueAt(m_query->m_row, m_column);
}

bool Field::isNull() const {
    return value().isNull();
}

// The declared type goes along because a numeric's value is a string, although its column says
// Double.
QString Field::asString() const {
    return plat::format::valueText(value(), m_query->fieldType(m_column));
}

// Null reads as 0.0, so isNull() is needed to tell it from a real zero.
double Field::asFloat() const {
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 Field::asInteger() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // A numeric such as "12.7" fails as an integer, is read as a double and rounded to 13.
    bool ok = false;
    qint64 i = v.toLongLong(&ok);
    if (!ok)
        i = qRound64(v.toDouble());
    return i;
}

QDateTime Field::asDateTime() const {
    return value().toDateTime();
}

QByteArray Field::asBytes() const {
    return value().toByteArray();
}

QString Field::asDecimalText() const {
    return value().toString();
}

// Without a current row m_row is -1 and setValueAt throws.
void Field::setValue(const QVariant& v) const {
    const_cast<Query*>(m_query)->setValueAt(m_query->m_row, m_column, v);
}

} // namespace plat::db
