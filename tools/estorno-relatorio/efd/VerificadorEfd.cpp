#include "tools/estorno-relatorio/efd/VerificadorEfd.h"

#include "tools/estorno-relatorio/efd/LinhaEfd.h"

#include <algorithm>

namespace Estorno::Efd {

namespace {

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
    return std::any_of(std::begin(kUfs), std::end(kUfs), [&](const char* u) { return uf == u; });
}

std::string_view campo(const std::vector<std::string_view>& c, size_t n) {
    return n >= 1 && n <= c.size() ? c[n - 1] : std::string_view();
}

} // namespace

QString Problema::comLinha() const {
    return linha > 0 ? QStringLiteral("linha %1: %2").arg(linha).arg(texto) : texto;
}

void apurarSaldos(FigurasE110& f) {
    const auto& c = f.campo;
    const qint64 s = (c[2] + c[3] + c[4] + c[5]) - (c[6] + c[7] + c[8] + c[9] + c[10]);
    f.campo[11] = s >= 0 ? s : 0;
    f.campo[13] = f.campo[11] - c[12] >= 0 ? f.campo[11] - c[12] : 0;
    f.campo[14] = s - c[12] > 0 ? 0 : -(s - c[12]);
}

const char* nomeCampoE110(int n) {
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

void VerificadorEfd::problema(qint64 linha, const QString& texto) {
    if (m_problemas.size() >= size_t(MaxProblemas)) {
        ++m_excedentes;
        return;
    }
    m_problemas.push_back({linha, texto});
}

bool VerificadorEfd::temParticipante(std::string_view codigo) const {
    return m_participantes.count(std::string(codigo)) > 0;
}

bool VerificadorEfd::temItem(std::string_view codigo) const {
    return m_itens.count(std::string(codigo)) > 0;
}

void VerificadorEfd::linha(std::string_view texto) {
    ++m_numero;
    if (m_depoisDo9999) {
        if (m_depoisDo9999 && m_numero == m_linha9999 + 1)
            problema(m_numero, QStringLiteral("há linhas depois do 9999, que encerra o arquivo"));
        return;
    }
    const std::string_view reg = registro(texto);
    if (reg.empty() || texto.back() != '|') {
        problema(m_numero, QStringLiteral("não é um registro da EFD (|REG|campos|): \"%1\"")
                               .arg(Efd::texto(texto.substr(0, 60))));
        return;
    }
    if (m_numero == 1 && reg != "0000")
        problema(1, QStringLiteral("o arquivo deve começar pelo registro 0000, não %1")
                        .arg(Efd::texto(reg)));

    const quint32 chave = chaveRegistro(reg);
    if (chave != m_ultimaChave || !m_ultimaContagem) {
        m_ultimaChave = chave;
        m_ultimaContagem = &m_contagem[chave];
    }
    ++*m_ultimaContagem;

    const char bloco = reg[0];
    if (bloco != m_bloco)
        mudarDeBloco(bloco, reg);
    ++m_linhasBloco[quint8(bloco)];

    if (bloco != 'E')
        fecharE110();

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
        m_blocoFechado[quint8(bloco)] = true;
    } else if (m_blocoFechado[quint8(bloco)]) {
        problema(m_numero, QStringLiteral("%1 depois do %2990, que fecha o bloco")
                               .arg(Efd::texto(reg))
                               .arg(QChar(bloco)));
    }

    if (reg == "0000") {
        const auto c = campos(texto);
        m_abertura.linha = m_numero;
        m_abertura.codFin = QByteArray(campo(c, 3).data(), qsizetype(campo(c, 3).size()));
        const auto ini = data(campo(c, 4)), fim = data(campo(c, 5));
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
        if (registro("|" + std::string(tipo) + "|").empty() || !n || *n % 100 != 0) {
            problema(m_numero, QStringLiteral("9900 inválido: \"%1\"").arg(Efd::texto(texto)));
        } else {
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
        m_valor9990 = n && *n % 100 == 0 ? *n / 100 : -2;
    } else if (reg == "9999") {
        const auto n = centavos(campo(campos(texto), 2));
        m_linha9999 = m_numero;
        m_valor9999 = n && *n % 100 == 0 ? *n / 100 : -2;
        m_depoisDo9999 = true;
    }
    m_regAnterior.assign(reg);
}

void VerificadorEfd::mudarDeBloco(char bloco, std::string_view reg) {
    if (m_bloco != 0 && !m_blocoFechado[quint8(m_bloco)])
        problema(m_numero, QStringLiteral("o bloco %1 acaba sem o seu %1990").arg(QChar(m_bloco)));
    if (m_blocoVisto[quint8(bloco)])
        problema(m_numero, QStringLiteral("%1 fora do bloco %2, que já tinha acabado")
                               .arg(Efd::texto(reg))
                               .arg(QChar(bloco)));
    else if (bloco != '0' && reg.substr(1) != "001")
        problema(m_numero, QStringLiteral("o bloco %1 deve começar pelo %1001, não por %2")
                               .arg(QChar(bloco))
                               .arg(Efd::texto(reg)));
    m_blocoVisto[quint8(bloco)] = true;
    m_bloco = bloco;
}

void VerificadorEfd::blocoE(std::string_view reg, std::string_view texto) {
    const bool doE110 =
        reg == "E111" || reg == "E112" || reg == "E113" || reg == "E115" || reg == "E116";
    if (!doE110)
        fecharE110();
    if (m_esperaE110 && reg != "E110") {
        problema(m_linhaE100, QStringLiteral("E100 sem o seu E110"));
        m_esperaE110 = false;
    }
    if (reg == "E100") {
        const auto c = campos(texto);
        const auto ini = data(campo(c, 2)), fim = data(campo(c, 3));
        if (!ini || !fim || *fim < *ini)
            problema(m_numero, QStringLiteral("E100: período inválido (\"%1\" a \"%2\")")
                                   .arg(Efd::texto(campo(c, 2)), Efd::texto(campo(c, 3))));
        else if (m_abertura.inicio.isValid() && (*ini < m_abertura.inicio || *fim > m_abertura.fim))
            problema(m_numero, QStringLiteral("E100: o período %1 a %2 sai do período do arquivo "
                                              "(0000)")
                                   .arg(ini->toString(QStringLiteral("dd/MM/yyyy")),
                                        fim->toString(QStringLiteral("dd/MM/yyyy"))));
        m_esperaE110 = true;
        m_linhaE100 = m_numero;
        return;
    }
    if (reg == "E110") {
        if (!m_esperaE110) {
            problema(m_numero, QStringLiteral("E110 sem um E100 antes dele (um só E110 por "
                                              "período)"));
            return;
        }
        m_esperaE110 = false;
        m_e110 = GrupoE110{};
        m_e110.linha = m_numero;
        m_e110.valido = true;
        const auto c = campos(texto);
        if (c.size() != 15) {
            problema(m_numero,
                     QStringLiteral("E110 deve ter 15 campos, tem %1").arg(qsizetype(c.size())));
            m_e110.valido = false;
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
    if (doE110 && m_e110.linha == 0) {
        problema(m_numero, QStringLiteral("%1 fora de um E110").arg(Efd::texto(reg)));
        return;
    }
    if (reg == "E111") {
        if (m_e110.depoisDosAjustes)
            problema(m_numero, QStringLiteral("E111 depois de um E115 ou E116 do mesmo E110"));
        e111(texto);
    } else if (reg == "E112" || reg == "E113") {
        if (m_regAnterior != "E111" && m_regAnterior != "E112" && m_regAnterior != "E113")
            problema(m_numero, QStringLiteral("%1 fora de um E111").arg(Efd::texto(reg)));
        if (reg == "E113")
            e113(texto);
    } else if (reg == "E115" || reg == "E116") {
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
                m_e110.somaE116 += *v;
            }
        }
    }
}

void VerificadorEfd::e111(std::string_view texto) {
    const auto c = campos(texto);
    const std::string_view codigo = campo(c, 2);
    const auto v = centavos(campo(c, 4));
    if (c.size() != 4)
        problema(m_numero,
                 QStringLiteral("E111 deve ter 4 campos, tem %1").arg(qsizetype(c.size())));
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
    m_e110.somaPorTipo[size_t(codigo[3] - '0')] += *v;
}

void VerificadorEfd::e113(std::string_view texto) {
    // COD_PART, COD_MOD, SER, SUB, NUM_DOC, DT_DOC, COD_ITEM, VL_AJ_ITEM, CHV_DOCe
    const auto c = campos(texto);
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

void VerificadorEfd::fecharE110() {
    if (m_e110.linha == 0)
        return;
    const GrupoE110 g = m_e110;
    m_e110 = GrupoE110{};
    if (!g.valido)
        return;
    const auto& f = g.figuras.campo;
    const auto soma = [&](int n, int tipo, bool inclui) {
        const qint64 s = g.somaPorTipo[size_t(tipo)];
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
    FigurasE110 esperado = g.figuras;
    apurarSaldos(esperado);
    for (int n : {11, 13, 14})
        if (esperado.campo[size_t(n)] != f[size_t(n)])
            problema(g.linha, QStringLiteral("E110: campo %1 %2 é %3, mas a apuração dá %4")
                                  .arg(n)
                                  .arg(QLatin1String(nomeCampoE110(n)),
                                       QString::fromLatin1(textoValor(f[size_t(n)])),
                                       QString::fromLatin1(textoValor(esperado.campo[size_t(n)]))));
    if (g.somaE116 != f[13] + f[15])
        problema(g.linha,
                 QStringLiteral("E110: as obrigações E116 somam %1, mas VL_ICMS_RECOLHER + DEB_ESP "
                                "é %2")
                     .arg(QString::fromLatin1(textoValor(g.somaE116)),
                          QString::fromLatin1(textoValor(f[13] + f[15]))));
}

std::vector<Problema> VerificadorEfd::terminar() {
    fecharE110();
    if (m_esperaE110) {
        problema(m_linhaE100, QStringLiteral("E100 sem o seu E110"));
        m_esperaE110 = false;
    }
    if (m_numero == 0)
        problema(0, QStringLiteral("o arquivo está vazio"));
    if (m_bloco != 0 && m_bloco != '9' && !m_blocoFechado[quint8(m_bloco)])
        problema(m_numero, QStringLiteral("o bloco %1 acaba sem o seu %1990").arg(QChar(m_bloco)));
    if (m_numero > 0 && !m_blocoVisto[quint8('E')])
        problema(0, QStringLiteral("o arquivo não tem o bloco E"));

    // Bloco 9: one 9900 for each register present, with its count.
    std::vector<quint32> tipos;
    for (const auto& [chave, n] : m_contagem)
        tipos.push_back(chave);
    std::sort(tipos.begin(), tipos.end());
    for (quint32 chave : tipos) {
        const qint64 n = m_contagem[chave];
        const auto it = m_9900.find(chave);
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
    for (const auto& [chave, c] : m_9900)
        if (!m_contagem.count(chave))
            problema(c.linha, QStringLiteral("9900 do registro %1, que o arquivo não tem")
                                  .arg(nomeRegistro(chave)));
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
