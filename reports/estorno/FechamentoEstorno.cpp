#include "reports/estorno/FechamentoEstorno.h"

#include "platform/app/Exceptions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/report/DataPipeline.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/Periodo.h"

using plat::report::Decimal;

namespace Estorno {

QStringList sqlFechamentoVigente() {
    return {
        QStringLiteral("SELECT f.id_fechamento AS \"ID\","),
        QStringLiteral("       to_char(f.fechado_em, 'DD/MM/YYYY') AS \"DATA\","),
        QStringLiteral("       to_char(f.fechado_em, 'DD/MM/YYYY HH24:MI') AS \"QUANDO\","),
        QStringLiteral("       f.usuario AS \"USUARIO\", f.pasta AS \"PASTA\","),
        QStringLiteral("       g.tipo AS \"TIPO\", CAST(g.valor AS text) AS \"VALOR\","),
        QStringLiteral("       g.linhas AS \"LINHAS\", g.sha256 AS \"SHA256\""),
        QStringLiteral("  FROM brexo_fis.estorno_fechamento_grupo g"),
        QStringLiteral(
            "  JOIN brexo_fis.estorno_fechamento f ON f.id_fechamento = g.id_fechamento"),
        // The group of the company as the reports read it: the same trimmed CNPJ, or the
        // company alone when its CNPJ is empty.
        QStringLiteral("  JOIN (SELECT DISTINCT codigo_empresa, COALESCE(TRIM(cgc), '') AS cnpj"),
        QStringLiteral("          FROM brexo_fis.empresa"),
        QStringLiteral("         WHERE codigo_empresa = CAST(:EMPRESA AS numeric)) e"),
        QStringLiteral(
            "    ON g.cnpj = e.cnpj AND (e.cnpj <> '' OR g.codigo_empresa = e.codigo_empresa)"),
        QStringLiteral(" WHERE g.ano = CAST(:ANO AS integer) AND g.mes = CAST(:MES AS integer)"),
        QStringLiteral("   AND g.substituido_em IS NULL"),
        QStringLiteral("   AND (CAST(:TIPO AS text) = '' OR g.tipo = CAST(:TIPO AS text))"),
        QStringLiteral(" ORDER BY g.tipo"),
    };
}

std::optional<FechamentoRegistrado> fechamentoRegistrado(const Relatorio& relatorio, int empresa,
                                                         int ano, const QString& mes,
                                                         const QString& banco) {
    const auto numero = Periodo::lerMes(mes, false);
    if (!numero || *numero != mes)
        return std::nullopt;
    plat::db::Query q(nullptr, banco);
    q.setSql(sqlFechamentoVigente());
    q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
    q.paramByName(QStringLiteral("ANO")).setAsInteger(ano);
    q.paramByName(QStringLiteral("MES")).setAsInteger(mes.toInt());
    q.paramByName(QStringLiteral("TIPO"))
        .setAsString(QString::fromLatin1(relatorio.tipoRegistrado));
    try {
        q.open();
    } catch (const plat::db::EDatabaseError& e) {
        // A database not yet upgraded has no record (undefined table or column): the report
        // runs as before. Anything else, a lost connection among them, is an error.
        if (e.nativeCode() != QLatin1String("42P01") && e.nativeCode() != QLatin1String("42703"))
            throw;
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
    // The synthetic figure's column, or the month's figure every own-consumption line carries.
    const int valor = int(nomes.indexOf(relatorio.forma == Forma::Sintetico
                                            ? QString::fromLatin1(relatorio.colunaDoValor)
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
