/*
 * Checks an EFD file in a single pass, keeping only counters, sets and flags, not the lines.
 * linha() takes each line in file order: it counts the register and its block, notices block
 * changes, then stores or compares what the register says, handing Bloco E lines to blocoE. What
 * can be judged at once is reported on the spot; totals known only at the end wait for terminar(),
 * which is called once, after the last line. Findings go through problema(), which caps the list
 * that terminar() sorts and returns.
 */
#include "tools/estorno-relatorio/efd/VerificadorEfd.h"

#include "tools/estorno-relatorio/efd/LinhaEfd.h"

#include <algorithm>

namespace Estorno::Efd {

namespace {

// The key packs the register's four characters with the first in the highest byte, so 0x45313130
// gives "E110".
QString nomeRegistro(quint32 chave) {
    QString t;
    for (int s = 24; s >= 0; s -= 8)
        t += QChar(char((chave >> s) & 0xff));
    return t;
}

const char* const kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                            "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                            "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

bool ufValida(std::string_view uf) {
    // An exact, case-sensitive match: "SP" passes, while "sp" and an empty field don't.
    return std::any_of(std::begin(kUfs), std::end(kUfs), [&](const char* u) { return uf == u; });
}

} // namespace

QString Problema::comLinha() const {
    // The text goes in with the last arg(), so a percent sign quoted from the file isn't taken for
    // a placeholder.
    return linha > 0 ? QStringLiteral("linha %1: %2").arg(linha).arg(texto) : texto;
}
void VerificadorEfd::problema(qint64 linha, const QString& texto) {
    // The first problems found are the ones kept. With the list full, those that terminar() finds
    // are only counted too.
    if (m_problemas.size() >= size_t(MaxProblemas)) {
        ++m_excedentes;
        return;
    }
    m_problemas.push_back({linha, texto});
}

// Answers for the 0150 lines read so far, so it is complete only once the file has passed. The
// set's keys are std::string, hence the temporary.
bool VerificadorEfd::temParticipante(std::string_view codigo) const {
    return m_participantes.count(std::string(codigo)) > 0;
}

bool VerificadorEfd::temItem(std::string_view codigo) const {
    return m_itens.count(std::string(codigo)) > 0;
}

void VerificadorEfd::linha(std::string_view texto) {
    ++m_numero;
    // After the 9999 only the first extra line is reported, but each one still raises m_numero, so
    // the total in the 9999 no longer matches in terminar().
    if (m_depoisDo9999) {
        if (m_depoisDo9999 && m_numero == m_linha9999 + 1)
            problema(m_numero, QStringLiteral("há linhas depois do 9999, que encerra o arquivo"));
        return;
    }
    const std::string_view reg = registro(texto);
    // A line refused here counts in the file's total but not in its register's or block's count.
    // The test for an empty register comes first because back() needs a non-empty text.
    if (reg.empty() || texto.back() != '|') {
        problema(m_numero, QStringLiteral("não é um registro da EFD (|REG|campos|): \"%1\"")
                               .arg(Efd::texto(texto.substr(0, 60))));
        return;
    }
    if (m_numero == 1 && reg != "0000")
        problema(1, QStringLiteral("o arquivo deve começar pelo registro 0000, não %1")
                        .arg(Efd::texto(reg)));

    const quint32 chave = chaveRegistro(reg);
    // Runs of one register skip the hash lookup. The kept pointer stays good while the map grows,
    // since unordered_map doesn't move its elements on a rehash. The null test covers the first
    // line, before any count exists.
    if (chave != m_ultimaChave || !m_ultimaContagem) {
        m_ultimaChave = chave;
        m_ultimaContagem = &m_contagem[chave];
    }
    ++*m_ultimaContagem;

    const char bloco = reg[0];
    // The change of block is handled before the line is counted, while m_bloco still names the
    // block being left.
    if (bloco != m_bloco)
        mudarDeBloco(bloco, reg);
    ++m_linhasBloco[quint8(bloco)];

    // Runs on each line outside Bloco E, so fecharE110 must do nothing when no group is open.
    if (bloco != 'E')
        fecharE110();

    // The X990 counts itself, as its line was added just above. centavos gives hundredths: "12"
    // becomes 1200 and is compared as 12, while 1250 leaves a remainder of 50 and is refused.
    // Bloco 9 is left out because the 9999 still follows its 9990.
    if (reg.substr(1) == "990" && bloco != '9') {
        const auto c = campos(texto);
        const auto n = centavos(campo(c, 2));
        const qint64 contadas = m_linhasBloco[quint8(bloco)];
        if (!n || *n % 100 != 0)
            problema(m_numero, QStringLiteral("%1: quantidade de linhas inválida \"%2\"")
                                   .arg(Efd::texto(reg), Efd::texto(campo(c, 2))));
        else if (*n / 100 != contadas)
            problema(m_numero, QStringLiteral("%1 diz %2 linhas, mas o bloco %3 tem %4")
                                   .arg(Efd::texto(reg))
                                   .arg(*n / 100)
                                   .arg(QChar(bloco))
                                   .arg(contadas));
        // Set even when the quantity is wrong, so that one bad counter isn't also reported as a
        // missing 990.
        m_blocoFechado[quint8(bloco)] = true;
    } else if (m_blocoFechado[quint8(bloco)]) {
        problema(m_numero, QStringLiteral("%1 depois do %2990, que fecha o bloco")
                               .arg(Efd::texto(reg))
                               .arg(QChar(bloco)));
    }

    if (reg == "0000") {
        const auto c = campos(texto);
        m_abertura.linha = m_numero;
        // Copied, because the fields are views and the opening must outlive the line.
        m_abertura.codFin = QByteArray(campo(c, 3).data(), qsizetype(campo(c, 3).size()));
        const auto ini = data(campo(c, 4)), fim = data(campo(c, 5));
        // A refused period leaves inicio and fim untouched, which means null dates if no earlier
        // 0000 set them.
        if (!ini || !fim || *fim < *ini)
            problema(m_numero, QStringLiteral("0000: período inválido (DT_INI \"%1\", DT_FIN "
                                              "\"%2\")")
                                   .arg(Efd::texto(campo(c, 4)), Efd::texto(campo(c, 5))));
        else {
            m_abertura.inicio = *ini;
            m_abertura.fim = *fim;
        }
        m_abertura.nome = Efd::texto(campo(c, 6));
        m_abertura.cnpj = QByteArray(campo(c, 7).data(), qsizetype(campo(c, 7).size()));
        m_abertura.cpf = QByteArray(campo(c, 8).data(), qsizetype(campo(c, 8).size()));
        m_abertura.uf = QByteArray(campo(c, 9).data(), qsizetype(campo(c, 9).size()));
        if (!ufValida(campo(c, 9)))
            problema(m_numero,
                     QStringLiteral("0000: UF inválida \"%1\"").arg(Efd::texto(campo(c, 9))));
    } else if (reg == "0150") {
        m_participantes.emplace(campo(campos(texto), 2));
    } else if (reg == "0200") {
        m_itens.emplace(campo(campos(texto), 2));
    } else if (bloco == 'E') {
        blocoE(reg, texto);
    } else if (reg == "9900") {
        const auto c = campos(texto);
        const std::string_view tipo = campo(c, 2);
        const auto n = centavos(campo(c, 3));
        // Wrapping the type in bars lets registro() judge it by the same rule as a real line,
        // before chaveRegistro packs it.
        if (registro("|" + std::string(tipo) + "|").empty() || !n || *n % 100 != 0) {
            problema(m_numero, QStringLiteral("9900 inválido: \"%1\"").arg(Efd::texto(texto)));
        } else {
            // emplace keeps the first 9900 of a register, so terminar() compares that one's
            // quantity and a repeat is only reported.
            const auto [it, novo] =
                m_9900.emplace(chaveRegistro(tipo), Contador9900{m_numero, *n / 100});
            if (!novo)
                problema(m_numero, QStringLiteral("segundo 9900 do registro %1 (o primeiro está na "
                                                  "linha %2)")
                                       .arg(Efd::texto(tipo))
                                       .arg(it->second.linha));
        }
    } else if (reg == "9990") {
        const auto n = centavos(campo(campos(texto), 2));
        m_linha9990 = m_numero;
        // -2 marks a quantity that can't be read. No line count is negative, so the comparison in
        // terminar() fails and its sign picks the "inválida" message.
        m_valor9990 = n && *n % 100 == 0 ? *n / 100 : -2;
    } else if (reg == "9999") {
        const auto n = centavos(campo(campos(texto), 2));
        m_linha9999 = m_numero;
        m_valor9999 = n && *n % 100 == 0 ? *n / 100 : -2;
        m_depoisDo9999 = true;
    }
    // Assigned last, so that during the handling above it still holds the register of the previous
    // accepted line.
    m_regAnterior.assign(reg);
}

void VerificadorEfd::mudarDeBloco(char bloco, std::string_view reg) {
    // m_bloco is 0 before the first accepted line, when there is no block to close.
    if (m_bloco != 0 && !m_blocoFechado[quint8(m_bloco)])
        problema(m_numero, QStringLiteral("o bloco %1 acaba sem o seu %1").arg(QChar(m_bloco)) +
                               QStringLiteral("990"));
    // A block that comes back is reported as out of place and not also for its first register.
    // Bloco 0 is exempt from the 001 rule because it opens with the 0000.
    if (m_blocoVisto[quint8(bloco)])
        problema(m_numero, QStringLiteral("%1 fora do bloco %2, que já tinha acabado")
                               .arg(Efd::texto(reg))
                               .arg(QChar(bloco)));
    else if (bloco != '0' && reg.substr(1) != "001")
        // The register's name is put together: "%1001" would read as placeholder 10.
        problema(m_numero,
                 QStringLiteral("o bloco %1 deve começar pelo %2, não por %3")
                     .arg(QChar(bloco), QChar(bloco) + QStringLiteral("001"), Efd::texto(reg)));
    m_blocoVisto[quint8(bloco)] = true;
    m_bloco = bloco;
}

std::vector<Problema> VerificadorEfd::terminar() {
    // Closes a group still open when the file stops inside Bloco E, with no later line to do it.
    fecharE110();
    if (m_esperaE110) {
        problema(m_linhaE100, QStringLiteral("E100 sem o seu E110"));
        m_esperaE110 = false;
    }
    if (m_numero == 0)
        problema(0, QStringLiteral("o arquivo está vazio"));
    // Bloco 9 has its own check of the 9990 below.
    if (m_bloco != 0 && m_bloco != '9' && !m_blocoFechado[quint8(m_bloco)])
        problema(m_numero, QStringLiteral("o bloco %1 acaba sem o seu %1").arg(QChar(m_bloco)) +
                               QStringLiteral("990"));
    if (m_numero > 0 && !m_blocoVisto[quint8('E')])
        problema(0, QStringLiteral("o arquivo não tem o bloco E"));

    // Bloco 9: one 9900 for each register present, with its count.
    std::vector<quint32> tipos;
    for (const auto& [chave, n] : m_contagem)
        tipos.push_back(chave);
    // The map has no fixed order. With the first character in the high byte, sorting the keys
    // gives the registers' text order, "0000" before "C170" before "E110".
    std::sort(tipos.begin(), tipos.end());
    for (quint32 chave : tipos) {
        const qint64 n = m_contagem[chave];
        const auto it = m_9900.find(chave);
        // Missing 9900s are placed at the 9990, or at the last line if there is none.
        if (it == m_9900.end())
            problema(m_linha9990 > 0 ? m_linha9990 : m_numero,
                     QStringLiteral("falta o 9900 do registro %1 (%2 linhas)")
                         .arg(nomeRegistro(chave))
                         .arg(n));
        else if (it->second.quantidade != n)
            problema(it->second.linha, QStringLiteral("9900 diz %1 linhas do registro %2, mas o "
                                                      "arquivo tem %3")
                                           .arg(it->second.quantidade)
                                           .arg(nomeRegistro(chave))
                                           .arg(n));
    }
    // The other direction: a 9900 for an absent register is a problem even if its quantity is 0.
    for (const auto& [chave, c] : m_9900)
        if (!m_contagem.count(chave))
            problema(c.linha, QStringLiteral("9900 do registro %1, que o arquivo não tem")
                                  .arg(nomeRegistro(chave)));
    // Read only now because the 9990 must count the 9999 after it: one 9001, three 9900, the 9990
    // and the 9999 make 6.
    const qint64 bloco9 = m_linhasBloco[quint8('9')];
    if (m_linha9990 == 0)
        problema(m_numero, QStringLiteral("falta o 9990"));
    else if (m_valor9990 != bloco9)
        problema(m_linha9990, m_valor9990 < 0
                                  ? QStringLiteral("9990: quantidade de linhas inválida")
                                  : QStringLiteral("9990 diz %1 linhas, mas o bloco 9 tem %2")
                                        .arg(m_valor9990)
                                        .arg(bloco9));
    if (m_linha9999 == 0)
        problema(m_numero, QStringLiteral("falta o 9999, que encerra o arquivo"));
    else if (m_valor9999 != m_numero)
        problema(m_linha9999, m_valor9999 < 0
                                  ? QStringLiteral("9999: quantidade de linhas inválida")
                                  : QStringLiteral("9999 diz %1 linhas, mas o arquivo tem %2")
                                        .arg(m_valor9999)
                                        .arg(m_numero));
    std::stable_sort(m_problemas.begin(), m_problemas.end(),
                     [](const Problema& a, const Problema& b) { return a.linha < b.linha; });
    if (m_excedentes > 0)
        m_problemas.push_back({0, QStringLiteral("e mais %1 problemas").arg(m_excedentes)});
    return m_problemas;
}

} // namespace Estorno::Efd
