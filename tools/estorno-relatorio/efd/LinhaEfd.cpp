/*
 * Splits, reads and rewrites the text of single lines, with no state between calls. Fields are
 * views into the line they came from, so they live no longer than it does, while the functions
 * that build text return their own QByteArray. Amounts are whole cents throughout, which keeps
 * sums and comparisons exact.
 */
#include "tools/estorno-relatorio/efd/LinhaEfd.h"

#include <QChar>

namespace Estorno::Efd {

std::vector<std::string_view> campos(std::string_view linha) {
    std::vector<std::string_view> c;
    // The outer bars are dropped before splitting, so "|E110|a||" gives "E110", "a" and "": empty
    // fields keep their place and the numbering holds.
    if (linha.size() < 2 || linha.front() != '|' || linha.back() != '|')
        return c;
    const std::string_view dentro = linha.substr(1, linha.size() - 2);
    size_t inicio = 0;
    for (;;) {
        const size_t barra = dentro.find('|', inicio);
        if (barra == std::string_view::npos) {
            c.push_back(dentro.substr(inicio));
            return c;
        }
        c.push_back(dentro.substr(inicio, barra - inicio));
        inicio = barra + 1;
    }
}

std::string_view campo(const std::vector<std::string_view>& c, size_t n) {
    return n >= 1 && n <= c.size() ? c[n - 1] : std::string_view();
}

// Fields are joined again with their bars. Numbers in novos beyond the line's last field are
// ignored, so a line is never lengthened, and a line that campos rejects comes out as "|".
QByteArray comCampos(std::string_view linha, const std::map<int, QByteArray>& novos) {
    const auto c = campos(linha);
    QByteArray t = "|";
    for (size_t i = 0; i < c.size(); ++i) {
        const auto it = novos.find(int(i + 1));
        t += it != novos.end() ? it->second : bytes(c[i]);
        t += '|';
    }
    return t;
}

std::string_view registro(std::string_view linha) {
    if (linha.size() < 6 || linha[0] != '|' || linha[5] != '|')
        return {};
    // Only digits and capitals are accepted. A result that is not empty has exactly four
    // characters, which chaveRegistro relies on.
    for (size_t i = 1; i < 5; ++i) {
        const char c = linha[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return {};
    }
    return linha.substr(1, 4);
}

std::optional<qint64> centavos(std::string_view texto) {
    const size_t virgula = texto.find(',');
    const std::string_view inteiro = texto.substr(0, virgula);
    const std::string_view decimais =
        virgula == std::string_view::npos ? std::string_view() : texto.substr(virgula + 1);
    // Fifteen digits before the comma keep the value in cents below 10^17, well inside qint64. A
    // comma with nothing after it is refused.
    if (inteiro.empty() || inteiro.size() > 15 || decimais.size() > 2 ||
        (virgula != std::string_view::npos && decimais.empty()))
        return std::nullopt;
    qint64 valor = 0;
    for (char c : inteiro) {
        if (c < '0' || c > '9')
            return std::nullopt;
        valor = valor * 10 + (c - '0');
    }
    qint64 fracao = 0;
    for (size_t i = 0; i < 2; ++i) {
        // A missing decimal counts as zero: "12,5" becomes 12 * 100 + 50 = 1250.
        const char c = i < decimais.size() ? decimais[i] : '0';
        if (c < '0' || c > '9')
            return std::nullopt;
        fracao = fracao * 10 + (c - '0');
    }
    return valor * 100 + fracao;
}

QByteArray textoValor(qint64 centavos) {
    // The sign is written apart because dividing would lose it: -5 has 0 whole units and must give
    // "-0,05". The two remainder digits are written one by one so that 5 gives "05".
    QByteArray t;
    if (centavos < 0) {
        t += '-';
        centavos = -centavos;
    }
    t += QByteArray::number(centavos / 100);
    t += ',';
    const qint64 resto = centavos % 100;
    t += char('0' + resto / 10);
    t += char('0' + resto % 10);
    return t;
}

std::optional<QDate> data(std::string_view t) {
    if (t.size() != 8)
        return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9')
            return std::nullopt;
    const auto n = [&](size_t i, size_t k) {
        int v = 0;
        for (size_t j = i; j < i + k; ++j)
            v = v * 10 + (t[j] - '0');
        return v;
    };
    // QDate rejects days the calendar does not have, such as "31022024".
    const QDate d(n(4, 4), n(2, 2), n(0, 2));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QByteArray textoData(QDate d) {
    return d.toString(QStringLiteral("ddMMyyyy")).toLatin1();
}

QByteArray digitos(std::string_view texto) {
    QByteArray d;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            d += c;
    return d;
}

QByteArray numeroNormalizado(std::string_view texto) {
    while (!texto.empty() && texto.front() == ' ')
        texto.remove_prefix(1);
    while (!texto.empty() && texto.back() == ' ')
        texto.remove_suffix(1);
    // Empty text passes this test as well, and like "000" it ends up as "0".
    bool soDigitos = true;
    for (char c : texto)
        soDigitos = soDigitos && c >= '0' && c <= '9';
    if (soDigitos) {
        while (!texto.empty() && texto.front() == '0')
            texto.remove_prefix(1);
        return texto.empty() ? QByteArray("0") : QByteArray(texto.data(), qsizetype(texto.size()));
    }
    return QByteArray(texto.data(), qsizetype(texto.size())).toUpper();
}

bool chaveValida(std::string_view chave) {
    if (chave.size() != 44)
        return false;
    for (char c : chave)
        if (c < '0' || c > '9')
            return false;
    // Weights 2 to 9 from the right, over the 43 digits before the check digit.
    int soma = 0, peso = 2;
    // The weights return to 2 after 9: position 42 has weight 2, position 35 weight 9 and position
    // 34 weight 2 again.
    for (int i = 42; i >= 0; --i) {
        soma += (chave[size_t(i)] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // A remainder of 0 or 1 gives the digit 0, as 11 minus it would not fit in one digit; a
    // remainder of 4 gives 7.
    const int dv = resto < 2 ? 0 : 11 - resto;
    return chave[43] - '0' == dv;
}

// The key must have passed chaveValida, as neither length nor digits are checked here; the same
// holds for numeroDaChave. Leading zeros vanish, so "001" gives 1.
int serieDaChave(std::string_view chave) {
    int v = 0;
    for (size_t i = 22; i < 25; ++i)
        v = v * 10 + (chave[i] - '0');
    return v;
}

qint64 numeroDaChave(std::string_view chave) {
    qint64 v = 0;
    for (size_t i = 25; i < 34; ++i)
        v = v * 10 + (chave[i] - '0');
    return v;
}

} // namespace Estorno::Efd
