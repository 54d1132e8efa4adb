#include "platform/querysource/QueryPartsSource.h"

#include "platform/app/Exceptions.h"

#include <QElapsedTimer>

namespace plat::querysource {

QueryPartsSource::QueryPartsSource(db::Query* query, const QString& parameter,
                                   const QStringList& values)
    : QueryRowSource(query), m_parameter(parameter), m_values(values) {
    if (m_values.isEmpty())
        throw Exception(QStringLiteral("A consulta em partes precisa de ao menos uma parte."));
}

void QueryPartsSource::sendPart(int index) {
    m_query->close();
    m_query->paramByName(m_parameter).setAsString(m_values[index]);
    m_part = index;
    m_handedOut = false;
    m_query->openLater();
}

void QueryPartsSource::open() {
    if (!m_query)
        throw Exception(QStringLiteral("O relatório não tem consulta de dados."));
    if (m_part >= 0)
        return;
    ++m_generation;
    sendPart(0);
    m_query->open(); // the columns are known from here on
}

QueryPartsSource::Step QueryPartsSource::step(bool wait) {
    for (;;) {
        if (m_part < 0 || !m_query)
            return Step::End;
        if (!m_query->active()) {
            if (!wait && !m_query->nextReady())
                return Step::Wait;
            m_query->open(); // the first row of the part sent last
        } else if (m_handedOut) {
            if (!wait && !m_query->nextReady())
                return Step::Wait;
            m_query->next();
            m_handedOut = false;
        }
        if (!m_query->eof())
            return Step::Row;
        if (m_part + 1 >= partCount())
            return Step::End;
        sendPart(m_part + 1);
    }
}

bool QueryPartsSource::atEnd() {
    return step(true) == Step::End;
}

bool QueryPartsSource::readNext(std::vector<QVariant>& values) {
    if (step(true) != Step::Row)
        return false;
    handOut(values);
    return true;
}

bool QueryPartsSource::nextReady() {
    return step(false) != Step::Wait;
}

bool QueryPartsSource::waitReady(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (step(false) == Step::Wait) {
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0 || !m_query->waitNextReady(int(left)))
            return false;
    }
    return true;
}

void QueryPartsSource::close() {
    if (m_query)
        m_query->close();
    m_part = -1;
    m_handedOut = false;
}

} // namespace plat::querysource
