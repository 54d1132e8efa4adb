#pragma once
// The check of an EFD ICMS/IPI file as its validator makes it, for what the month's
// adjustment touches: every block's counters (X990), Bloco 9 (one 9900 per register present
// with its count, 9990, 9999), the order and levels of Bloco E, the codes of the E111
// adjustments, the sums and balances of E110, the E116 obligations against them, and the
// references of E113 to the file's participants (0150), items (0200) and access keys.
// Fed one line at a time, so that a file of any size is checked in one pass.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Estorno::Efd {

// A problem found, with the number of its line (0: the file as a whole).
struct Problema {
    qint64 linha = 0;
    QString texto;
    QString comLinha() const;
};

// The figures of E110, in cents: campo[n] is field n of the layout (02 to 15).
struct FigurasE110 {
    std::array<qint64, 16> campo{};
    bool operator==(const FigurasE110&) const = default;
};
// Fields 11, 13 and 14 as the rules work them out from the others.
void apurarSaldos(FigurasE110& f);
// Field n's name ("VL_ESTORNOS_CRED").
const char* nomeCampoE110(int n);

// What register 0000 says.
struct Abertura {
    qint64 linha = 0;
    QByteArray cnpj, cpf, uf, codFin;
    QString nome;
    QDate inicio, fim;
};

class VerificadorEfd {
public:
    // At most this many problems are kept; the rest are only counted.
    static constexpr int MaxProblemas = 1000;

    // The next line of the file, without its end.
    void linha(std::string_view texto);
    // The checks that need the whole file; then every problem, in line order.
    std::vector<Problema> terminar();

    qint64 linhas() const { return m_numero; }
    const Abertura& abertura() const { return m_abertura; }
    bool temParticipante(std::string_view codigo) const;
    bool temItem(std::string_view codigo) const;
    // Problems beyond those kept.
    qint64 problemasNaoGuardados() const { return m_excedentes; }

private:
    struct GrupoE110 {
        qint64 linha = 0;
        bool valido = false;
        FigurasE110 figuras;
        std::array<qint64, 6> somaPorTipo{}; // E111 by the code's fourth character
        qint64 somaE116 = 0;
        bool depoisDosAjustes = false; // an E115 or E116 was seen
    };

    void problema(qint64 linha, const QString& texto);
    void mudarDeBloco(char bloco, std::string_view reg);
    void blocoE(std::string_view reg, std::string_view texto);
    void e111(std::string_view texto);
    void e113(std::string_view texto);
    void fecharE110();

    qint64 m_numero = 0;
    std::vector<Problema> m_problemas;
    qint64 m_excedentes = 0;

    // Counts per register (and the last one, the common case of a run of C170).
    std::unordered_map<quint32, qint64> m_contagem;
    quint32 m_ultimaChave = 0;
    qint64* m_ultimaContagem = nullptr;
    std::array<qint64, 256> m_linhasBloco{};
    std::array<bool, 256> m_blocoVisto{};
    std::array<bool, 256> m_blocoFechado{};
    char m_bloco = 0;
    std::string m_regAnterior;

    Abertura m_abertura;
    std::unordered_set<std::string> m_participantes, m_itens;

    bool m_esperaE110 = false;
    qint64 m_linhaE100 = 0;
    bool m_temE110 = false;
    GrupoE110 m_e110;

    struct Contador9900 {
        qint64 linha;
        qint64 quantidade;
    };
    std::unordered_map<quint32, Contador9900> m_9900;
    qint64 m_linha9990 = 0, m_valor9990 = -1;
    qint64 m_linha9999 = 0, m_valor9999 = -1;
    bool m_depoisDo9999 = false;
};

} // namespace Estorno::Efd
