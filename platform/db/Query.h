#pragma once
// A query on a database alias: the statement is a list of lines, parameters are named
// and bound once for every occurrence, rows are navigated and read by field name.
#include "platform/db/PgNative.h"
#include "platform/db/StatementLexer.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat::db {

class Database;
class Query;

// One named parameter; binding it fills every occurrence of its name.
class Param {
public:
    enum class Type { Unbound, Null, Float, Integer, String, Decimal, DateTime };
    void setAsFloat(double v) {
        m_type = Type::Float;
        m_value = v;
    }
    void setAsInteger(qint64 v) {
        m_type = Type::Integer;
        m_value = v;
    }
    void setAsString(const QString& v) {
        m_type = Type::String;
        m_value = v;
    }
    // Exact decimal text ("1234.56"); the SQL casts it to numeric.
    void setAsDecimal(const QString& v) {
        m_type = Type::Decimal;
        m_value = v;
    }
    // Sent as "YYYY-MM-DD HH:MM:SS" text; the SQL casts it.
    void setAsDateTime(const QDateTime& v);
    void clear() {
        m_type = Type::Null;
        m_value = QVariant();
    }
    Type type() const { return m_type; }
    const QVariant& value() const { return m_value; }
    bool bound() const { return m_type != Type::Unbound; }

private:
    Type m_type = Type::Unbound;
    QVariant m_value;
};

// A read view of one column of the current row.
class Field {
public:
    Field(const Query* query, int column) : m_query(query), m_column(column) {}
    QString name() const;
    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // Exact decimal text of a numeric column, as the server sent it.
    QString asDecimalText() const;
    // Local cached edit of the current row.
    void setValue(const QVariant& v) const;
    int column() const { return m_column; }

private:
    const Query* m_query;
    int m_column;
};

class Query : public QObject {
public:
    explicit Query(QObject* owner = nullptr,
                   const QString& databaseName = QStringLiteral("Data_Base"));
    ~Query() override;

    void setDatabaseName(const QString& alias) { m_alias = alias; }
    const QString& databaseName() const { return m_alias; }

    // Statement lines; changing them closes the query.
    QStringList& sql() { return m_sql; }
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSqlText(const QString& text);

    Param& paramByName(const QString& name);
    // Parameter names of the statement, in first-occurrence order (upper case).
    QStringList paramNames() const;

    // Forward-only: rows come from the server one at a time as they are read, so a result of
    // any size takes the memory of one row; only the current row can be read, and the
    // connection serves nothing else until the last row is read or the query is closed.
    void setUnidirectional(bool on) { m_unidirectional = on; }
    bool unidirectional() const { return m_unidirectional; }

    void open();
    // Forward-only: sends the statement and returns at once, while the server works on it;
    // open() then takes its first row (nextReady() says whether that would wait), and close()
    // cancels it.
    void openLater();
    void execSql();
    void close();
    bool active() const { return m_active; }
    // How many times the statement has run: its rows may differ from one run to the next.
    quint64 executions() const { return m_executions; }
    bool isEmpty() const { return recordCount() == 0; }
    // Forward-only, the rows read so far.
    int recordCount() const;

    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    // Forward-only: whether next() would answer now, without waiting for the server (always
    // true for a query that holds its whole result).
    bool nextReady() const;
    // Waits at most the given time for nextReady.
    bool waitNextReady(int milliseconds) const;
    bool bof() const { return m_bof; }
    int recNo() const { return m_row; }

    int fieldCount() const;
    // The column's type as the driver declares it (numeric columns are Double even
    // though their values arrive as exact decimal text).
    QMetaType fieldType(int column) const;
    QStringList fieldNames() const;
    // A column's name exactly as the server reports it (fieldNames() gives it upper-cased);
    // what a statement must quote to refer to that column.
    QString serverFieldName(int column) const;
    bool hasField(const QString& name) const;
    Field fieldByName(const QString& name) const;
    Field field(int column) const;
    QVariant valueAt(int row, int column) const;
    // The server's text of a column of the current row; false when it is null.
    bool rawValue(int column, const char*& text, int& length) const;
    void setValueAt(int row, int column, const QVariant& v);

    std::function<void(Query* sender)> onAfterOpen;

    // Called by a Database being destroyed.
    void forgetDatabase() { m_database = m_lastDatabase = nullptr; }

    // The statement as the server takes it, with its values and the connection of its
    // database: what a reader that goes on without this query (on a thread of its own) runs.
    struct Statement {
        PgConnection* connection;
        QString text; // placeholders $1..$n
        std::vector<std::optional<QByteArray>> values;
        QStringList names; // the parameter of each placeholder (upper case)
    };
    // The parameters named in later are left null, to be given their values in the statement
    // afterwards (by names); any other parameter without a value is an error.
    Statement statement(const QStringList& later = {});

    // The statement read as the server will take it (StatementLexer.h).
    using Parsed = LexedStatement;
    static Parsed parse(const QString& statement);

private:
    friend class Field;
    enum class Run { Command, Rows, RowsLater };
    void run(Run kind);
    void receiveFirstRow();
    void adopt(PgResultPtr result, Database* db);
    Database* resolveDatabase();
    int indexOf(const QString& name) const;
    void takeColumns(const PgResultHandle* result);
    const PgResultHandle* rowResult(int row, int& index) const;

    QString m_alias;
    QStringList m_sql;
    QHash<QString, Param> m_params;
    struct Column {
        QString serverName;
        QString name; // upper case
        unsigned int typeOid;
        QMetaType type;
    };
    PgResultPtr m_result;
    bool m_unidirectional = false;
    quint64 m_executions = 0;
    PgConnection* m_streaming = nullptr; // rows still coming on this connection
    PgConnection* m_sent = nullptr;      // sent by openLater, its first row not yet taken
    // Where the query ran last (see run); a statement sent is on this database.
    Database* m_lastDatabase = nullptr;
    PgConnection* m_lastConnection = nullptr;
    std::vector<Column> m_columns;
    Database* m_database = nullptr;
    bool m_active = false;
    int m_row = -1;
    int m_count = 0;
    bool m_eof = true;
    bool m_bof = true;
    QHash<qint64, QVariant> m_edits;
};

} // namespace plat::db
