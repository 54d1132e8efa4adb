/*
 * Builds the SQL text of a column search and rewrites a statement's condition and sort. condicao
 * joins the column expression to the operator's predicate and returns the value apart for binding,
 * with the same case mode applied to both sides. insereCondicao and substituiOrdenacao edit a list
 * of statement lines in place, guided by the anchor lines. ordenacaoAlternada needs no anchors: it
 * finds the clauses in the text and returns a new statement.
 */
#include "ui/PesquisaSql.h"

#include "platform/app/Exceptions.h"

namespace Pesquisa {

// Each name offered here needs an entry in the operadores table, or acha rejects it when the
// search runs.
const QStringList OperadoresIniciadoPrimeiro = {
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
const QStringList OperadoresContendoPrimeiro = {
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};

namespace {

// The null pointer marks a comparison; an empty prefix or suffix still means LIKE, because the
// pointer is tested and not the length.
struct Operador {
    const char* nome;
    const char* prefixo; // LIKE pattern around the value; null: a comparison
    const char* sufixo;
};

// ESCAPE '' keeps a backslash an ordinary character, as the host's LIKE reads it.
const Operador operadores[] = {
    {"Contendo", "%", "%"},  {"Iniciado", "", "%"},    {"Finalizado", "%", ""},
    {"=", nullptr, nullptr}, {"<", nullptr, nullptr},  {"<=", nullptr, nullptr},
    {">", nullptr, nullptr}, {">=", nullptr, nullptr}, {"<>", nullptr, nullptr},
};

// Matches the name exactly, case included. The reference stays valid because the table is static.
const Operador& acha(const QString& operador) {
    for (const Operador& o : operadores)
        if (operador == QLatin1String(o.nome))
            return o;
    throw plat::Exception(QStringLiteral("Operador de pesquisa inválido: \"%1\"").arg(operador));
}

QString parametro() {
    return QLatin1Char(':') + ParametroValor;
}

} // namespace

Predicado predicado(const QString& operador, const QString& valor) {
    const Operador& o = acha(operador);
    const QString v = valor.trimmed();
    // The typed text is trimmed first, so " abc " with "Iniciado" binds "abc%".
    if (o.prefixo) {
        return {QStringLiteral("LIKE CAST(%1 AS text) ESCAPE ''").arg(parametro()),
                QString(QLatin1String(o.prefixo) + v + QLatin1String(o.sufixo))};
    }
    // The host's database reads an empty text as null: the comparison then finds nothing.
    return {QStringLiteral("%1 %2").arg(operador, parametro()),
            v.isEmpty() ? QVariant() : QVariant(v)};
}

QString aspas(const QString& identificador) {
    QString s = identificador;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString expressaoColuna(const QString& coluna, Caixa caixa, const QString& operador) {
    const QString nome = aspas(coluna);
    // Looked up before the switch, so an unknown operator raises in every case mode.
    const bool like = acha(operador).prefixo != nullptr;
    switch (caixa) {
    case Caixa::Maiusculas:
        return QStringLiteral("UPPER(CAST(%1 AS text))").arg(nome);
    case Caixa::Minusculas:
        return QStringLiteral("LOWER(CAST(%1 AS text))").arg(nome);
    case Caixa::Identico:
        break;
    }
    // The bare column keeps its own type, so a numeric column puts 9 before 10; compared as text,
    // "10" would come before "9".
    return like ? QStringLiteral("CAST(%1 AS text)").arg(nome) : nome;
}

QString valorConformeCaixa(const QString& valor, Caixa caixa) {
    switch (caixa) {
    case Caixa::Maiusculas:
        return valor.toUpper();
    case Caixa::Minusculas:
        return valor.toLower();
    case Caixa::Identico:
        break;
    }
    return valor;
}

// Column nome, operator "=", Maiusculas and text "jo" give WHERE UPPER(CAST("nome" AS text)) =
// :PESQUISA_VALOR with "JO" bound.
Condicao condicao(const QString& coluna, const QString& operador, Caixa caixa,
                  const QString& texto) {
    if (coluna.isEmpty())
        throw plat::Exception(QStringLiteral("Nenhuma coluna escolhida para a pesquisa."));
    // A comparison's parameter takes the type of the expression it is compared with: text
    // inside UPPER/LOWER, the column's own type as typed.
    const Predicado p = predicado(operador, valorConformeCaixa(texto, caixa));
    // Both parts go through one arg call, so a column name that contains "%2" is not filled in by
    // the second part.
    return {QStringLiteral("WHERE %1 %2").arg(expressaoColuna(coluna, caixa, operador), p.texto),
            p.valor};
}

namespace {
int ultimaLinhaCom(const QStringList& linhas, const QString& texto) {
    for (int i = int(linhas.size()) - 1; i >= 0; --i)
        if (linhas[i].contains(texto))
            return i;
    return 0;
}
} // namespace

void insereCondicao(QStringList& linhas, const QString& linhaCondicao) {
    const int w = ultimaLinhaCom(linhas, AncoraWhere);
    const int o = ultimaLinhaCom(linhas, AncoraOrderBy);
    if (o > w)
        linhas.remove(w, o - w);
    linhas.insert(w, AncoraWhere);
    linhas.insert(w + 1, linhaCondicao);
}

void substituiOrdenacao(QStringList& linhas, const QString& coluna) {
    const int o = ultimaLinhaCom(linhas, AncoraOrderBy);
    // The ORDER BY anchor must be present: with none, the index is 0 and the whole list is
    // cleared.
    linhas.remove(o, linhas.size() - o);
    linhas << AncoraOrderBy << QStringLiteral("ORDER BY ") + aspas(coluna);
}

QString ordenacaoAlternada(const QStringList& linhas, const QString& coluna) {
    const QString texto = linhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
    const QString minusculo = texto.toLower();
    const int a = minusculo.indexOf(QLatin1String("where"));
    const int b = minusculo.indexOf(QLatin1String("order by"));
    // Takes off the line break added by the join above; otherwise ordemAtual could not equal the
    // bare column name below.
    auto semQuebraFinal = [](QString s) {
        if (s.endsWith(QLatin1Char('\n')))
            s.chop(1);
        return s;
    };
    QString condicaoAtual, ordemAtual, cabeca;
    if (a >= 0 && b < 0) {
        // Skips the five letters of "where" and one separator; the 9 used for "order by" is its
        // eight characters and one separator.
        condicaoAtual = semQuebraFinal(texto.mid(a + 6));
        cabeca = texto.left(a);
    } else if (a < 0 && b >= 0) {
        ordemAtual = semQuebraFinal(texto.mid(b + 9));
        cabeca = texto.left(b);
    } else if (a >= 0 && b >= 0) {
        condicaoAtual = texto.mid(a + 6, std::max(0, b - (a + 6)));
        ordemAtual = semQuebraFinal(texto.mid(b + 9));
        cabeca = texto.left(a);
    } else {
        cabeca = texto;
    }
    QString novo = cabeca;
    if (!condicaoAtual.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + condicaoAtual.trimmed();
    const QString nome = aspas(coluna);
    // The comment in the generated text is the memory of the toggle: a statement already sorted
    // ASC by this column turns to DESC, and one sorted DESC turns back to ASC.
    const QString direcao =
        texto.contains(QStringLiteral(" order by ") + nome + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    // A current order that is just the quoted column, with no direction, is dropped instead of
    // toggled.
    if (ordemAtual != nome)
        novo += QStringLiteral(" order by ") + nome + direcao;
    return novo;
}

} // namespace Pesquisa
