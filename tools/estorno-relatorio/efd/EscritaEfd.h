#pragma once
// The adjustment's second reading writes the file through this: the lines buffered and written
// in large pieces, counted per register and checked as they go; and Bloco 9 made again from
// those counts.
#include "platform/report/OutputFile.h"
#include "tools/estorno-relatorio/efd/LinhaEfd.h"
#include "tools/estorno-relatorio/efd/VerificadorEfd.h"

#include <QByteArray>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Estorno::Efd {

// The second reading's output: the lines written, counted and checked as they go.
class EscritaEfd {
public:
    explicit EscritaEfd(plat::report::OutputFile& arquivo) : m_arquivo(arquivo) {
        m_buffer.reserve(Tamanho + 4096);
    }

    void linha(std::string_view texto, std::string_view fim) {
        m_buffer.append(texto.data(), qsizetype(texto.size()));
        m_buffer.append(fim.data(), qsizetype(fim.size()));
        m_verificador.linha(texto);
        ++m_linhas;
        const std::string_view reg = registro(texto);
        if (!reg.empty()) {
            const quint32 chave = chaveRegistro(reg);
            if (chave != m_ultimaChave || !m_ultimaContagem) {
                auto [it, novo] = m_contagem.emplace(chave, 0);
                if (novo)
                    m_ordem.push_back(chave);
                m_ultimaChave = chave;
                m_ultimaContagem = &it->second;
            }
            ++*m_ultimaContagem;
            if (reg[0] == 'E')
                ++m_linhasE;
        }
        if (m_buffer.size() >= Tamanho)
            descarregar();
    }
    void linha(const QByteArray& texto, std::string_view fim) { linha(vista(texto), fim); }

    void descarregar() {
        if (m_buffer.isEmpty())
            return;
        m_arquivo.write(m_buffer);
        m_buffer.truncate(0); // keeps its room for the next lines
        m_arquivo.raiseIfFailed();
    }

    qint64 linhas() const { return m_linhas; }
    qint64 linhasE() const { return m_linhasE; }
    qint64 contagem(quint32 chave) const {
        const auto it = m_contagem.find(chave);
        return it == m_contagem.end() ? 0 : it->second;
    }
    // Registers in the order they first appeared.
    const std::vector<quint32>& ordem() const { return m_ordem; }
    VerificadorEfd& verificador() { return m_verificador; }

private:
    static constexpr qsizetype Tamanho = qsizetype(1) << 20;
    plat::report::OutputFile& m_arquivo;
    QByteArray m_buffer;
    VerificadorEfd m_verificador;
    qint64 m_linhas = 0, m_linhasE = 0;
    std::unordered_map<quint32, qint64> m_contagem;
    std::vector<quint32> m_ordem;
    quint32 m_ultimaChave = 0;
    qint64* m_ultimaContagem = nullptr;
};

// Bloco 9 again from the counts of what was written before it: a 9900 for each register
// present (a new one right after the 9900 of the register that came before it in the file),
// none for a register no longer there, and 9990 and 9999.
void escreverBloco9(EscritaEfd& e, const std::vector<std::pair<QByteArray, QByteArray>>& bloco9,
                    const QByteArray& fimPadrao);

} // namespace Estorno::Efd
