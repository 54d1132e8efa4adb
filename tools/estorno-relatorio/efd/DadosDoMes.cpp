/*
 * Reads from the database what the month's adjustment needs and turns the analytic report into the
 * documents of one E111 line. documentosDoAjuste adds up the report's booked credit per document,
 * brings each sum to cents with emCentavos and has repartir split the line's value over those
 * sums, so that the parts add up to the line to the cent. Amounts stay exact: Decimal while
 * summing, whole cents afterwards. The functions share no state, and each query is opened by the
 * function that reads it.
 */
#include "tools/estorno-relatorio/efd/DadosDoMes.h"

#include "platform/db/Query.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "tools/estorno-relatorio/efd/EfdDoMes.h"

#include <algorithm>

using plat::report::Decimal;

namespace Estorno::Efd {

namespace {

// Only the first ten characters count, so the time is ignored. Text that fits neither format gives
// an invalid QDate, not an exception.
QDate dataDoServidor(const QByteArray& t) {
    // timestamp text: "2026-03-05 00:00:00" (ISO), or day first under another style
    const QString s = QString::fromLatin1(t.left(10));
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
    return d;
}

} // namespace

QString nomeTipo(bool credito) {
    return itensTipo().value(credito ? 1 : 0);
}

// Works on the rounded text. The sign is taken off first because an integer part of "-0" would
// lose it: -0.05 becomes "0.05", then 0 * 100 + 5, then -5.
qint64 emCentavos(const Decimal& d) {
    const QString t = d.rounded(2).toString();
    const bool negativo = t.startsWith(u'-');
    const QString sem = negativo ? t.mid(1) : t;
    const qsizetype ponto = sem.indexOf(u'.');
    QString fracao = ponto < 0 ? QString() : sem.mid(ponto + 1);
    // A short fraction is padded, as 12.5 must count 50 cents and not 5: 12 * 100 + 50 = 1250.
    while (fracao.size() < 2)
        fracao += u'0';
    const qint64 c = (ponto < 0 ? sem : sem.left(ponto)).toLongLong() * 100 + fracao.toLongLong();
    return negativo ? -c : c;
}

QString cnpjDaEmpresa(int empresa) {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT COALESCE(TRIM(cgc), '') AS \"CNPJ\" FROM brexo_fis.empresa "
                             "WHERE codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric)")});
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    q.open();
    return q.fieldByName(QStringLiteral("CNPJ")).asString();
}

// A kind without a row is absent from the map, which the caller takes as not configured. Should
// two rows share a kind, the one read later replaces the earlier.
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
    // One document while its report lines are being added up: peso is the sum of its credit, itens
    // its distinct product and material codes.
    struct Doc {
        QByteArray id, documento, especie, serie;
        QDate data;
        Decimal peso;
        QStringList itens;
    };
    const auto& analitico = relatorio(Forma::Analitico, credito ? Estorno::Tipo::EstornoCredito
                                                                : Estorno::Tipo::ConsumoProprio);
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    prepararConsulta(q, analitico, empresa, ano, mes);
    q.setUnidirectional(true);
    q.open();
    const QStringList nomes = q.fieldNames();
    // Columns are looked up by name, and a missing one stops the run before any row is read with
    // an index of -1.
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
        // A null comes back as empty text, which the steps below take as no amount and no item.
        const auto texto = [&](int c) {
            const char* t = nullptr;
            int n = 0;
            return q.rawValue(c, t, n) ? QByteArray(t, n) : QByteArray();
        };
        Decimal tipo;
        // A line whose kind cannot be parsed is skipped just like a line of another kind.
        if (!Decimal::tryParse(std::string_view(texto(cTipo).constData()), tipo) ||
            !(tipo == escriturado))
            continue;
        // The tab keeps the fields apart, so that 12 and 3 do not make the same key as 1 and 23.
        // The map holds positions in docs, not pointers, because push_back can move the elements.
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
        // The test comes after rounding, so a document whose credit sums to a negative figure,
        // zero or less than half a cent gets no E113. comPeso and pesos grow together and share
        // their index; the pointers hold because docs no longer changes.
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
        // partes follows the order of pesos, so i is the same document in both. A very small
        // weight can receive a part of zero, and its document is still returned.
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

// Rounds each part down, then gives the cents left over one by one to the largest remainders.
// Total 100 with weights 3, 3, 1: the quotients are 42, 42, 14 with remainders 6, 6, 2, and the 2
// cents missing from 98 make it 43, 43, 14. The sum holds for a total and weights that are not
// negative.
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
        // The product of two 64-bit amounts may not fit in 64 bits.
        const __int128 produto = __int128(total) * pesos[i];
        partes[i] = qint64(produto / soma);
        restos[i] = produto % soma;
        dados += partes[i];
    }
    std::vector<size_t> ordem(pesos.size());
    for (size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    // A stable sort keeps equal remainders in input order, so the same weights in the same order
    // give the same parts.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](size_t a, size_t b) { return restos[a] > restos[b]; });
    // The remainders add up to less than soma times the number of parts, so fewer cents are left
    // than there are parts and the index stays in range.
    for (qint64 k = 0; k < total - dados; ++k)
        ++partes[ordem[size_t(k)]];
    return partes;
}

} // namespace Estorno::Efd
