#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

namespace plat::db {

void Param::setAsDateTime(const QDateTime& v)
{
    m_type = Type::DateTime;
    m_value = v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Query::Query(QObject* owner, const QString& databaseName) : QObject(owner), m_alias(databaseName) {}

Query::~Query()
{
    close();
}

void Query::setSql(const QStringList& lines)
{
    close();
    m_sql = lines;
}

void Query::setSqlText(const QString& text)
{
    setSql(text.split(QLatin1Char('\n')));
}

Param& Query::paramByName(const QString& name)
{
    return m_params[name.toUpper()];
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const QString& n : parse(m_sql.join(QLatin1Char('\n'))).occurrences)
        if (!names.contains(n))
            names << n;
    return names;
}

Query::Parsed Query::parse(const QString& s)
{
    Parsed out;
    out.text.reserve(s.size());
    const int n = s.size();
    int i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out.text += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.text += s.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('$')) {
            // dollar-quoted text: $tag$ ... $tag$
            int j = i + 1;
            while (j < n && isNameChar(s[j]) && !s[j].isDigit())
                ++j;
            if (j < n && s[j] == QLatin1Char('$')) {
                const QString tag = s.mid(i, j - i + 1);
                const int end = s.indexOf(tag, j + 1);
                const int stop = end < 0 ? n : end + tag.size();
                out.text += s.mid(i, stop - i);
                i = stop;
                continue;
            }
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && (s[i + 1] == QLatin1Char(':') || s[i + 1] == QLatin1Char('='))) {
                out.text += s.mid(i, 2);
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(s[j]))
                ++j;
            // "[1:2]" is an array slice, not a parameter
            const bool slice = i > 0 && (s[i - 1].isDigit() || s[i - 1] == QLatin1Char('['));
            if (j > i + 1 && !slice) {
                out.occurrences << s.mid(i + 1, j - i - 1).toUpper();
                out.text += QLatin1Char('?');
                i = j;
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}

Database* Query::resolveDatabase()
{
    Database* db = Database::findByAlias(m_alias);
    if (!db)
        throw EDatabaseError(QStringLiteral("Unknown database alias \"%1\"").arg(m_alias));
    if (!db->connected())
        db->open();
    return db;
}

void Query::run(bool returnsRows)
{
    close();
    Database* db = resolveDatabase();
    QSqlDatabase conn = db->connection();
    const Parsed parsed = parse(m_sql.join(QLatin1Char('\n')));
    for (const QString& name : parsed.occurrences) {
        auto it = m_params.constFind(name);
        if (it == m_params.constEnd() || !it->bound())
            throw EDatabaseError(QStringLiteral("Parameter \"%1\" has no value").arg(name));
    }
    auto q = std::make_unique<QSqlQuery>(conn);
    q->setForwardOnly(false);
    q->setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (parsed.occurrences.isEmpty()) {
        ok = q->exec(parsed.text);
    } else {
        ok = q->prepare(parsed.text);
        if (ok) {
            for (const QString& name : parsed.occurrences) {
                const Param& p = m_params[name];
                switch (p.type()) {
                case Param::Type::Null:
                    q->addBindValue(QVariant(QMetaType(QMetaType::QString)));
                    break;
                default:
                    q->addBindValue(p.value());
                }
            }
            ok = q->exec();
        }
    }
    if (!ok)
        raiseSqlError(conn, q->lastError());
    if (!returnsRows)
        return;
    m_query = std::move(q);
    m_database = db;
    db->registerDataset(this);
    m_active = true;
    m_count = m_query->isSelect() ? m_query->size() : 0;
    if (m_count < 0)
        m_count = 0;
    m_edits.clear();
    first();
    if (onAfterOpen)
        onAfterOpen(this);
}

void Query::open()
{
    run(true);
}

void Query::execSql()
{
    run(false);
}

void Query::close()
{
    if (m_database)
        m_database->unregisterDataset(this);
    m_database = nullptr;
    m_query.reset();
    m_active = false;
    m_count = 0;
    m_row = -1;
    m_eof = m_bof = true;
    m_edits.clear();
}

int Query::recordCount() const
{
    return m_active ? m_count : 0;
}

void Query::positionChanged()
{
    if (m_row >= 0 && m_row < m_count)
        m_query->seek(m_row);
}

void Query::first()
{
    m_row = m_count > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_count == 0;
    positionChanged();
}

void Query::next()
{
    if (m_row + 1 < m_count) {
        ++m_row;
        m_bof = false;
        positionChanged();
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    if (m_row > 0) {
        --m_row;
        m_eof = false;
        positionChanged();
    } else {
        m_bof = true;
    }
}

void Query::last()
{
    m_row = m_count - 1;
    m_eof = true;
    m_bof = m_count == 0;
    positionChanged();
}

void Query::moveTo(int row)
{
    if (m_count == 0)
        return;
    m_row = std::clamp(row, 0, m_count - 1);
    m_bof = m_eof = false;
    positionChanged();
}

int Query::fieldCount() const
{
    return m_query ? m_query->record().count() : 0;
}

QMetaType Query::fieldType(int column) const
{
    return m_query ? m_query->record().field(column).metaType() : QMetaType();
}

QStringList Query::fieldNames() const
{
    QStringList names;
    if (m_query) {
        const QSqlRecord r = m_query->record();
        for (int i = 0; i < r.count(); ++i)
            names << r.fieldName(i).toUpper();
    }
    return names;
}

QString Query::serverFieldName(int column) const
{
    return m_query ? m_query->record().fieldName(column) : QString();
}

bool Query::hasField(const QString& name) const
{
    return m_query && m_query->record().indexOf(name) >= 0;
}

Field Query::fieldByName(const QString& name) const
{
    if (!m_active)
        throw Exception(QStringLiteral("Query is not open: field \"%1\"").arg(name));
    const int i = m_query->record().indexOf(name);
    if (i < 0)
        throw Exception(QStringLiteral("Field \"%1\" not found").arg(name));
    return Field(this, i);
}

Field Query::field(int column) const
{
    if (!m_active || column < 0 || column >= fieldCount())
        throw Exception(QStringLiteral("Field index %1 out of range").arg(column));
    return Field(this, column);
}

QVariant Query::valueAt(int row, int column) const
{
    if (!m_active || row < 0 || row >= m_count)
        return {};
    auto it = m_edits.constFind(qint64(row) * 4096 + column);
    if (it != m_edits.constEnd())
        return *it;
    if (row != m_row)
        m_query->seek(row);
    QVariant v = m_query->value(column);
    if (row != m_row && m_row >= 0)
        m_query->seek(m_row);
    return v;
}

void Query::setValueAt(int row, int column, const QVariant& v)
{
    if (!m_active || row < 0 || row >= m_count)
        throw Exception(QStringLiteral("No current record to edit"));
    m_edits.insert(qint64(row) * 4096 + column, v);
}

QString Field::name() const
{
    return m_query->m_query->record().fieldName(m_column).toUpper();
}

QVariant Field::value() const
{
    return m_query->valueAt(m_query->m_row, m_column);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return v.toString();
}

double Field::asFloat() const
{
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    qint64 i = v.toLongLong(&ok);
    if (!ok)
        i = qRound64(v.toDouble());
    return i;
}

QDateTime Field::asDateTime() const
{
    return value().toDateTime();
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

QString Field::asDecimalText() const
{
    return value().toString();
}

void Field::setValue(const QVariant& v) const
{
    const_cast<Query*>(m_query)->setValueAt(m_query->m_row, m_column, v);
}

} // namespace plat::db
