/*
 * Builds the text of a small EFD file whose totals and counters agree with its contents. linhas()
 * lays out the opening register and blocks 0, C and E, taking the E110 figures from e110(), which
 * sums the E111 lines by type. Bloco 9 is made last because it counts the lines already laid out.
 * Amounts stay in whole cents until valorEfd writes them, and lines carry no ending until juntar
 * adds it, so a test can alter single lines in between.
 */
#include "tests/efd/MontadorEfd.h"

#include <map>

// For amounts from zero up: 123405 becomes "1234,05" and 5 becomes "0,05", the padding keeping two
// decimals.
QByteArray valorEfd(qint64 c) {
    const QByteArray centavos = QByteArray::number(c % 100).rightJustified(2, '0');
    return QByteArray::number(c / 100) + ',' + centavos;
}

std::vector<qint64> MontadorEfd::e110() const {
    // Sixteen places let the index be the field number; 0 and 1 stay unused.
    std::vector<qint64> f(16, 0);
    std::map<char, qint64> porTipo;
    for (const QByteArray& l : ajustes)
        if (l.startsWith("|E111|")) {
            // The leading bar makes c[0] empty, so c[2] is the adjustment code and c[4] its value.
            // The code's fourth character picks the field: SP019998 has '1' and adds to field 05.
            const QList<QByteArray> c = l.split('|');
            const QList<QByteArray> v = c[4].split(',');
            // Decimals must have two digits or be absent: "12,34" gives 1234 and "12" gives 1200,
            // but "12,5" would give 1205.
            porTipo[c[2][3]] += v[0].toLongLong() * 100 + (v.size() > 1 ? v[1].toLongLong() : 0);
        }
    f[2] = debitos;
    f[3] = ajDebitos;
    f[4] = porTipo['0'];
    f[5] = porTipo['1'];
    f[6] = creditos;
    f[7] = ajCreditos;
    f[8] = porTipo['2'];
    f[9] = porTipo['3'];
    f[10] = saldoAnterior;
    f[12] = porTipo['4'];
    f[15] = porTipo['5'];
    const qint64 saldo = f[2] + f[3] + f[4] + f[5] - f[6] - f[7] - f[8] - f[9] - f[10];
    // With a balance of 700 and deductions of 200, field 11 is 700, 13 is 500 and 14 is 0. With
    // 100 and 150, 11 is 100, 13 is 0 and 14 is 50. A negative balance goes to 14 whole.
    f[11] = saldo > 0 ? saldo : 0;
    f[13] = f[11] > f[12] ? f[11] - f[12] : 0;
    f[14] = saldo - f[12] > 0 ? 0 : f[12] - saldo;
    return f;
}

std::vector<QByteArray> MontadorEfd::linhas() const {
    const QByteArray ini = inicio.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    const QByteArray fin = fim.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    std::vector<QByteArray> l;
    l.push_back("|0000|017|0|" + ini + '|' + fin + '|' + nome + '|' + cnpj + "||" + uf +
                "|110042490114|3550308|||A|1|");
    const auto bloco = [&](char b, const std::vector<QByteArray>& miolo, bool abre) {
        const size_t antes = l.size();
        if (b != '0')
            l.push_back(QByteArray("|") + b + "001|" + (miolo.empty() ? "1" : "0") + '|');
        else
            l.push_back("|0001|0|");
        for (const QByteArray& m : miolo)
            l.push_back(m);
        Q_UNUSED(abre);
        // Counts the opening line, the contents and the closing line itself; block 0 also counts
        // 0000, written before it. An empty block C gives 2.
        const qsizetype n = qsizetype(l.size() - antes) + 1 + (b == '0' ? 1 : 0);
        l.push_back(QByteArray("|") + b + "990|" + QByteArray::number(n) + '|');
    };
    bloco('0', bloco0, true);
    bloco('C', blocoC, true);

    const std::vector<qint64> f = e110();
    std::vector<QByteArray> e;
    e.push_back("|E100|" + ini + '|' + fin + '|');
    QByteArray linha110 = "|E110|";
    for (int n = 2; n <= 15; ++n)
        linha110 += valorEfd(f[size_t(n)]) + '|';
    e.push_back(linha110);
    for (const QByteArray& a : ajustes)
        e.push_back(a);
    // The listed obligations count only when e116Automatico is off.
    std::vector<std::pair<QByteArray, qint64>> obrigacoes = e116;
    if (e116Automatico) {
        obrigacoes.clear();
        if (f[13] + f[15] > 0)
            obrigacoes.push_back({"000", f[13] + f[15]});
    }
    const QByteArray mesRef = inicio.toString(QStringLiteral("MMyyyy")).toLatin1();
    // Due on the 10th of the month after the period: March 2026 gives 10042026, with 032026 as
    // reference month.
    for (const auto& [codigo, valor] : obrigacoes)
        e.push_back("|E116|" + codigo + '|' + valorEfd(valor) + "|10" +
                    inicio.addMonths(1).toString(QStringLiteral("MMyyyy")).toLatin1() +
                    "|046-2|||||" + mesRef + '|');
    bloco('E', e, true);

    // Bloco 9: a 9900 for each register, in the order they first appear.
    std::vector<QByteArray> ordem;
    // The map sorts by register, so ordem keeps the order of first appearance.
    std::map<QByteArray, qint64> contagem;
    for (const QByteArray& x : l) {
        const QByteArray reg = registroDe(x);
        if (!contagem.count(reg))
            ordem.push_back(reg);
        ++contagem[reg];
    }
    for (const char* r : {"9001", "9900", "9990", "9999"})
        ordem.push_back(r);
    contagem["9001"] = 1;
    contagem["9990"] = 1;
    contagem["9999"] = 1;
    // Taken after the four names above are added, since each 9900 line counts itself too.
    contagem["9900"] = qint64(ordem.size());
    l.push_back("|9001|0|");
    for (const QByteArray& r : ordem)
        l.push_back("|9900|" + r + '|' + QByteArray::number(contagem[r]) + '|');
    // The 9900 lines plus 9001, 9990 and 9999.
    l.push_back("|9990|" + QByteArray::number(qint64(ordem.size()) + 3) + '|');
    l.push_back("|9999|" + QByteArray::number(qint64(l.size()) + 1) + '|');
    return l;
}

QByteArray juntar(const std::vector<QByteArray>& linhas, const QByteArray& fim, bool fimNaUltima) {
    QByteArray t;
    for (size_t i = 0; i < linhas.size(); ++i) {
        t += linhas[i];
        if (i + 1 < linhas.size() || fimNaUltima)
            t += fim;
    }
    return t;
}

// Cuts after each line feed, so "a\r\nb" gives "a\r\n" and "b"; an empty file gives no lines.
std::vector<QByteArray> linhasComFim(const QByteArray& arquivo) {
    std::vector<QByteArray> l;
    qsizetype inicio = 0;
    while (inicio < arquivo.size()) {
        const qsizetype lf = arquivo.indexOf('\n', inicio);
        const qsizetype fim = lf < 0 ? arquivo.size() : lf + 1;
        l.push_back(arquivo.mid(inicio, fim - inicio));
        inicio = fim;
    }
    return l;
}

QByteArray registroDe(const QByteArray& linha) {
    return linha.mid(1, 4);
}

QByteArray chaveNfe(const QByteArray& cnpj, int modelo, int serie, qint64 numero, QDate emissao) {
    // These parts make 43 digits when cnpj has 14. The eight-digit code comes from the number (123
    // gives 00000861), so equal arguments give equal keys.
    QByteArray k = "35" + emissao.toString(QStringLiteral("yyMM")).toLatin1() + cnpj +
                   QByteArray::number(modelo).rightJustified(2, '0') +
                   QByteArray::number(serie).rightJustified(3, '0') +
                   QByteArray::number(numero).rightJustified(9, '0') + "1" +
                   QByteArray::number(numero * 7 % 100000000).rightJustified(8, '0');
    // Modulo 11 with weights 2..9 repeating from the right.
    int soma = 0;
    for (int i = 0; i < 43; ++i)
        soma += (k[42 - i] - '0') * (2 + i % 8);
    // Remainders 0 and 1 give digit 0, as 11 minus them would not fit one digit; remainder 5 gives
    // 6.
    const int dv = soma % 11 < 2 ? 0 : 11 - soma % 11;
    return k + char('0' + dv);
}
