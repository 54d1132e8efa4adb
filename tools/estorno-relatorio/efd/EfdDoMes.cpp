/*
 * Applies the month's adjustment of a company to its EFD file and reports the outcome as messages
 * and an exit code. The file is either named by the caller or, for a group, found in a folder by
 * its 0000 line; both ways go through aplicarComSaida, which turns exceptions into codes. Beneath
 * it, aplicar checks the arguments and the right to the company, gathers codes, values and
 * documents into an AjusteDoMes, and hands that to aplicarAjuste. What follows that call only
 * reports. Checking a file on its own is a separate path that needs no company.
 */
#include "tools/estorno-relatorio/efd/EfdDoMes.h"

#include "platform/report/OutputFile.h"
#include "reports/estorno/AjusteE111.h"
#include "session/DireitoEmpresa.h"
#include "tools/estorno-relatorio/efd/AjusteEfd.h"
#include "tools/estorno-relatorio/efd/DadosDoMes.h"
#include "tools/estorno-relatorio/efd/LinhaEfd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <map>

namespace Estorno::Efd {

namespace {

// Exit codes. Recusa is for input or data that rule the run out beforehand, Erro for other
// failures and for a file with problems, SemEstorno for nothing to reverse or no file of the group
// in the folder.
enum Saida { Ok = 0, Erro = 1, Recusa = 2, SemEstorno = 3 };

struct Tipo {
    bool credito;
    const char* chave; // in brexo_fis.estorno_ajuste_apuracao
};
// The order here is the order of the E111 lines in the adjustment and in the messages.
const Tipo kTipos[] = {{false, "CONSUMO"}, {true, "CREDITO"}};

QString valor(qint64 c) {
    return QString::fromLatin1(textoValor(c));
}

void erro(const QString& texto) {
    std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(texto));
}

void dizer(FILE* f, const QString& texto) {
    std::fprintf(f, "%s\n", qPrintable(texto));
}

// The exit code and a one-line note of the outcome. Only the group run passes the note on;
// aplicarEfdDoMes keeps just the code.
struct Aplicacao {
    int saida = Ok;
    QString observacao;
};

Aplicacao aplicar(int empresa, int ano, const QString& mes, const QString& entrada,
                  const QString& saida, const OpcoesEfd& opcoes) {
    // When the EFD itself goes to standard output, the messages move to stderr so that they do not
    // mix with the file's lines.
    FILE* out = saida == QLatin1String(plat::report::OutputFile::StandardOutput) ? stderr : stdout;
    bool mesOk = false;
    const int m = mes.toInt(&mesOk);
    // The length is tested as well as the number: "3" converts to a valid month but is refused,
    // since the text itself is passed on to the queries and messages. Text that is no number
    // leaves mesOk false.
    if (mes.size() != 2 || !mesOk || m < 1 || m > 12)
        throw ERecusa(
            QStringLiteral("a EFD é mensal: informe um mês de 01 a 12 (não \"%1\")").arg(mes));
    if (ano < 1 || ano > 9999)
        throw ERecusa(QStringLiteral("ano inválido: %1").arg(ano));
    if (entrada == QLatin1String(plat::report::OutputFile::StandardOutput))
        throw ERecusa(QStringLiteral("o arquivo da EFD é lido duas vezes: informe um arquivo, "
                                     "não a entrada padrão"));
    // Comes before any query about the company. The missing right is raised again as ERecusa so
    // that it ends in Recusa with its own message.
    try {
        DireitoEmpresa::exigirVisivel(empresa);
    } catch (const DireitoEmpresa::SemPermissao& e) {
        throw ERecusa(e.message());
    }
    const QString cnpj = cnpjDaEmpresa(empresa);
    // Tested on the digits alone, so a CNPJ field holding only punctuation counts as empty.
    if (digitos(vista(cnpj.toLatin1())).isEmpty())
        throw ERecusa(QStringLiteral("a empresa %1 não tem CNPJ: não há arquivo da EFD que seja "
                                     "seu")
                          .arg(empresa));

    const std::map<QString, QString> codigos = codigosConfigurados(empresa);
    AjusteDoMes ajuste;
    ajuste.cnpjs = {cnpj};
    ajuste.ano = ano;
    ajuste.mes = m;
    ajuste.e113 = opcoes.e113;
    ajuste.omitirFaltantes = opcoes.omitirFaltantes;
    std::vector<QString> tipos;
    // A kind without a configured code adds no line at all, so the adjustment does not own any
    // code for it. That differs from a configured kind with nothing to reverse, which still adds a
    // line, with value zero.
    for (const Tipo& t : kTipos) {
        const auto c = codigos.find(QString::fromLatin1(t.chave));
        if (c == codigos.end())
            continue;
        LinhaE111 linha;
        linha.codigo = c->second;
        // ESemEstorno is not a failure here: the line keeps the configured code and its zero
        // value, and is still added below so that a line from an earlier application can be taken
        // out. An invalid company, in contrast, ends the whole run.
        try {
            const AjusteE111 a = ajusteE111DoMes(empresa, ano, mes, t.credito);
            linha.codigo = a.codigo;
            linha.descricao = a.descricao;
            linha.centavos = emCentavos(a.valor);
        } catch (const ESemEstorno& e) {
            dizer(out, QStringLiteral("%1: %2").arg(nomeTipo(t.credito), e.message()));
        } catch (const EEmpresaInvalida& e) {
            throw ERecusa(e.message());
        }
        // Documents are fetched only for a positive value, as there is nothing to share out
        // otherwise. When the report has none, documentosDoAjuste raises ERecusa and nothing is
        // written.
        if (opcoes.e113 && linha.centavos > 0)
            for (DocumentoE113& d : documentosDoAjuste(empresa, ano, mes, t.credito, linha))
                ajuste.documentos.push_back(std::move(d));
        ajuste.linhas.push_back(linha);
        // tipos grows in step with ajuste.linhas; the report below pairs them by index.
        tipos.push_back(nomeTipo(t.credito));
    }
    // A plain plat::Exception, not ERecusa, so a company with no code configured ends in Erro.
    if (ajuste.linhas.empty())
        throw plat::Exception(
            QStringLiteral("A empresa %1 não tem código de ajuste da EFD (registro E111) para "
                           "nenhum tipo de estorno. Os responsáveis fiscais devem cadastrá-lo, "
                           "conforme a tabela de códigos de ajuste da UF (5.1.1), em "
                           "brexo_fis.estorno_ajuste_apuracao.")
                .arg(empresa));

    // All database work is done by now, so a failure there leaves the files untouched. Every
    // outcome but Gravado returns from the switch below.
    const ResultadoAjuste r = aplicarAjuste(entrada, saida, ajuste);
    using Desfecho = ResultadoAjuste::Desfecho;
    const QString periodo = QStringLiteral("%1/%2").arg(mes).arg(ano, 4, 10, QChar(u'0'));
    const auto problemas = [&](FILE* f) {
        for (const Problema& p : r.problemas)
            dizer(f, QStringLiteral("  ") + p.comLinha());
    };
    switch (r.desfecho) {
    case Desfecho::Recusado:
        erro(QStringLiteral("%1: %2. Nada foi gravado.").arg(entrada, r.motivo));
        problemas(stderr);
        return {Recusa, QStringLiteral("EFD recusada: %1").arg(r.motivo)};
    case Desfecho::SemAjuste:
        erro(QStringLiteral("não há estorno em %1 para a empresa %2 e o arquivo não tem linha "
                            "de ajuste anterior a retirar: nenhum arquivo gravado.")
                 .arg(periodo)
                 .arg(empresa));
        return {SemEstorno, QStringLiteral("EFD: nada a estornar no mês")};
    case Desfecho::Faltantes: {
        erro(QStringLiteral("%1 documento(s) do relatório não estão no arquivo %2; nada foi "
                            "gravado (peça para omitir os faltantes para gravar sem eles):")
                 .arg(qsizetype(r.faltantes.size()))
                 .arg(entrada));
        qint64 soma = 0;
        // The parts of the missing documents are summed so that the user sees how much of the
        // adjustment would go without an E113 if they were omitted.
        for (const DocumentoFaltante& f : r.faltantes) {
            soma += f.documento.centavos;
            dizer(stderr, QStringLiteral("  %1: %2 (%3)")
                              .arg(f.documento.descricao, valor(f.documento.centavos), f.motivo));
        }
        dizer(stderr, QStringLiteral("  total dos faltantes: %1").arg(valor(soma)));
        return {Recusa, QStringLiteral("EFD não gravada: %1 documento(s) do E113 fora do arquivo")
                            .arg(qsizetype(r.faltantes.size()))};
    }
    case Desfecho::SaidaComProblemas:
        erro(QStringLiteral("o arquivo com o ajuste teria problemas; nada foi gravado:"));
        problemas(stderr);
        return {Erro, QStringLiteral("EFD não gravada: o arquivo com o ajuste teria problemas")};
    case Desfecho::Gravado:
        break;
    }

    dizer(out, QStringLiteral("EFD de %1 da empresa %2 (CNPJ %3): %4 gravado a partir de %5, %6 "
                              "linhas.")
                   .arg(periodo)
                   .arg(empresa)
                   .arg(cnpj, saida, entrada)
                   .arg(r.linhasSaida));
    for (size_t i = 0; i < ajuste.linhas.size(); ++i) {
        const LinhaE111& l = ajuste.linhas[i];
        // A line of value zero is reported too, so each configured kind shows up in the messages.
        dizer(out, l.centavos > 0 ? QStringLiteral("  E111 %1 (%2): %3 \"%4\"")
                                        .arg(l.codigo, tipos[i], valor(l.centavos), l.descricao)
                                  : QStringLiteral("  E111 %1 (%2): nada a estornar, sem linha")
                                        .arg(l.codigo, tipos[i]));
    }
    if (r.tinhaAplicacaoAnterior)
        dizer(out, QStringLiteral("  As linhas de uma aplicação anterior foram substituídas."));
    // The sum of the E113 parts is set against the total of the E111 lines, followed by the
    // documents that were left out and the reason for each.
    if (opcoes.e113) {
        qint64 total = 0;
        for (const LinhaE111& l : ajuste.linhas)
            total += l.centavos;
        dizer(out, QStringLiteral("  E113: %1 documento(s), somando %2 de %3.")
                       .arg(r.linhasE113)
                       .arg(valor(r.somaE113), valor(total)));
        for (const DocumentoFaltante& f : r.faltantes)
            dizer(out, QStringLiteral("  omitido do E113: %1: %2 (%3)")
                           .arg(f.documento.descricao, valor(f.documento.centavos), f.motivo));
    }
    dizer(out, QStringLiteral("  E110 antes → depois:"));
    // campo is indexed by the field number within E110, and the fields shown are 2 to 15. A field
    // that did not change shows a single value, without the arrow.
    for (int n = 2; n <= 15; ++n) {
        const qint64 a = r.antes.campo[size_t(n)], d = r.depois.campo[size_t(n)];
        dizer(out, QStringLiteral("    %1 %2: %3%4")
                       .arg(n, 2, 10, QChar(u'0'))
                       .arg(QLatin1String(nomeCampoE110(n)), valor(a),
                            a == d ? QString() : QStringLiteral(" → ") + valor(d)));
    }
    if (r.e116Mudou)
        dizer(out, r.e116Removido
                       ? QStringLiteral("  E116 de código 000: %1 → retirado (nada a recolher)")
                             .arg(valor(r.e116Antes))
                       : QStringLiteral("  E116 de código 000: %1 → %2")
                             .arg(valor(r.e116Antes), valor(r.e116Depois)));
    QString observacao =
        QStringLiteral("EFD aplicada: VL_ESTORNOS_CRED %1").arg(valor(r.depois.campo[5]));
    // The credit balance carried forward is the next month's opening balance, so a change here
    // makes that month's file disagree until its field 10 is updated. The notice therefore goes to
    // the messages and, shortened, into observacao. addMonths also crosses the year: 12/2025 gives
    // 01/2026.
    if (r.campo14Mudou) {
        const QDate seguinte = QDate(ano, m, 1).addMonths(1);
        const QString aviso =
            QStringLiteral("O saldo credor a transportar (E110 campo 14) mudou de %1 para %2: o "
                           "arquivo de %3 deve trazer %2 no campo 10 (VL_SLD_CREDOR_ANT) do E110.")
                .arg(valor(r.antes.campo[14]), valor(r.depois.campo[14]),
                     seguinte.toString(QStringLiteral("MM/yyyy")));
        dizer(out, QStringLiteral("  Atenção: ") + aviso);
        observacao += QStringLiteral("; saldo credor a transportar %1 → %2, levar a %3")
                          .arg(valor(r.antes.campo[14]), valor(r.depois.campo[14]),
                               seguinte.toString(QStringLiteral("MM/yyyy")));
    }
    return {Ok, observacao};
}

// ERecusa derives from plat::Exception, so it must be caught first; the other way round, refusals
// would end in Erro. Exceptions of other types pass through.
Aplicacao aplicarComSaida(int empresa, int ano, const QString& mes, const QString& entrada,
                          const QString& saida, const OpcoesEfd& opcoes) {
    try {
        return aplicar(empresa, ano, mes, entrada, saida, opcoes);
    } catch (const ERecusa& e) {
        erro(e.message());
        return {Recusa, e.message()};
    } catch (const plat::Exception& e) {
        erro(e.message());
        return {Erro, e.message()};
    }
}

} // namespace

int aplicarEfdDoMes(int empresa, int ano, const QString& mes, const QString& entrada,
                    const QString& saida, const OpcoesEfd& opcoes) {
    return aplicarComSaida(empresa, ano, mes, entrada, saida, opcoes).saida;
}

// The problems found are the result and go to stdout, while a file that cannot be read is reported
// on stderr. Both end in Erro, so the code alone does not tell them apart.
int verificarArquivoEfd(const QString& arquivo) {
    try {
        const std::vector<Problema> problemas = verificarArquivo(arquivo);
        for (const Problema& p : problemas)
            dizer(stdout, p.comLinha());
        return problemas.empty() ? Ok : Erro;
    } catch (const plat::Exception& e) {
        erro(e.message());
        return Erro;
    }
}

// Finds the one file in the folder that belongs to the company's CNPJ and the month, then applies
// the adjustment to it and writes destino. No match and several matches both end before anything
// is written. Subfolders are not searched.
EfdDoGrupo aplicarEfdDoGrupo(int empresa, int ano, const QString& mes, const QString& pastaEfd,
                             const QString& destino, const OpcoesEfd& opcoes) {
    EfdDoGrupo g;
    QString cnpj;
    try {
        cnpj = cnpjDaEmpresa(empresa);
    } catch (const plat::Exception& e) {
        erro(e.message());
        return {Erro, false, {}, e.message()};
    }
    const QByteArray digitosGrupo = digitos(vista(cnpj.toLatin1()));
    // The year is padded to four digits to fit the format, and mes must already have two.
    const QDate inicio =
        QDate::fromString(QStringLiteral("%1-%2-01").arg(ano, 4, 10, QChar(u'0')).arg(mes),
                          QStringLiteral("yyyy-MM-dd"));
    // The last day is the day before the first of the next month, which covers months of any
    // length: for 02/2024, 2024-03-01 less one day is 2024-02-29.
    const QByteArray ini = textoData(inicio), fim = textoData(inicio.addMonths(1).addDays(-1));
    // Only the first line of each file is read: its 0000 says whose and which month's it is.
    QStringList achados;
    const QDir pasta(pastaEfd);
    for (const QFileInfo& info :
         pasta.entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile f(info.filePath());
        // A file that cannot be opened is passed over silently, as are those below whose first
        // line is not a 0000.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray primeira = f.readLine(4096);
        // Both line endings are stripped, so that CRLF and LF files split into the same fields.
        while (primeira.endsWith('\n') || primeira.endsWith('\r'))
            primeira.chop(1);
        const auto c = campos(vista(primeira));
        // campos puts the record name at index 0, so each index is the field number less one: 3
        // and 4 are the start and end dates, 6 the CNPJ. The size test keeps these reads in range.
        if (c.size() < 9 || c[0] != "0000")
            continue;
        // The dates must match the whole month exactly. The file's purpose field is not compared,
        // so an original and its replacement for the same month both match and lead to the refusal
        // below.
        if (!digitosGrupo.isEmpty() && digitos(c[6]) == digitosGrupo && c[3] == vista(ini) &&
            c[4] == vista(fim))
            achados << info.filePath();
    }
    // A company without a CNPJ is treated here as having no file, whereas aplicar refuses it.
    // Nothing is printed: semArquivo and observacao leave it to the caller.
    if (digitosGrupo.isEmpty() || achados.isEmpty()) {
        g.saida = SemEstorno;
        g.semArquivo = true;
        g.observacao = QStringLiteral("sem arquivo da EFD do CNPJ em %1/%2 na pasta %3")
                           .arg(mes)
                           .arg(ano)
                           .arg(pastaEfd);
        return g;
    }
    // Nothing in the match says which file should be used, so the run is refused and the
    // candidates are listed instead of one being picked.
    if (achados.size() > 1) {
        g.saida = Recusa;
        g.observacao = QStringLiteral("mais de um arquivo da EFD do CNPJ em %1/%2: %3")
                           .arg(mes)
                           .arg(ano)
                           .arg(achados.join(QStringLiteral(", ")));
        erro(g.observacao);
        return g;
    }
    g.entrada = achados.front();
    // The arguments and the right to the company are checked only inside this call, so a refusal
    // can still come after the file was found; g.entrada names it either way.
    const Aplicacao a = aplicarComSaida(empresa, ano, mes, g.entrada, destino, opcoes);
    g.saida = a.saida;
    g.observacao = a.observacao;
    return g;
}

} // namespace Estorno::Efd
