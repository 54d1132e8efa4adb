/*
 * Puts a month's credit-reversal adjustment into an EFD file by reading the file twice, and also
 * checks a file on its own with the same verifier. The adjustment's own data is tested first, and
 * a fault there is thrown. The first reading then gathers what the file says of its owner, period,
 * balances, obligations and documents, and a file that does not fit comes back as a result with
 * its outcome and reason. The second reading starts once every figure and new line is settled, and
 * copies the file with lines replaced, dropped and inserted. What was written is verified in turn,
 * and committed only without problems.
 */
#include "tools/estorno-relatorio/efd/AjusteEfd.h"

#include "platform/app/Exceptions.h"
#include "platform/report/OutputFile.h"
#include "tools/estorno-relatorio/efd/EscritaEfd.h"
#include "tools/estorno-relatorio/efd/LeitorLinhas.h"
#include "tools/estorno-relatorio/efd/LeituraAjuste.h"
#include "tools/estorno-relatorio/efd/LinhaEfd.h"

#include <algorithm>
#include <map>
#include <set>

namespace Estorno::Efd {

namespace {

using Desfecho = ResultadoAjuste::Desfecho;

// What a field of the file cannot carry: its separator, control characters and anything
// outside ISO-8859-1.
bool textoDoArquivo(const QString& t) {
    // Must run before a text is converted with toLatin1, which would not keep a character above
    // 0xff: "é" (0xe9) passes, a long dash (0x2013) does not. An empty text passes.
    for (QChar c : t)
        if (c == u'|' || c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) ||
            c.unicode() > 0xff)
            return false;
    return true;
}

QString periodoTexto(QDate a, QDate b) {
    return QStringLiteral("%1 a %2").arg(a.toString(QStringLiteral("dd/MM/yyyy")),
                                         b.toString(QStringLiteral("dd/MM/yyyy")));
}

// Works on a copy of the result, so what was gathered so far, such as the input's line count and
// its problems, goes back with the refusal.
ResultadoAjuste recusa(ResultadoAjuste r, const QString& motivo) {
    r.desfecho = Desfecho::Recusado;
    r.motivo = motivo;
    return r;
}

} // namespace

// Feeds the verifier each line without its ending; terminar is called once, after the last line.
std::vector<Problema> verificarArquivo(const QString& arquivo) {
    VerificadorEfd v;
    LeitorLinhas leitor(arquivo);
    std::string_view t, fim;
    while (leitor.proxima(t, fim))
        v.linha(t);
    return v.terminar();
}

// Throws when the adjustment contradicts itself; a file that cannot take it gives a result with a
// Desfecho instead. The output is not opened until every refusal has been passed. Amounts are
// whole cents, so sums and comparisons are exact.
ResultadoAjuste aplicarAjuste(const QString& entrada, const QString& saida,
                              const AjusteDoMes& ajuste) {
    // The adjustment's own data first: a fault there is the caller's, not the file's.
    std::set<QByteArray> codigos;
    std::map<QByteArray, qint64> valorDoCodigo, somaDocumentos;
    for (const LinhaE111& l : ajuste.linhas) {
        const QByteArray codigo = l.codigo.toLatin1();
        if (!codigos.insert(codigo).second)
            throw plat::Exception(
                QStringLiteral("O código de ajuste %1 aparece duas vezes no ajuste.")
                    .arg(l.codigo));
        // Zero is accepted: such a line is not written, but its code stays in codigos, so a line
        // an earlier run left under it is still removed.
        if (l.centavos < 0)
            throw plat::Exception(
                QStringLiteral("O ajuste %1 tem valor negativo: a EFD não tem ajuste negativo.")
                    .arg(l.codigo));
        valorDoCodigo[codigo] = l.centavos;
    }
    if (ajuste.e113) {
        for (const DocumentoE113& d : ajuste.documentos) {
            const QByteArray codigo = d.codigoAjuste.toLatin1();
            // The count comes first so that the [] after it cannot add an unknown code to the map.
            if (!valorDoCodigo.count(codigo) || valorDoCodigo[codigo] == 0 || d.centavos < 0 ||
                !d.data.isValid())
                throw plat::Exception(QStringLiteral("O documento %1 não é de um ajuste com valor.")
                                          .arg(d.descricao));
            somaDocumentos[codigo] += d.centavos;
        }
        // Parts of 600 and 400 cents fit a line of 1000; 600 and 399 throw. A code without
        // documents is not in this map and is not compared.
        for (const auto& [codigo, soma] : somaDocumentos)
            if (soma != valorDoCodigo[codigo])
                throw plat::Exception(
                    QStringLiteral("As partes dos documentos do ajuste %1 somam %2, não %3.")
                        .arg(QString::fromLatin1(codigo), QString::fromLatin1(textoValor(soma)),
                             QString::fromLatin1(textoValor(valorDoCodigo[codigo]))));
    }

    ResultadoAjuste r;
    Leitura l;
    lerParaAjuste(entrada, ajuste, codigos, l, r.linhasEntrada);
    // Closed before the first refusal, so each refusal below carries the problems found in the
    // input.
    r.problemas = l.verificador.terminar();
    const Abertura& a = l.verificador.abertura();

    // Whose and which month's file it is.
    const QByteArray cnpj = digitos(vista(a.cnpj));
    // Compared by digits alone, so punctuation does not matter. A file without a CNPJ matches no
    // company, not even an empty entry of the list.
    bool doGrupo = false;
    for (const QString& c : ajuste.cnpjs)
        doGrupo = doGrupo || (!cnpj.isEmpty() && digitos(vista(c.toLatin1())) == cnpj);
    if (a.linha != 1)
        return recusa(r, QStringLiteral("o arquivo não começa por um registro 0000: não é um "
                                        "arquivo da EFD ICMS/IPI"));
    if (!doGrupo)
        return recusa(r, QStringLiteral("o arquivo é do CNPJ \"%1\" (%2), não do grupo (%3)")
                             .arg(QString::fromLatin1(a.cnpj), a.nome,
                                  ajuste.cnpjs.join(QStringLiteral(", "))));
    // The last day is found from the next month's first: for month 2 of a leap year, 1 March less
    // one day is the 29th.
    const QDate inicio(ajuste.ano, ajuste.mes, 1);
    const QDate fimDoMes = inicio.addMonths(1).addDays(-1);
    if (a.inicio != inicio || a.fim != fimDoMes)
        return recusa(r, QStringLiteral("o arquivo é do período %1 (0000), não de %2/%3")
                             .arg(periodoTexto(a.inicio, a.fim))
                             .arg(ajuste.mes, 2, 10, QChar(u'0'))
                             .arg(ajuste.ano));
    // With a single period there is one E110 to change and one place for the new lines.
    if (l.linhasE100.size() != 1)
        return recusa(r, QStringLiteral("o arquivo tem %1 períodos de apuração (E100); o ajuste do "
                                        "mês vai num só período, do mês inteiro")
                             .arg(qsizetype(l.linhasE100.size())));
    if (l.e100Inicio != inicio || l.e100Fim != fimDoMes)
        return recusa(r, QStringLiteral("o período de apuração (E100, linha %1) é %2, não o mês "
                                        "inteiro")
                             .arg(l.linhasE100.front())
                             .arg(periodoTexto(l.e100Inicio, l.e100Fim)));
    // Comes after the checks of owner and period, so a file of another company or month is refused
    // for that. It also means a problem found later in the written copy was not in the input.
    if (!r.problemas.empty())
        return recusa(r, QStringLiteral("o arquivo já tem problemas, listados abaixo; gere-o de "
                                        "novo no ERP ou corrija-o antes de aplicar o ajuste"));
    for (const LinhaE111& linha : ajuste.linhas) {
        const QByteArray c = linha.codigo.toLatin1();
        // The size is tested first, which keeps the indexes here and in the loop below within the
        // code. For the UF "SP", "SP012345" passes, "SP112345" fails at its third character and
        // "SP0123" by its length.
        bool forma = c.size() == 8 && textoDoArquivo(linha.codigo) && c.left(2) == a.uf &&
                     c[2] == '0' && c[3] == '1';
        for (int i = 4; forma && i < 8; ++i)
            forma = c[i] >= '0' && c[i] <= '9';
        if (!forma)
            return recusa(r,
                          QStringLiteral("o código de ajuste \"%1\" não é de estorno de créditos "
                                         "da apuração própria da UF do arquivo (%2): deve ter "
                                         "%2, 0, 1 e quatro dígitos")
                              .arg(linha.codigo, QString::fromLatin1(a.uf)));
        if (!textoDoArquivo(linha.descricao))
            return recusa(r, QStringLiteral("a descrição do ajuste %1 tem caracteres que o arquivo "
                                            "não aceita: \"%2\"")
                                 .arg(linha.codigo, linha.descricao));
    }

    // E110 and the obligation of ICMS to pay.
    r.tinhaAplicacaoAnterior = l.proprios > 0;
    // Nothing to write and nothing to take out, so no output is made; an adjustment without lines
    // ends here too. With lines from an earlier run the work goes on even at zero, since they must
    // be removed.
    if (!r.tinhaAplicacaoAnterior &&
        std::all_of(ajuste.linhas.begin(), ajuste.linhas.end(),
                    [](const LinhaE111& linha) { return linha.centavos == 0; })) {
        r.antes = r.depois = l.e110;
        r.desfecho = Desfecho::SemAjuste;
        return r;
    }
    r.antes = l.e110;
    r.depois = l.e110;
    qint64 novos = 0;
    for (const LinhaE111& linha : ajuste.linhas)
        novos += linha.centavos;
    // Taking out the earlier lines of these codes before adding the new ones keeps a repeated run
    // from counting twice. With field 5 at 150000 cents, 30000 of it from an earlier run, a new
    // 45000 gives 165000; applying 45000 again leaves 165000.
    r.depois.campo[5] = r.antes.campo[5] - l.somaProprios + novos;
    // Must precede the comparisons below, which read the balances recomputed from the new field 5.
    apurarSaldos(r.depois);
    r.campo14Mudou = r.depois.campo[14] != r.antes.campo[14];
    const qint64 delta13 = r.depois.campo[13] - r.antes.campo[13];
    r.e116Antes = r.e116Depois = l.valorE116Icms;
    const auto valor = [](qint64 v) { return QString::fromLatin1(textoValor(v)); };
    // The obligation matters only when the ICMS to pay changes; otherwise a file with no E116 of
    // code 000, or with several, is accepted as it is.
    if (delta13 != 0) {
        if (l.linhasE116Icms.empty())
            return recusa(
                r, QStringLiteral("o ICMS a recolher (E110 campo 13) passa de %1 para %2, mas o "
                                  "arquivo não tem obrigação E116 de código 000 (ICMS a recolher) "
                                  "que leve a diferença. Gere o arquivo no ERP com a obrigação do "
                                  "ICMS a recolher do mês (COD_OR 000, data de vencimento e código "
                                  "de receita da UF) e aplique o ajuste de novo")
                       .arg(valor(r.antes.campo[13]), valor(r.depois.campo[13])));
        if (l.linhasE116Icms.size() > 1) {
            QStringList linhas;
            for (qint64 n : l.linhasE116Icms)
                linhas << QString::number(n);
            return recusa(
                r, QStringLiteral("o ICMS a recolher (E110 campo 13) passa de %1 para %2, e o "
                                  "arquivo tem %3 obrigações E116 de código 000 (linhas %4): não "
                                  "se sabe qual leva a diferença. Deixe uma só obrigação 000 no "
                                  "período (as outras com o seu próprio código) e aplique de novo")
                       .arg(valor(r.antes.campo[13]), valor(r.depois.campo[13]))
                       .arg(qsizetype(l.linhasE116Icms.size()))
                       .arg(linhas.join(QStringLiteral(", "))));
        }
        // The obligation moves by the same difference as field 13. If field 13 goes from 120000 to
        // 75000 cents, an obligation of 120000 becomes 75000; one that reaches exactly zero is
        // dropped from the file.
        r.e116Depois = l.valorE116Icms + delta13;
        if (r.e116Depois < 0)
            return recusa(r, QStringLiteral("a obrigação E116 de código 000 (linha %1) é %2 e "
                                            "teria de baixar %3: ajuste as obrigações no ERP")
                                 .arg(l.linhasE116Icms.front())
                                 .arg(valor(l.valorE116Icms), valor(-delta13)));
        r.e116Mudou = true;
        r.e116Removido = r.e116Depois == 0;
    }

    // The documents of each line in the file's C100.
    std::map<QByteArray, std::vector<QByteArray>> e113;
    if (ajuste.e113) {
        for (size_t i = 0; i < ajuste.documentos.size(); ++i) {
            const DocumentoE113& d = ajuste.documentos[i];
            // achados runs parallel to ajuste.documentos: the same index is the same document.
            const Achado& achado = l.achados[i];
            if (achado.vezes != 1) {
                QString motivo;
                if (achado.vezes == 0) {
                    motivo = QStringLiteral("nenhum C100 de %1 com o número, a série e a data")
                                 .arg(d.operacao == Operacao::Saida ? QStringLiteral("saída")
                                                                    : QStringLiteral("entrada"));
                } else {
                    QStringList linhas;
                    for (qint64 n : achado.linhas)
                        linhas << QString::number(n);
                    motivo = QStringLiteral("%1 C100 com o número, a série e a data (linhas %2)")
                                 .arg(achado.vezes)
                                 .arg(linhas.join(QStringLiteral(", ")));
                }
                // The loop goes on after a miss, so the caller gets every document that is missing
                // or ambiguous at once.
                r.faltantes.push_back({d, motivo});
                continue;
            }
            // The item is named only when the document has a single one and the verifier knows it;
            // otherwise the field stays empty.
            const QByteArray item =
                achado.itens.size() == 1 && l.verificador.temItem(vista(achado.itens.front()))
                    ? achado.itens.front()
                    : QByteArray();
            // Identification comes from the file's own C100 and only the value from the
            // adjustment. The order of the parts is the record's field order, with an empty field
            // after the series.
            e113[d.codigoAjuste.toLatin1()].push_back(
                "|E113|" + achado.codPart + '|' + achado.codMod + '|' + achado.ser + "||" +
                achado.numDoc + '|' + achado.dtDoc + '|' + item + '|' + textoValor(d.centavos) +
                '|' + achado.chave + '|');
            r.somaE113 += d.centavos;
        }
        // Leaves before the output is opened. When omission is allowed, the E111 keeps its full
        // value while somaE113 counts only the documents found.
        if (!r.faltantes.empty() && !ajuste.omitirFaltantes) {
            r.desfecho = Desfecho::Faltantes;
            return r;
        }
    }
    std::vector<QByteArray> inseridas;
    for (const LinhaE111& linha : ajuste.linhas) {
        if (linha.centavos == 0)
            continue;
        inseridas.push_back("|E111|" + linha.codigo.toLatin1() + '|' + linha.descricao.toLatin1() +
                            '|' + textoValor(linha.centavos) + '|');
        ++r.linhasE111;
        // Each E113 has to follow the E111 it details, so the documents go in right after their
        // line.
        for (const QByteArray& d : e113[linha.codigo.toLatin1()]) {
            inseridas.push_back(d);
            ++r.linhasE113;
        }
    }

    // The second reading: the file written with the adjustment.
    std::map<int, QByteArray> novosE110;
    // Only fields whose value changed are rewritten; the others keep the text they had.
    for (int n : {5, 11, 13, 14})
        if (r.depois.campo[size_t(n)] != r.antes.campo[size_t(n)])
            novosE110[n] = textoValor(r.depois.campo[size_t(n)]);
    // Zero stands for no E116 to change, as it matches no line number.
    const qint64 linhaE116 = r.e116Mudou ? l.linhasE116Icms.front() : 0;
    plat::report::OutputFile arquivo(saida);
    arquivo.openOrRaise();
    EscritaEfd e(arquivo);
    std::vector<std::pair<QByteArray, QByteArray>> bloco9;
    bool noE110 = false, pulando = false;
    LeitorLinhas leitor(entrada);
    std::string_view t, fim;
    // Lines are recognised by the numbers kept from the first reading, so the input must not
    // change between the two.
    while (leitor.proxima(t, fim)) {
        const std::string_view reg = registro(t);
        const bool filho = reg == "E112" || reg == "E113";
        // The E112 and E113 under a dropped E111 go with it; the first record of another kind, or
        // the next E111, ends the skipping.
        if (pulando && filho)
            continue;
        pulando = false;
        if (noE110 && reg == "E111" && codigos.count(bytes(campo(campos(t), 2)))) {
            pulando = true;
            continue;
        }
        // The new lines go in after the E110's remaining E111 and their children, just before the
        // next record, which is then handled below in the same turn.
        if (noE110 && reg != "E111" && !filho) {
            for (const QByteArray& n : inseridas)
                e.linha(n, vista(l.fimPadrao));
            noE110 = false;
        }
        if (leitor.numero() == l.linhaE110) {
            e.linha(novosE110.empty() ? bytes(t) : comCampos(t, novosE110), fim);
            noE110 = true;
        } else if (leitor.numero() == linhaE116) {
            if (!r.e116Removido)
                e.linha(comCampos(t, {{3, textoValor(r.e116Depois)}}), fim);
        } else if (reg == "E990") {
            // The block's total includes the E990 itself: after 12 E lines written, it must say
            // 13.
            const qint64 n = e.linhasE() + 1;
            // centavos reads the count as an amount, so 13 comes back as 1300. An unreadable count
            // becomes -1 and is replaced.
            if (centavos(campo(campos(t), 2)).value_or(-1) == n * 100)
                e.linha(t, fim);
            else
                e.linha(comCampos(t, {{2, QByteArray::number(n)}}), fim);
        } else if (!reg.empty() && reg[0] == '9') {
            // Held back until the rest is written, because the counts of block 9 depend on the
            // lines inserted and dropped. Copies are kept, since t and fim are views set anew by
            // each proxima.
            bloco9.emplace_back(bytes(t), bytes(fim));
        } else {
            e.linha(t, fim);
        }
    }
    escreverBloco9(e, bloco9, l.fimPadrao);
    e.descarregar();
    r.linhasSaida = e.linhas();
    r.problemas = e.verificador().terminar();
    // Returning here skips the commit, so the result lists the problems and the new file does not
    // take its place at saida.
    if (!r.problemas.empty()) {
        r.desfecho = Desfecho::SaidaComProblemas;
        return r;
    }
    arquivo.commitOrRaise();
    r.desfecho = Desfecho::Gravado;
    return r;
}

} // namespace Estorno::Efd
