#include "tests/support/SqlComValores.h"

#include "platform/db/Query.h"

#include <stdexcept>

QString sqlComValores(const QString& instrucao, const QMap<QString, QString>& valores) {
    // The session layer's own reading finds the parameters, so the text run here is the one
    // the report's query runs. It marks each with '?'; a '?' of the statement itself would
    // be taken for one.
    const auto lido = plat::db::Query::parse(instrucao);
    if (lido.text.count(QLatin1Char('?')) != lido.occurrences.size())
        throw std::invalid_argument("the statement has a '?' of its own");
    QString sql;
    sql.reserve(lido.text.size());
    qsizetype n = 0;
    for (const QChar c : lido.text) {
        if (c != QLatin1Char('?')) {
            sql += c;
            continue;
        }
        const QString& nome = lido.occurrences.at(n++);
        const auto valor = valores.constFind(nome);
        if (valor == valores.constEnd())
            throw std::invalid_argument("no value for parameter :" + nome.toStdString());
        sql += *valor;
    }
    return sql;
}
