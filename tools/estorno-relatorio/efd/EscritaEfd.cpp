/*
 * Rebuilds the closing block of the file from the counts that EscritaEfd kept while the earlier
 * lines went through it. The input's block 9 lines are walked twice: the first pass settles which
 * registers get a 9900 and how many lines the block will have, the second writes them through the
 * same EscritaEfd. The totals must be known before the second pass, because the 9900 of 9900 and
 * the 9990 count lines that are still to be written. It therefore has to run after the rest of the
 * file has been passed to EscritaEfd.
 */
#include "tools/estorno-relatorio/efd/EscritaEfd.h"

#include <algorithm>
#include <map>
#include <set>

namespace Estorno::Efd {

namespace {

// Undoes chaveRegistro: the highest byte is the first character, so 0x43313030 gives "C100".
QByteArray nomeRegistro(quint32 chave) {
    QByteArray t;
    for (int s = 24; s >= 0; s -= 8)
        t += char((chave >> s) & 0xff);
    return t;
}

} // namespace

// Bloco 9 again from the counts of what was written before it: a 9900 for each register
// present (a new one right after the 9900 of the register that came before it in the file),
// none for a register no longer there, and 9990 and 9999.
void escreverBloco9(EscritaEfd& e, const std::vector<std::pair<QByteArray, QByteArray>>& bloco9,
                    const QByteArray& fimPadrao) {
    const quint32 k9900 = chaveRegistro("9900"), k9990 = chaveRegistro("9990"),
                  k9999 = chaveRegistro("9999");
    std::map<quint32, qint64> contagem;
    for (quint32 k : e.ordem())
        contagem[k] = e.contagem(k);
    std::vector<quint32> ordem = e.ordem();
    std::set<quint32> comLinha;
    qint64 outras = 0; // block 9 lines besides 9900
    for (const auto& [texto, fim] : bloco9) {
        const std::string_view reg = registro(vista(texto));
        const quint32 k = chaveRegistro(reg);
        if (k == k9900) {
            comLinha.insert(chaveRegistro(campo(campos(vista(texto)), 2)));
            continue;
        }
        ++outras;
        // A block 9 register not counted yet joins the order here, so that it gets a 9900 too.
        if (!contagem.count(k))
            ordem.push_back(k);
        ++contagem[k];
    }
    for (quint32 k : {k9900, k9990, k9999})
        if (std::find(ordem.begin(), ordem.end(), k) == ordem.end())
            ordem.push_back(k);
    contagem[k9990] = 1;
    contagem[k9999] = 1;
    contagem[k9900] = 1; // present whatever else is
    // New 9900 lines, each after the nearest register before it that keeps its line.
    std::map<quint32, std::vector<quint32>> novosApos; // 0: before the first 9900
    quint32 ancora = 0;
    qint64 n9900 = 0;
    for (quint32 k : ordem) {
        // A run of registers without a line shares one anchor and keeps its order: with lines for
        // C100 and E110 but none for C170 and C190, both go after C100.
        if (comLinha.count(k)) {
            ancora = k;
            ++n9900;
        } else {
            novosApos[ancora].push_back(k);
            ++n9900;
        }
    }
    contagem[k9900] = n9900;
    const qint64 linhasBloco9 = outras + n9900;

    const auto linha9900 = [&](quint32 k) {
        return "|9900|" + nomeRegistro(k) + '|' + QByteArray::number(contagem[k]) + '|';
    };
    bool inicio = false;
    const auto novos = [&](quint32 apos) {
        const auto it = novosApos.find(apos);
        if (it != novosApos.end())
            for (quint32 k : it->second)
                e.linha(linha9900(k), vista(fimPadrao));
    };
    for (const auto& [texto, fim] : bloco9) {
        const std::string_view t = vista(texto);
        const quint32 k = chaveRegistro(registro(t));
        if (k == k9900 || k == k9990) {
            if (!inicio) {
                // Registers with no anchor go before the first 9900, or before 9990 when the input
                // has no 9900 at all.
                novos(0);
                inicio = true;
            }
        }
        if (k == k9900) {
            const auto c = campos(t);
            const quint32 tipo = chaveRegistro(campo(c, 2));
            if (!contagem.count(tipo) || contagem[tipo] == 0)
                continue;
            // centavos reads the count "12" as 1200, hence the factor 100. A line whose count is
            // already right is written back as it came; an unreadable count becomes -1, which
            // equals no count, and is replaced.
            if (centavos(campo(c, 3)).value_or(-1) == contagem[tipo] * 100)
                e.linha(t, vista(fim));
            else
                e.linha(comCampos(t, {{3, QByteArray::number(contagem[tipo])}}), vista(fim));
            novos(tipo);
        } else if (k == k9990) {
            if (centavos(campo(campos(t), 2)).value_or(-1) == linhasBloco9 * 100)
                e.linha(t, vista(fim));
            else
                e.linha(comCampos(t, {{2, QByteArray::number(linhasBloco9)}}), vista(fim));
        } else if (k == k9999) {
            // The 9999 counts itself and is not written yet, hence the 1.
            const qint64 total = e.linhas() + 1;
            if (centavos(campo(campos(t), 2)).value_or(-1) == total * 100)
                e.linha(t, vista(fim));
            else
                e.linha(comCampos(t, {{2, QByteArray::number(total)}}), vista(fim));
        } else {
            e.linha(t, vista(fim));
        }
    }
}

} // namespace Estorno::Efd
