/*
 * Goes through the file once, giving each line to the verifier and gathering on the way what the
 * adjustment needs to know before anything is written. The wanted documents are indexed by a text
 * key before the reading starts, so each C100 costs one lookup however many documents there are. A
 * matching C100 stays current for the C170 lines after it, until another C100 or a register of
 * another block. What is kept from a line is copied, because the reader's views last only until
 * the next line.
 */
#include "tools/estorno-relatorio/efd/LeituraAjuste.h"

#include "tools/estorno-relatorio/efd/LeitorLinhas.h"
#include "tools/estorno-relatorio/efd/LinhaEfd.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace Estorno::Efd {

namespace {

// Number and series are normalized on both sides, so an outgoing document "000123" of series "001"
// dated 05032024 has the key "1|123|1|05032024" whether its zeros were written or not. The date is
// compared as text.
std::string chaveDocumento(char operacao, std::string_view numero, std::string_view serie,
                           std::string_view data) {
    std::string k(1, operacao);
    k += '|';
    k += vista(numeroNormalizado(numero));
    k += '|';
    k += vista(numeroNormalizado(serie));
    k += '|';
    k += data;
    return k;
}

} // namespace

void lerParaAjuste(const QString& entrada, const AjusteDoMes& ajuste,
                   const std::set<QByteArray>& codigos, Leitura& l, qint64& linhas) {
    // Key to positions in ajuste.documentos; a list, because several documents may share a key. It
    // stays empty without e113, and the C lines are then skipped after their check.
    std::unordered_map<std::string, std::vector<size_t>> procurados;
    std::vector<std::vector<QByteArray>> itensProcurados;
    if (ajuste.e113) {
        // One entry per document, in the same order, so that a document not found is left with
        // vezes at 0.
        l.achados.resize(ajuste.documentos.size());
        for (size_t i = 0; i < ajuste.documentos.size(); ++i) {
            const DocumentoE113& d = ajuste.documentos[i];
            procurados[chaveDocumento(d.operacao == Operacao::Saida ? '1' : '0',
                                      vista(d.numero.toLatin1()), vista(d.serie.toLatin1()),
                                      vista(textoData(d.data)))]
                .push_back(i);
            std::vector<QByteArray> itens;
            for (const QString& item : d.itens)
                itens.push_back(item.toLatin1());
            itensProcurados.push_back(itens);
        }
    }
    // Points into procurados, which no longer changes once the reading begins.
    const std::vector<size_t>* c100 = nullptr;
    LeitorLinhas leitor(entrada);
    std::string_view t, fim;
    while (leitor.proxima(t, fim)) {
        if (leitor.numero() == 1 && !fim.empty())
            l.fimPadrao = bytes(fim);
        l.verificador.linha(t);
        const std::string_view reg = registro(t);
        if (reg.empty())
            continue;
        if (reg[0] == 'C') {
            if (procurados.empty())
                continue;
            if (reg == "C100") {
                c100 = nullptr;
                const auto c = campos(t);
                const auto it = procurados.find(chaveDocumento(
                    campo(c, 2) == "1" ? '1' : '0', campo(c, 8), campo(c, 7), campo(c, 10)));
                // The key took any IND_OPER other than "1" for '0', so a value that is neither "0"
                // nor "1" has to be turned away here.
                if (it == procurados.end() || (campo(c, 2) != "0" && campo(c, 2) != "1"))
                    continue;
                c100 = &it->second;
                for (size_t i : it->second) {
                    Achado& a = l.achados[i];
                    // With more than one C100 for a document, vezes and linhas accumulate while
                    // the other fields and the items are those of the last one.
                    ++a.vezes;
                    a.linhas.push_back(leitor.numero());
                    a.codPart = bytes(campo(c, 4));
                    a.codMod = bytes(campo(c, 5));
                    a.ser = bytes(campo(c, 7));
                    a.numDoc = bytes(campo(c, 8));
                    a.chave = bytes(campo(c, 9));
                    a.dtDoc = bytes(campo(c, 10));
                    a.itens.clear();
                }
            } else if (reg == "C170" && c100) {
                const std::string_view item = campo(campos(t), 3);
                for (size_t i : *c100) {
                    const auto& meus = itensProcurados[i];
                    auto& achados = l.achados[i].itens;
                    const auto igual = [&](const QByteArray& b) { return vista(b) == item; };
                    // Only items the document asks for are kept, each once even when several C170
                    // lines repeat it.
                    if (std::any_of(meus.begin(), meus.end(), igual) &&
                        std::none_of(achados.begin(), achados.end(), igual))
                        achados.push_back(bytes(item));
                }
            }
            continue;
        }
        c100 = nullptr;
        if (reg[0] != 'E')
            continue;
        if (reg == "E100") {
            // Every E100 line is listed, but the dates are those of the last; a date that cannot
            // be read becomes an invalid QDate.
            l.linhasE100.push_back(leitor.numero());
            const auto c = campos(t);
            l.e100Inicio = data(campo(c, 2)).value_or(QDate());
            l.e100Fim = data(campo(c, 3)).value_or(QDate());
        } else if (reg == "E110") {
            l.linhaE110 = leitor.numero();
            const auto c = campos(t);
            // Indexed by the layout's field number. An unreadable amount counts as 0 here.
            for (int n = 2; n <= 15; ++n)
                l.e110.campo[size_t(n)] = centavos(campo(c, size_t(n))).value_or(0);
        } else if (reg == "E111") {
            const auto c = campos(t);
            // Lines with a code of the given set are counted and added up apart.
            if (codigos.count(bytes(campo(c, 2)))) {
                ++l.proprios;
                l.somaProprios += centavos(campo(c, 4)).value_or(0);
            }
        } else if (reg == "E116") {
            const auto c = campos(t);
            if (campo(c, 2) == "000") {
                l.linhasE116Icms.push_back(leitor.numero());
                l.valorE116Icms = centavos(campo(c, 3)).value_or(0);
            }
        }
    }
    linhas = leitor.numero();
}

} // namespace Estorno::Efd
