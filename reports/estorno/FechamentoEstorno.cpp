#include "reports/estorno/FechamentoEstorno.h"

#include "platform/app/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/report/DataPipeline.h"
#include "reports/estorno/LayoutsEstorno.h"

using plat::report::Decimal;

namespace Estorno {

std::optional<FechamentoRegistrado> fechamentoRegistrado(const Relatorio& relatorio, int empresa,
                                                         int ano, const QString& mes,
                                                         const QString& banco) {
    bool ok = false;
    const int numero = mes.toInt(&ok);
    if (!ok || numero < 1 || numero > 12)
        return std::nullopt;
    plat::db::Query q(nullptr, banco);
    q.setSql({
        QStringLiteral("SELECT to_char(f.fechado_em, 'DD/MM/YYYY') AS \"DATA\","),
        QStringLiteral("       CAST(g.valor AS text) AS \"VALOR\""),
        QStringLiteral("  FROM brexo_fis.empresa e"),
        QStringLiteral("  JOIN brexo_fis.estorno_fechamento_grupo g"),
        QStringLiteral("    ON g.codigo_empresa = e.codigo_empresa"),
        QStringLiteral("    OR (TRIM(e.cgc) <> '' AND g.cnpj = TRIM(e.cgc))"),
        QStringLiteral(
            "  JOIN brexo_fis.estorno_fechamento f ON f.id_fechamento = g.id_fechamento"),
        QStringLiteral(" WHERE e.codigo_empresa = CAST(:EMPRESA AS numeric)"),
        QStringLiteral("   AND f.ano = CAST(:ANO AS integer) AND f.mes = CAST(:MES AS integer)"),
        QStringLiteral("   AND g.tipo = CAST(:TIPO AS text)"),
        QStringLiteral(" ORDER BY f.fechado_em DESC, f.id_fechamento DESC"),
        QStringLiteral(" LIMIT 1"),
    });
    q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
    q.paramByName(QStringLiteral("ANO")).setAsInteger(ano);
    q.paramByName(QStringLiteral("MES")).setAsInteger(numero);
    q.paramByName(QStringLiteral("TIPO"))
        .setAsString(relatorio.tipo == Tipo::EstornoCredito ? QStringLiteral("CREDITO")
                                                            : QStringLiteral("CONSUMO"));
    try {
        q.open();
    } catch (const plat::Exception&) {
        // A database not yet upgraded has no record: the report runs as before.
        return std::nullopt;
    }
    if (q.isEmpty())
        return std::nullopt;
    return FechamentoRegistrado{Decimal::parse(q.fieldByName(QStringLiteral("VALOR")).asString()),
                                q.fieldByName(QStringLiteral("DATA")).asString()};
}

std::optional<Decimal> valorDoMes(const Relatorio& relatorio, plat::report::DataPipeline& linhas) {
    const QStringList nomes = linhas.fieldNames();
    const bool credito = relatorio.tipo == Tipo::EstornoCredito;
    const int valor = int(nomes.indexOf(relatorio.forma == Forma::Sintetico && credito
                                            ? QStringLiteral("ESTORNO")
                                            : QStringLiteral("ICMS_ESTORNAR")));
    if (valor < 0)
        return std::nullopt;
    const auto em = [&](int linha, int coluna) {
        const QVariant v = linhas.valueAt(linha, coluna);
        return v.isNull() ? Decimal() : Decimal::parse(v.toString());
    };
    if (relatorio.forma == Forma::Analitico && !credito) {
        // The month's figure is on each of its lines: the first one tells, once it has come
        // (a first row read early gets it with the month's statement).
        if (linhas.rowCount() == 0 || !linhas.rowComplete(0))
            return std::nullopt;
        return em(0, valor);
    }
    if (!linhas.allRowsRead())
        return std::nullopt;
    // The credit reversal's analytic lines carry the group's credit times each company's
    // factor, not the synthetic figure: only the synthetic rows give it.
    if (relatorio.forma != Forma::Sintetico)
        return std::nullopt;
    Decimal soma;
    for (int r = 0; r < linhas.rowCount(); ++r)
        soma += em(r, valor);
    return soma;
}

QString avisoDeMudanca(const FechamentoRegistrado& fechamento, const Decimal& atual, int ano,
                       const QString& mes) {
    if (fechamento.valor.rounded(2) == atual.rounded(2))
        return {};
    return QStringLiteral("Atenção: o valor de %1/%2 mudou desde o fechamento de %3")
        .arg(mes)
        .arg(ano, 4, 10, QLatin1Char('0'))
        .arg(fechamento.data);
}

} // namespace Estorno
