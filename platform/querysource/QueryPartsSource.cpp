/*
 * Presents several runs of one query as a single stream of rows. step() drives it: it binds
 * figures, opens the part sent, moves past the row handed out and sends the next part when one
 * ends. With a lead query, the lead's rows are handed out first, and the first part's opening rows
 * are then checked against them and returned as completions. The part index is -1 before open()
 * and again after close(), so open() must come before reading.
 */
#include "platform/querysource/QueryPartsSource.h"

#include "platform/app/Exceptions.h"

#include <QElapsedTimer>
#include <algorithm>

namespace plat::querysource {

QueryPartsSource::QueryPartsSource(db::Query* query, const QString& parameter,
                                   const QStringList& values)
    : QueryRowSource(query), m_parameter(parameter), m_values(values) {
    if (m_values.isEmpty())
        throw Exception(QStringLiteral("A consulta em partes precisa de ao menos uma parte."));
}

void QueryPartsSource::sendPart(int index) {
    m_query->close();
    // Set before the figures are sent, because their statement copies its parameters from this
    // query.
    m_query->paramByName(m_parameter).setAsString(m_values[index]);
    m_part = index;
    m_handedOut = false;
    if (m_figures)
        m_figuresRun.send(PartFigures::statement(*m_figures, *m_query));
    else
        m_query->openLater();
}

bool QueryPartsSource::figuresIn(bool wait) {
    if (!m_figuresRun.pending())
        return true;
    if (!wait && !m_figuresRun.ready())
        return false;
    // take() ends the pending state, so a part's figures are bound and the part sent just once;
    // when waiting, this is where the call blocks for the row.
    PartFigures::bind(*m_query, m_figuresRun.take());
    m_query->openLater();
    return true;
}

void QueryPartsSource::setLead(db::Query* lead, const QStringList& lateColumns) {
    m_lead = lead;
    m_lateNames.clear();
    for (const QString& c : lateColumns)
        m_lateNames << c.toUpper();
}

void QueryPartsSource::open() {
    if (!m_query)
        throw Exception(QStringLiteral("O relatório não tem consulta de dados."));
    if (m_part >= 0)
        return;
    ++m_generation;
    m_early.clear();
    m_earlyNames.clear();
    m_earlyTypes.clear();
    m_earlyHandedOut = 0;
    m_firstPartRows = 0;
    m_completed = -1;
    // Comes before sendPart, so a lead that throws leaves the part index at -1 and open() can be
    // tried again.
    if (m_lead)
        readLead();
    sendPart(0);
    // With a lead, the column names and types come from its fields, so the first part can stay
    // under way while the early rows are handed out.
    if (!m_lead) {
        figuresIn(true);
        m_query->open(); // the columns are known from here on
    }
}

void QueryPartsSource::readLead() {
    // One statement at a time on the connection: the lead is read whole before the first part
    // is sent.
    m_lead->close();
    m_lead->paramByName(m_parameter).setAsString(m_values[0]);
    m_lead->open();
    m_earlyNames = m_lead->fieldNames();
    for (int c = 0; c < m_lead->fieldCount(); ++c)
        m_earlyTypes.push_back(m_lead->fieldType(c));
    m_lateColumns.clear();
    for (const QString& name : m_lateNames) {
        const int c = int(m_earlyNames.indexOf(name));
        if (c < 0)
            throw Exception(QStringLiteral("A consulta inicial não tem o campo \"%1\".").arg(name));
        m_lateColumns.push_back(c);
    }
    const int columns = m_lead->fieldCount();
    while (!m_lead->eof()) {
        std::vector<QVariant> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row[size_t(c)] = m_lead->valueAt(m_lead->recNo(), c);
        m_early.push_back(std::move(row));
        m_lead->next();
    }
    m_lead->close();
}

void QueryPartsSource::checkEarly(const std::vector<QVariant>& values, int row) const {
    const std::vector<QVariant>& early = m_early[size_t(row)];
    // The columns are the same for every row of the part: compared once, on its first.
    bool same = values.size() == early.size() && (row > 0 || m_query->fieldNames() == m_earlyNames);
    for (size_t c = 0; same && c < values.size(); ++c)
        if (std::find(m_lateColumns.begin(), m_lateColumns.end(), int(c)) == m_lateColumns.end())
            same = values[c] == early[c];
    if (!same)
        throw Exception(QStringLiteral("Os dados do relatório mudaram enquanto ele era lido (linha "
                                       "%1). Gere o relatório de novo.")
                            .arg(row + 1));
}

QStringList QueryPartsSource::fieldNames() const {
    return m_earlyNames.isEmpty() ? QueryRowSource::fieldNames() : m_earlyNames;
}

QMetaType QueryPartsSource::fieldType(int column) const {
    if (m_earlyNames.isEmpty())
        return QueryRowSource::fieldType(column);
    return column >= 0 && size_t(column) < m_earlyTypes.size() ? m_earlyTypes[size_t(column)]
                                                               : QMetaType();
}

QueryPartsSource::Step QueryPartsSource::step(bool wait) {
    if (m_part >= 0 && m_earlyHandedOut < m_early.size())
        return Step::Row;
    for (;;) {
        if (m_part < 0 || !m_query)
            return Step::End;
        if (!figuresIn(wait))
            return Step::Wait;
        if (!m_query->active()) {
            if (!wait && !m_query->nextReady())
                return Step::Wait;
            m_query->open(); // the first row of the part sent last
        } else if (m_handedOut) {
            if (!wait && !m_query->nextReady())
                return Step::Wait;
            m_query->next();
            // Cleared so that calling step() again stays on this row instead of skipping it.
            m_handedOut = false;
        }
        if (!m_query->eof())
            return Step::Row;
        // The first part must bring at least as many rows as the lead: with 50 early rows and only
        // 48 here, reading stops with an error.
        if (m_part == 0 && size_t(m_firstPartRows) < m_early.size())
            throw Exception(QStringLiteral("Os dados do relatório mudaram enquanto ele era lido "
                                           "(faltam linhas). Gere o relatório de novo."));
        if (m_part + 1 >= partCount())
            return Step::End;
        // Loops instead of returning, so parts without rows are passed over: if the second of
        // three is empty, a waiting call goes on to the third.
        sendPart(m_part + 1);
    }
}

bool QueryPartsSource::atEnd() {
    // A row found here is not consumed; the next readNext returns it.
    return step(true) == Step::End;
}

bool QueryPartsSource::readNext(std::vector<QVariant>& values) {
    m_completed = -1;
    if (m_part >= 0 && m_earlyHandedOut < m_early.size()) {
        // Copied, not moved, because checkEarly later compares the first part's row with it.
        values = m_early[m_earlyHandedOut++];
        return true;
    }
    if (step(true) != Step::Row)
        return false;
    handOut(values);
    // With 3 early rows, calls 1 to 3 return those, calls 4 to 6 return the part's rows 0 to 2 and
    // set the completed row to 0, 1 and 2, and call 7 returns a new row with -1.
    if (m_part == 0 && size_t(m_firstPartRows) < m_early.size()) {
        const int row = m_firstPartRows;
        checkEarly(values, row);
        // Checked: only its late cells are wanted from here on.
        std::vector<QVariant>().swap(m_early[size_t(row)]);
        m_completed = row;
    }
    if (m_part == 0)
        ++m_firstPartRows;
    return true;
}

bool QueryPartsSource::nextReady() {
    // The end counts as ready too, and the call may itself bind figures or send the next part.
    return step(false) != Step::Wait;
}

bool QueryPartsSource::waitReady(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (step(false) == Step::Wait) {
        // The time is shared by all waits of the loop: of 200 ms, figures that take 150 leave 50
        // for the part.
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0)
            return false;
        const bool answered = m_figuresRun.pending() ? m_figuresRun.waitReady(int(left))
                                                     : m_query->waitNextReady(int(left));
        if (!answered)
            return false;
    }
    return true;
}

void QueryPartsSource::close() {
    m_figuresRun.cancel();
    if (m_query)
        m_query->close();
    if (m_lead)
        m_lead->close();
    // Lets the next open() start over from the first part; the early rows stay held until then.
    m_part = -1;
    m_handedOut = false;
}

} // namespace plat::querysource
