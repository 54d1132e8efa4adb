#pragma once
// The statement work of the search dialogs, without any window: the anchor lines, the
// search condition (the typed value is always a bound parameter, never SQL text), the
// ordering line and the toggling sort of a caller's own statement.
#include <QString>
#include <QStringList>
#include <QVariant>

// Search style of the dialogs: a plain list, or the search panel shown.
enum pgStyle { pgSingle, pgWordSearch };

namespace Pesquisa {

inline const QString AncoraWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString AncoraOrderBy = QStringLiteral("/* Clausula ORDER BY */");
// The parameter that carries the typed value (or the LIKE pattern made from it).
inline const QString ParametroValor = QStringLiteral("PESQUISA_VALOR");

// Operator lists, in the order each dialog offers them.
extern const QStringList OperadoresIniciadoPrimeiro; // "Iniciado", "Finalizado", "Contendo", ...
extern const QStringList OperadoresContendoPrimeiro; // "Contendo", "Iniciado", "Finalizado", ...

enum class Caixa { Maiusculas, Minusculas, Identico };

// What follows the column expression in the condition line, and the value bound to
// ParametroValor (a null variant when the value is empty and the operator compares).
struct Predicado {
    QString texto;
    QVariant valor;
};

// Raises plat::Exception for an operator outside the lists.
Predicado predicado(const QString& operador, const QString& valor);

// A column name in double quotes, inner double quotes doubled.
QString aspas(const QString& identificador);

// The column as the condition compares it: inside UPPER/LOWER for those case modes, as
// text for LIKE, bare (typed as the column) for a comparison as typed.
QString expressaoColuna(const QString& coluna, Caixa caixa, const QString& operador);
QString valorConformeCaixa(const QString& valor, Caixa caixa);

// The condition line "WHERE <column expression> <predicate>" and the value to bind.
struct Condicao {
    QString linha;
    QVariant valor;
};
Condicao condicao(const QString& coluna, const QString& operador, Caixa caixa,
                  const QString& texto);

// Drops any earlier condition between the anchors and puts the anchor and the new
// condition line back where the WHERE anchor was.
void insereCondicao(QStringList& linhas, const QString& linhaCondicao);
// Replaces everything from the ORDER BY anchor on by the anchor and "ORDER BY <column>".
void substituiOrdenacao(QStringList& linhas, const QString& coluna);

// The toggling title sort of a caller's statement text: the new statement (one line).
QString ordenacaoAlternada(const QStringList& linhas, const QString& coluna);

} // namespace Pesquisa
