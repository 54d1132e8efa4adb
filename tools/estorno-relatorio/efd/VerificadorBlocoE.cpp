// The checks of Bloco E that the month's adjustment touches: the period (E100), the
// figures of E110 and its balances, the E111 adjustments and their E113 documents, and the
// E116 obligations against the ICMS to pay.
#include "tools/estorno-relatorio/efd/VerificadorEfd.h"

#include "tools/estorno-relatorio/efd/LinhaEfd.h"

namespace Estorno::Efd {

// Works out fields 11, 13 and 14 from the others, overwriting what they held; the index is the
// field's number in the layout. Debits of 1000, credits of 300 and deductions of 100 give a
// balance of 700, 600 to pay and nothing to carry over.
void apurarSaldos(FigurasE110& f) {
    const auto& c = f.campo;
    const qint64 s = (c[2] + c[3] + c[4] + c[5]) - (c[6] + c[7] + c[8] + c[9] + c[10]);
    f.campo[11] = s >= 0 ? s : 0;
    f.campo[13] = f.campo[11] - c[12] >= 0 ? f.campo[11] - c[12] : 0;
    // Deductions beyond the balance add to the credit carried over: a balance of 50 with
    // deductions of 80 gives 50 in field 11, 0 in 13 and 30 in 14. A balance of -700 without
    // deductions gives 0, 0 and 700.
    f.campo[14] = s - c[12] > 0 ? 0 : -(s - c[12]);
}

const char* nomeCampoE110(int n) {
    // The empty first entry makes the index equal to the field number.
    static const char* const nomes[] = {
        "",
        "REG",
        "VL_TOT_DEBITOS",
        "VL_AJ_DEBITOS",
        "VL_TOT_AJ_DEBITOS",
        "VL_ESTORNOS_CRED",
        "VL_TOT_CREDITOS",
        "VL_AJ_CREDITOS",
        "VL_TOT_AJ_CREDITOS",
        "VL_ESTORNOS_DEB",
        "VL_SLD_CREDOR_ANT",
        "VL_SLD_APURADO",
        "VL_TOT_DED",
        "VL_ICMS_RECOLHER",
        "VL_SLD_CREDOR_TRANSPORTAR",
        "DEB_ESP",
    };
    return n >= 0 && n <= 15 ? nomes[n] : "";
}

// Follows the nesting of the block through state kept between lines: m_esperaE110 says that an
// E100 still lacks its E110, and m_e110 gathers the figures and sums of the open E110. The lines
// under an E110 only add to it; the comparison of its totals waits for fecharE110.
void VerificadorEfd::blocoE(std::string_view reg, std::string_view texto) {
    const bool doE110 =
        reg == "E111" || reg == "E112" || reg == "E113" || reg == "E115" || reg == "E116";
    // Any register that does not belong under an E110 ends the open one, a new E110 included, so
    // its sums are complete at this point.
    if (!doE110)
        fecharE110();
    // The E110 must be the very next Bloco E register after its E100. The problem is placed at the
    // E100's line, and clearing the flag keeps it from being repeated.
    if (m_esperaE110 && reg != "E110") {
        problema(m_linhaE100, QStringLiteral("E100 sem o seu E110"));
        m_esperaE110 = false;
    }
    if (reg == "E100") {
        const auto c = campos(texto);
        const auto ini = data(campo(c, 2)), fim = data(campo(c, 3));
        // The dates are compared only when both could be read. The comparison with the 0000 is
        // left out when that record gave no valid start date.
        if (!ini || !fim || *fim < *ini)
            problema(m_numero, QStringLiteral("E100: período inválido (\"%1\" a \"%2\")")
                                   .arg(Efd::texto(campo(c, 2)), Efd::texto(campo(c, 3))));
        else if (m_abertura.inicio.isValid() && (*ini < m_abertura.inicio || *fim > m_abertura.fim))
            problema(m_numero, QStringLiteral("E100: o período %1 a %2 sai do período do arquivo "
                                              "(0000)")
                                   .arg(ini->toString(QStringLiteral("dd/MM/yyyy")),
                                        fim->toString(QStringLiteral("dd/MM/yyyy"))));
        // Set even when the period is bad, so that the E110 after it is still accepted and
        // checked.
        m_esperaE110 = true;
        m_linhaE100 = m_numero;
        return;
    }
    if (reg == "E110") {
        // The open E110, if there was one, has been closed above, so after this return no E110 is
        // open and the adjustment lines that follow are reported as outside one.
        if (!m_esperaE110) {
            problema(m_numero, QStringLiteral("E110 sem um E100 antes dele (um só E110 por "
                                              "período)"));
            return;
        }
        m_esperaE110 = false;
        m_e110 = GrupoE110{};
        m_e110.linha = m_numero;
        // Cleared by an amount that cannot be read, here or in an E111 or E116 below. fecharE110
        // then skips the totals, which would otherwise differ merely because a part is absent from
        // them.
        m_e110.valido = true;
        const auto c = campos(texto);
        if (c.size() != 15) {
            problema(m_numero,
                     QStringLiteral("E110 deve ter 15 campos, tem %1").arg(qsizetype(c.size())));
            m_e110.valido = false;
            // linha remains set, so the lines below this E110 are still checked one by one though
            // its totals are not.
            return;
        }
        for (int n = 2; n <= 15; ++n) {
            const auto v = centavos(c[size_t(n - 1)]);
            if (!v) {
                problema(m_numero,
                         QStringLiteral("E110: campo %1 %2 inválido: \"%3\"")
                             .arg(n, 2, 10, QChar(u'0'))
                             .arg(QLatin1String(nomeCampoE110(n)), Efd::texto(c[size_t(n - 1)])));
                m_e110.valido = false;
            } else {
                m_e110.figuras.campo[size_t(n)] = *v;
            }
        }
        return;
    }
    // A linha of 0 means that no E110 is open.
    if (doE110 && m_e110.linha == 0) {
        problema(m_numero, QStringLiteral("%1 fora de um E110").arg(Efd::texto(reg)));
        return;
    }
    if (reg == "E111") {
        if (m_e110.depoisDosAjustes)
            problema(m_numero, QStringLiteral("E111 depois de um E115 ou E116 do mesmo E110"));
        e111(texto);
    } else if (reg == "E112" || reg == "E113") {
        // E112 and E113 may alternate below an E111, so either may come before either. This
        // depends on m_regAnterior still holding the previous line's register during this call.
        if (m_regAnterior != "E111" && m_regAnterior != "E112" && m_regAnterior != "E113")
            problema(m_numero, QStringLiteral("%1 fora de um E111").arg(Efd::texto(reg)));
        if (reg == "E113")
            e113(texto);
    } else if (reg == "E115" || reg == "E116") {
        // From here on, an E111 under the same E110 is out of order.
        m_e110.depoisDosAjustes = true;
        if (reg == "E116") {
            const auto c = campos(texto);
            const auto v = centavos(campo(c, 3));
            if (!v) {
                problema(
                    m_numero,
                    QStringLiteral("E116: VL_OR inválido: \"%1\"").arg(Efd::texto(campo(c, 3))));
                m_e110.valido = false;
            } else {
                // Added up over all the E116 of this E110, whatever their obligation code.
                m_e110.somaE116 += *v;
            }
        }
    }
}

// Checks one adjustment and adds its amount to the sum of its type, the fourth character of the
// code: "SP020001" has type 2. A bad code or amount also marks the E110 as not valid, since that
// sum would be incomplete.
void VerificadorEfd::e111(std::string_view texto) {
    const auto c = campos(texto);
    const std::string_view codigo = campo(c, 2);
    const auto v = centavos(campo(c, 4));
    if (c.size() != 4)
        problema(m_numero,
                 QStringLiteral("E111 deve ter 4 campos, tem %1").arg(qsizetype(c.size())));
    // The length comes first: the character tests, here and below, index the code directly and are
    // reached only when it has eight characters.
    bool codigoBom = codigo.size() == 8;
    for (size_t i = 4; codigoBom && i < 8; ++i)
        codigoBom = codigo[i] >= '0' && codigo[i] <= '9';
    if (!codigoBom || codigo[2] != '0' || codigo[3] < '0' || codigo[3] > '5') {
        problema(m_numero, QStringLiteral("E111: COD_AJ_APUR \"%1\" não é um código de ajuste da "
                                          "apuração própria (UF, 0, tipo de 0 a 5 e quatro "
                                          "dígitos)")
                               .arg(Efd::texto(codigo)));
        m_e110.valido = false;
        return;
    }
    // A code of another state is reported, yet its amount is still added, because its type can be
    // read.
    if (codigo.substr(0, 2) !=
        std::string_view(m_abertura.uf.constData(), size_t(m_abertura.uf.size())))
        problema(m_numero, QStringLiteral("E111: o código \"%1\" é de outra UF que a do 0000 (%2)")
                               .arg(Efd::texto(codigo), QString::fromLatin1(m_abertura.uf)));
    if (!v) {
        problema(m_numero,
                 QStringLiteral("E111: VL_AJ_APUR inválido: \"%1\"").arg(Efd::texto(campo(c, 4))));
        m_e110.valido = false;
        return;
    }
    // The index stays within 0 to 5 thanks to the code check above.
    m_e110.somaPorTipo[size_t(codigo[3] - '0')] += *v;
}

void VerificadorEfd::e113(std::string_view texto) {
    // COD_PART, COD_MOD, SER, SUB, NUM_DOC, DT_DOC, COD_ITEM, VL_AJ_ITEM, CHV_DOCe
    const auto c = campos(texto);
    // The fields are indexed directly from here on, so a line with another count stops here. The
    // later checks do not return, and one line may give several problems. None of them touches
    // m_e110.valido, as document amounts are not part of the E110 totals.
    if (c.size() != 10) {
        problema(m_numero,
                 QStringLiteral("E113 deve ter 10 campos, tem %1").arg(qsizetype(c.size())));
        return;
    }
    const std::string_view part = c[1], mod = c[2], ser = c[3], num = c[5], dt = c[6], item = c[7],
                           valor = c[8], chave = c[9];
    const bool semParticipante = mod == "59" || mod == "63" || mod == "65";
    if (semParticipante && !part.empty())
        problema(m_numero, QStringLiteral("E113: o modelo %1 não tem participante (COD_PART "
                                          "\"%2\" deve ficar vazio)")
                               .arg(Efd::texto(mod), Efd::texto(part)));
    else if (!semParticipante && !temParticipante(part))
        problema(
            m_numero,
            QStringLiteral("E113: o participante \"%1\" não está no 0150").arg(Efd::texto(part)));
    if (!item.empty() && !temItem(item))
        problema(m_numero,
                 QStringLiteral("E113: o item \"%1\" não está no 0200").arg(Efd::texto(item)));
    // digitos drops everything that is not a digit, so a different length reveals another
    // character in the field. A number too large for toLongLong converts to 0 and is refused too.
    const QByteArray numero = digitos(num);
    if (numero.size() != qsizetype(num.size()) || numero.isEmpty() || numero.toLongLong() <= 0)
        problema(m_numero, QStringLiteral("E113: NUM_DOC \"%1\" deve ser um número maior que zero")
                               .arg(Efd::texto(num)));
    if (!data(dt))
        problema(m_numero, QStringLiteral("E113: DT_DOC inválida: \"%1\"").arg(Efd::texto(dt)));
    if (!centavos(valor))
        problema(m_numero,
                 QStringLiteral("E113: VL_AJ_ITEM inválido: \"%1\"").arg(Efd::texto(valor)));
    if (!chave.empty()) {
        // The key is validated first because the functions that read the number and series from it
        // index fixed positions.
        if (!chaveValida(chave))
            problema(m_numero, QStringLiteral("E113: CHV_DOCe \"%1\" não é uma chave válida (44 "
                                              "dígitos com o dígito verificador)")
                                   .arg(Efd::texto(chave)));
        else if (numeroDaChave(chave) != numero.toLongLong() ||
                 QByteArray::number(serieDaChave(chave)) != numeroNormalizado(ser))
            problema(m_numero,
                     QStringLiteral("E113: a chave \"%1\" é do documento %2 série %3, não "
                                    "do %4 série %5")
                         .arg(Efd::texto(chave))
                         .arg(numeroDaChave(chave))
                         .arg(serieDaChave(chave))
                         .arg(Efd::texto(num), Efd::texto(ser)));
    }
}

// Compares the figures of the open E110 with the lines that came under it and with its own
// arithmetic. Problems are reported at the E110's line, as the totals are there.
void VerificadorEfd::fecharE110() {
    if (m_e110.linha == 0)
        return;
    // The group is copied and reset before any check, so a second call finds nothing open and no
    // path leaves old sums behind.
    const GrupoE110 g = m_e110;
    m_e110 = GrupoE110{};
    if (!g.valido)
        return;
    const auto& f = g.figuras.campo;
    const auto soma = [&](int n, int tipo, bool inclui) {
        const qint64 s = g.somaPorTipo[size_t(tipo)];
        // With inclui the field may exceed the sum of its E111 lines but not fall below it;
        // otherwise the two must be equal. An E111 sum of 80,00 accepts 100,00 in field 12, but
        // not in field 4.
        if (inclui ? f[size_t(n)] < s : f[size_t(n)] != s)
            problema(g.linha,
                     QStringLiteral("E110: campo %1 %2 é %3, mas os E111 de código com quarto "
                                    "caractere %4 somam %5")
                         .arg(n, 2, 10, QChar(u'0'))
                         .arg(QLatin1String(nomeCampoE110(n)),
                              QString::fromLatin1(textoValor(f[size_t(n)])))
                         .arg(tipo)
                         .arg(QString::fromLatin1(textoValor(s))));
    };
    soma(4, 0, false);
    soma(5, 1, false);
    soma(8, 2, false);
    soma(9, 3, false);
    soma(12, 4, true);
    soma(15, 5, true);
    // The balances are worked out again on a copy from the fields the file declares, so an error
    // in field 4 is reported against the E111 lines and does not by itself make field 11 wrong.
    // Only the three calculated fields can differ.
    FigurasE110 esperado = g.figuras;
    apurarSaldos(esperado);
    for (int n : {11, 13, 14})
        if (esperado.campo[size_t(n)] != f[size_t(n)])
            problema(g.linha, QStringLiteral("E110: campo %1 %2 é %3, mas a apuração dá %4")
                                  .arg(n)
                                  .arg(QLatin1String(nomeCampoE110(n)),
                                       QString::fromLatin1(textoValor(f[size_t(n)])),
                                       QString::fromLatin1(textoValor(esperado.campo[size_t(n)]))));
    // What is to be paid must be fully covered by obligations: 600,00 in field 13 and 50,00 in
    // field 15 need E116 lines adding up to exactly 650,00.
    if (g.somaE116 != f[13] + f[15])
        problema(g.linha,
                 QStringLiteral("E110: as obrigações E116 somam %1, mas VL_ICMS_RECOLHER + DEB_ESP "
                                "é %2")
                     .arg(QString::fromLatin1(textoValor(g.somaE116)),
                          QString::fromLatin1(textoValor(f[13] + f[15]))));
}

} // namespace Estorno::Efd
