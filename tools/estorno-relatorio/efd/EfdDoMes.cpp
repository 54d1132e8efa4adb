#include "tools/estorno-relatorio/efd/EfdDoMes.h"

#include "platform/db/Query.h"
#include "platform/report/Decimal.h"
#include "platform/report/OutputFile.h"
#include "reports/estorno/AjusteE111.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "session/DireitoEmpresa.h"
#include "tools/estorno-relatorio/efd/AjusteEfd.h"
#include "tools/estorno-relatorio/efd/LinhaEfd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <map>

using plat::report::Decimal;

namespace Estorno::Efd {

namespace {

enum Saida { Ok = 0, Erro = 1, Recusa = 2, SemEstorno = 3 };

// A refusal before the file is read: a bad argument, a company without a CNPJ, documents
// that cannot be had.
struct ERecusa : plat::Exception {
    using plat::Exception::Exception;
};

struct Tipo {
    bool credito;
    const char* chave; // in brexo_fis.estorno_ajuste_apuracao
};
const Tipo kTipos[] = {{false, "CONSUMO"}, {true, "CREDITO"}};

QString nomeTipo(bool credito) {
    return itensTipo().value(credito ? 1 : 0);
}

QString valor(qint64 c) {
    return QString::fromLatin1(textoValor(c));
}

void erro(const QString& texto) {
    std::fprintf(stderr, "estorno-relatorio: %s\n", qPrintable(texto));
}

void dizer(FILE* f, const QString& texto) {
    std::fprintf(f, "%s\n", qPrintable(texto));
}

// A figure rounded half away from zero to the cent, in cents.
qint64 emCentavos(const Decimal& d) {
    const QString t = d.rounded(2).toString();
    const bool negativo = t.startsWith(u'-');
    const QString sem = negativo ? t.mid(1) : t;
    const qsizetype ponto = sem.indexOf(u'.');
    QString fracao = ponto < 0 ? QString() : sem.mid(ponto + 1);
    while (fracao.size() < 2)
        fracao += u'0';
    const qint64 c = (ponto < 0 ? sem : sem.left(ponto)).toLongLong() * 100 + fracao.toLongLong();
    return negativo ? -c : c;
}

QDate dataDoServidor(const QByteArray& t) {
    // timestamp text: "2026-03-05 00:00:00" (ISO), or day first under another style
    const QString s = QString::fromLatin1(t.left(10));
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
    return d;
}

QString cnpjDaEmpresa(int empresa) {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT COALESCE(TRIM(cgc), '') AS \"CNPJ\" FROM brexo_fis.empresa "
                             "WHERE codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric)")});
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    q.open();
    return q.fieldByName(QStringLiteral("CNPJ")).asString();
}

// The kinds with a code of the company, and the code.
std::map<QString, QString> codigosConfigurados(int empresa) {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT tipo AS \"TIPO\", cod_aj_apur AS \"COD_AJ_APUR\""),
              QStringLiteral("  FROM brexo_fis.estorno_ajuste_apuracao"),
              QStringLiteral(" WHERE codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric)")});
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    q.open();
    std::map<QString, QString> codigos;
    for (int i = 0; i < q.recordCount(); ++i)
        codigos[q.valueAt(i, 0).toString()] = q.valueAt(i, 1).toString();
    return codigos;
}

// The documents of the month's analytic report whose booked credit the reversal takes its
// share of (the incoming lines of the booked credit), each with the E111 value's part in
// proportion to that credit: VALOR_ICMS of the own-consumption lines, VALOR_ICMS_ESTORNAR of
// the credit reversal's.
std::vector<DocumentoE113> documentosDoAjuste(int empresa, int ano, const QString& mes,
                                              bool credito, const LinhaE111& linha) {
    struct Doc {
        QByteArray id, documento, especie, serie;
        QDate data;
        Decimal peso;
        QStringList itens;
    };
    const auto& analitico = relatorio(Forma::Analitico, credito ? Estorno::Tipo::EstornoCredito
                                                                : Estorno::Tipo::ConsumoProprio);
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql(linhasConsulta(analitico.consulta));
    vincularParametros(q, empresa, ano, mes);
    q.setUnidirectional(true);
    q.open();
    const QStringList nomes = q.fieldNames();
    const auto coluna = [&](const char* nome) {
        const int c = int(nomes.indexOf(QLatin1String(nome)));
        if (c < 0)
            throw plat::Exception(
                QStringLiteral("O relatório analítico não tem a coluna %1.").arg(nome));
        return c;
    };
    const int cTipo = coluna("ORDER_TIPO"), cId = coluna("ID_NOTA_FISCAL"),
              cDoc = coluna("DOCUMENTO"), cEsp = coluna("ESPECIE"), cSerie = coluna("SERIE"),
              cData = coluna("DATA_EMISSAO"), cProduto = coluna("CODIGO_PRODUTO"),
              cMaterial = coluna("CODIGO_MATERIAL"),
              cParte = coluna(credito ? "VALOR_ICMS_ESTORNAR" : "VALOR_ICMS");
    // The booked credit's lines: kind 0 of the credit reversal, 2 of own consumption.
    const Decimal escriturado = Decimal::fromInteger(credito ? 0 : 2);
    std::vector<Doc> docs;
    std::map<QByteArray, size_t> indice;
    for (q.first(); !q.eof(); q.next()) {
        const auto texto = [&](int c) {
            const char* t = nullptr;
            int n = 0;
            return q.rawValue(c, t, n) ? QByteArray(t, n) : QByteArray();
        };
        Decimal tipo;
        if (!Decimal::tryParse(std::string_view(texto(cTipo).constData()), tipo) ||
            !(tipo == escriturado))
            continue;
        const QByteArray chave =
            texto(cId) + '\t' + texto(cDoc) + '\t' + texto(cEsp) + '\t' + texto(cSerie);
        auto [it, novo] = indice.emplace(chave, docs.size());
        if (novo)
            docs.push_back({texto(cId),
                            texto(cDoc),
                            texto(cEsp),
                            texto(cSerie),
                            dataDoServidor(texto(cData)),
                            Decimal(),
                            {}});
        Doc& d = docs[it->second];
        const QByteArray parte = texto(cParte);
        if (!parte.isEmpty())
            d.peso += Decimal::parse(QString::fromLatin1(parte));
        for (int c : {cProduto, cMaterial}) {
            const QString item = QString::fromLatin1(texto(c)).trimmed();
            if (!item.isEmpty() && !d.itens.contains(item))
                d.itens << item;
        }
    }
    std::vector<qint64> pesos;
    std::vector<const Doc*> comPeso;
    for (const Doc& d : docs) {
        const qint64 p = emCentavos(d.peso);
        if (p > 0) {
            pesos.push_back(p);
            comPeso.push_back(&d);
        }
    }
    if (comPeso.empty())
        throw ERecusa(QStringLiteral("o relatório analítico de \"%1\" não tem, em %2/%3, "
                                     "documentos de entrada com crédito escriturado para o E113 do "
                                     "ajuste %4; aplique sem E113")
                          .arg(nomeTipo(credito), mes)
                          .arg(ano)
                          .arg(linha.codigo));
    const std::vector<qint64> partes = repartir(linha.centavos, pesos);
    std::vector<DocumentoE113> resultado;
    for (size_t i = 0; i < comPeso.size(); ++i) {
        const Doc& d = *comPeso[i];
        DocumentoE113 e;
        e.codigoAjuste = linha.codigo;
        e.operacao = Operacao::Entrada;
        e.numero = QString::fromLatin1(d.documento);
        e.serie = QString::fromLatin1(d.serie);
        e.data = d.data;
        e.centavos = partes[i];
        e.itens = d.itens;
        e.descricao =
            QStringLiteral("entrada %1 %2 série %3 de %4 (nota %5)")
                .arg(QString::fromLatin1(d.especie), e.numero, e.serie,
                     d.data.toString(QStringLiteral("dd/MM/yyyy")), QString::fromLatin1(d.id));
        resultado.push_back(e);
    }
    return resultado;
}

struct Aplicacao {
    int saida = Ok;
    QString observacao;
};

Aplicacao aplicar(int empresa, int ano, const QString& mes, const QString& entrada,
                  const QString& saida, const OpcoesEfd& opcoes) {
    FILE* out = saida == QLatin1String(plat::report::OutputFile::StandardOutput) ? stderr : stdout;
    bool mesOk = false;
    const int m = mes.toInt(&mesOk);
    if (mes.size() != 2 || !mesOk || m < 1 || m > 12)
        throw ERecusa(
            QStringLiteral("a EFD é mensal: informe um mês de 01 a 12 (não \"%1\")").arg(mes));
    if (ano < 1 || ano > 9999)
        throw ERecusa(QStringLiteral("ano inválido: %1").arg(ano));
    if (entrada == QLatin1String(plat::report::OutputFile::StandardOutput))
        throw ERecusa(QStringLiteral("o arquivo da EFD é lido duas vezes: informe um arquivo, "
                                     "não a entrada padrão"));
    try {
        DireitoEmpresa::exigirVisivel(empresa);
    } catch (const DireitoEmpresa::SemPermissao& e) {
        throw ERecusa(e.message());
    }
    const QString cnpj = cnpjDaEmpresa(empresa);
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
    for (const Tipo& t : kTipos) {
        const auto c = codigos.find(QString::fromLatin1(t.chave));
        if (c == codigos.end())
            continue;
        LinhaE111 linha;
        linha.codigo = c->second;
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
        if (opcoes.e113 && linha.centavos > 0)
            for (DocumentoE113& d : documentosDoAjuste(empresa, ano, mes, t.credito, linha))
                ajuste.documentos.push_back(std::move(d));
        ajuste.linhas.push_back(linha);
        tipos.push_back(nomeTipo(t.credito));
    }
    if (ajuste.linhas.empty())
        throw plat::Exception(
            QStringLiteral("A empresa %1 não tem código de ajuste da EFD (registro E111) para "
                           "nenhum tipo de estorno. Os responsáveis fiscais devem cadastrá-lo, "
                           "conforme a tabela de códigos de ajuste da UF (5.1.1), em "
                           "brexo_fis.estorno_ajuste_apuracao.")
                .arg(empresa));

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
        dizer(out, l.centavos > 0 ? QStringLiteral("  E111 %1 (%2): %3 \"%4\"")
                                        .arg(l.codigo, tipos[i], valor(l.centavos), l.descricao)
                                  : QStringLiteral("  E111 %1 (%2): nada a estornar, sem linha")
                                        .arg(l.codigo, tipos[i]));
    }
    if (r.tinhaAplicacaoAnterior)
        dizer(out, QStringLiteral("  As linhas de uma aplicação anterior foram substituídas."));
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

std::vector<qint64> repartir(qint64 total, const std::vector<qint64>& pesos) {
    __int128 soma = 0;
    for (qint64 p : pesos)
        soma += p;
    std::vector<qint64> partes(pesos.size(), 0);
    if (soma <= 0)
        return partes;
    std::vector<__int128> restos(pesos.size());
    qint64 dados = 0;
    for (size_t i = 0; i < pesos.size(); ++i) {
        const __int128 produto = __int128(total) * pesos[i];
        partes[i] = qint64(produto / soma);
        restos[i] = produto % soma;
        dados += partes[i];
    }
    std::vector<size_t> ordem(pesos.size());
    for (size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](size_t a, size_t b) { return restos[a] > restos[b]; });
    for (qint64 k = 0; k < total - dados; ++k)
        ++partes[ordem[size_t(k)]];
    return partes;
}

int aplicarEfdDoMes(int empresa, int ano, const QString& mes, const QString& entrada,
                    const QString& saida, const OpcoesEfd& opcoes) {
    return aplicarComSaida(empresa, ano, mes, entrada, saida, opcoes).saida;
}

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
    const QDate inicio =
        QDate::fromString(QStringLiteral("%1-%2-01").arg(ano, 4, 10, QChar(u'0')).arg(mes),
                          QStringLiteral("yyyy-MM-dd"));
    const QByteArray ini = textoData(inicio), fim = textoData(inicio.addMonths(1).addDays(-1));
    // Only the first line of each file is read: its 0000 says whose and which month's it is.
    QStringList achados;
    const QDir pasta(pastaEfd);
    for (const QFileInfo& info :
         pasta.entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray primeira = f.readLine(4096);
        while (primeira.endsWith('\n') || primeira.endsWith('\r'))
            primeira.chop(1);
        const auto c = campos(vista(primeira));
        if (c.size() < 9 || c[0] != "0000")
            continue;
        if (!digitosGrupo.isEmpty() && digitos(c[6]) == digitosGrupo && c[3] == vista(ini) &&
            c[4] == vista(fim))
            achados << info.filePath();
    }
    if (digitosGrupo.isEmpty() || achados.isEmpty()) {
        g.saida = SemEstorno;
        g.semArquivo = true;
        g.observacao = QStringLiteral("sem arquivo da EFD do CNPJ em %1/%2 na pasta %3")
                           .arg(mes)
                           .arg(ano)
                           .arg(pastaEfd);
        return g;
    }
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
    const Aplicacao a = aplicarComSaida(empresa, ano, mes, g.entrada, destino, opcoes);
    g.saida = a.saida;
    g.observacao = a.observacao;
    return g;
}

} // namespace Estorno::Efd
