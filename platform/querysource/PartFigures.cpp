/*
 * Runs a short statement ahead of a part and binds the columns of its single row to the part's
 * parameters. The order is statement, send, take, then bind, with ready or waitReady called in
 * between where blocking is unwanted. The connection pointer is the only state: send sets it, take
 * and cancel clear it, and the destructor cancels whatever is left.
 */
#include "platform/querysource/PartFigures.h"

#include "platform/app/Exceptions.h"
#include "platform/db/DbError.h"
#include "platform/db/PgNative.h"

#include <libpq-fe.h>

namespace plat::querysource {

namespace {

[[noreturn]] void notAParameter(const QString& name) {
    throw Exception(QStringLiteral("A instrução dos valores prévios tem a coluna \"%1\", que não é "
                                   "parâmetro da consulta.")
                        .arg(name));
}

} // namespace

PartFigures::~PartFigures() {
    cancel();
}

db::Query::Statement PartFigures::statement(db::Query& figures, db::Query& part) {
    for (const QString& name : figures.paramNames())
        figures.paramByName(name) = part.paramByName(name);
    return figures.statement();
}

QStringList PartFigures::unbound(db::Query& part) {
    QStringList names;
    for (const QString& name : part.paramNames())
        if (!part.paramByName(name).bound())
            names << name;
    return names;
}

void PartFigures::send(const db::Query::Statement& figures) {
    // A statement still pending is abandoned first. The pointer is set last, so a send that throws
    // leaves nothing pending.
    cancel();
    db::sendParams(figures.connection, figures.text, figures.values);
    m_connection = figures.connection;
}

bool PartFigures::ready() const {
    // With nothing pending there is nothing to wait for, so the answer is true.
    return !m_connection || db::rowReady(m_connection);
}

bool PartFigures::waitReady(int milliseconds) const {
    return !m_connection || db::waitForRow(m_connection, milliseconds);
}

PartFigures::Values PartFigures::take() {
    if (!m_connection)
        throw Exception(QStringLiteral("Não há instrução de valores prévios em andamento."));
    // An error leaves the connection idle, and so nothing pending.
    db::PgConnection* connection = std::exchange(m_connection, nullptr);
    db::PgResultPtr row = db::nextRow(connection);
    if (!row)
        throw Exception(QStringLiteral("A instrução dos valores prévios não trouxe linha."));
    // Asks for one more row: none means the answer was exactly one row, and a further one makes
    // the rest be abandoned before the error is thrown.
    if (db::nextRow(connection)) {
        db::abandonRows(connection);
        throw Exception(
            QStringLiteral("A instrução dos valores prévios trouxe mais de uma linha."));
    }
    Values values;
    for (int c = 0; c < PQnfields(row.get()); ++c) {
        // Upper case lets the name match the part's parameter names, which bind compares exactly.
        const QString name = QString::fromUtf8(PQfname(row.get(), c)).toUpper();
        if (PQgetisnull(row.get(), 0, c))
            values.emplace_back(name, std::nullopt);
        else
            values.emplace_back(
                name, QByteArray(PQgetvalue(row.get(), 0, c), PQgetlength(row.get(), 0, c)));
    }
    return values;
}

void PartFigures::cancel() {
    if (m_connection)
        db::abandonRows(std::exchange(m_connection, nullptr));
}

void PartFigures::bind(db::Query& part, const Values& values) {
    const QStringList names = part.paramNames();
    for (const auto& [name, value] : values) {
        if (!names.contains(name))
            notAParameter(name);
        if (value)
            part.paramByName(name).setAsString(QString::fromUtf8(*value));
        else
            part.paramByName(name).clear();
    }
}

void PartFigures::bind(db::Query::Statement& part, const Values& values, const QStringList& later) {
    // Names are struck off as columns supply them; a null column counts as supplied.
    QStringList missing = later;
    for (const auto& [name, value] : values) {
        bool found = false;
        // Runs on after a match, so a name held at several positions is filled at each: with names
        // A, B, A, column A sets positions 0 and 2.
        for (qsizetype i = 0; i < part.names.size(); ++i)
            if (part.names[i] == name) {
                part.values[size_t(i)] = value;
                found = true;
            }
        if (!found)
            notAParameter(name);
        missing.removeAll(name);
    }
    if (!missing.isEmpty())
        throw db::EDatabaseError(
            QStringLiteral("O parâmetro \"%1\" não tem valor").arg(missing.front()));
}

void readFigures(db::Query& figures, db::Query& part) {
    PartFigures run;
    run.send(PartFigures::statement(figures, part));
    PartFigures::bind(part, run.take());
}

} // namespace plat::querysource
