#pragma once
// A statement with its :NAME parameters written in as SQL text, for the places that run it
// outside a bound query: a view that tells the server's column types, EXPLAIN of a prepared
// statement, COPY in the benchmarks.
#include <QMap>
#include <QString>

// Each :NAME that the session layer binds (not in comments or quoted text) becomes the text
// given for NAME (in capitals), e.g. "2026" or "'00'"; comments are left out. Raises
// std::invalid_argument naming a parameter that has no text.
QString sqlComValores(const QString& instrucao, const QMap<QString, QString>& valores);
