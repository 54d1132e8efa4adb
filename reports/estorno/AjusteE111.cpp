/*
 * Produces the E111 adjustment record of the monthly EFD file from the synthetic reversal report.
 * The month and the company's visibility are checked first, then the company's adjustment code and
 * description are read, and only then is the month's total taken from the caller or summed from
 * the report query. Each refusal is an exception, so an adjustment that is returned has a code of
 * the right form, a description the file can carry and a value above zero. Turning it into bytes
 * is a separate last step.
 */
#include "reports/estorno/AjusteE111.h"

#include "platform/db/Query.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "reports/estorno/Periodo.h"
#include "session/DireitoEmpresa.h"

#include <QRegularExpression>

using plat::report::Decimal;

namespace Estorno {

namespace {

// The company's code for the kind (none when it has no row).
QStringList sqlAjuste() {
    // Starting from the company with a LEFT JOIN keeps its row, with null columns, when no
    // adjustment is set up. The test on `tipo` belongs in the ON clause: in the WHERE clause it
    // would drop that row.
    return {
        QStringLiteral("SELECT ajuste.cod_aj_apur AS \"COD_AJ_APUR\","),
        QStringLiteral("       ajuste.descr_compl_aj AS \"DESCR_COMPL_AJ\""),
        QStringLiteral("  FROM brexo_fis.empresa empresa"),
        QStringLiteral("  LEFT JOIN brexo_fis.estorno_ajuste_apuracao ajuste"),
        QStringLiteral("    ON ajuste.codigo_empresa = empresa.codigo_empresa"),
        QStringLiteral("   AND ajuste.tipo = CAST(:TIPO AS text)"),
        QStringLiteral(" WHERE empresa.codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric)"),
    };
}

QString nomeTipo(bool estornoCredito) {
    return itensTipo().value(estornoCredito ? 1 : 0);
}

bool mesValido(const QString& mes) {
    // A month passes only if the parser hands back the very same text, so a spelling it would
    // rewrite is refused.
    return Periodo::lerMes(mes, false) == mes;
}

// What the file cannot carry in a field: its separator, line breaks and other control
// characters, and anything outside ISO-8859-1.
bool textoEfdValido(const QString& texto) {
    // The test runs on UTF-16 units: "ç" (0xE7) passes and "€" (0x20AC) does not, and characters
    // beyond 16 bits fail because their surrogates are above 0xFF.
    for (QChar c : texto)
        if (c == u'|' || c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) ||
            c.unicode() > 0xff)
            return false;
    return true;
}

} // namespace

bool codigoAjusteEstornoValido(const QString& codigo) {
    // A state code, the fixed digits 01 and four more digits: SP010001 passes, while SP020001
    // fails on its 02 and XX010001 on its state. The expression is static so that it is compiled
    // once.
    static const QRegularExpression forma(QStringLiteral(
        "^(AC|AL|AM|AP|BA|CE|DF|ES|GO|MA|MG|MS|MT|PA|PB|PE|PI|PR|RJ|RN|RO|RR|RS|SC|SE|SP|TO)"
        "01[0-9]{4}$"));
    return forma.match(codigo).hasMatch();
}

// Runs the query of the synthetic report for the chosen kind and leaves the summing to the
// overload below. The month is checked first because that overload compares it as a number.
Decimal estornoDoMes(int empresa, int ano, const QString& mes, bool estornoCredito) {
    if (!mesValido(mes))
        throw plat::Exception(
            QStringLiteral("A EFD é mensal: informe um mês de 01 a 12 (não \"%1\").").arg(mes));
    plat::db::Query consulta(nullptr, QStringLiteral("Data_Base"));
    consulta.setSql(linhasConsulta(
        relatorio(Forma::Sintetico, estornoCredito ? Tipo::EstornoCredito : Tipo::ConsumoProprio)
            .consulta));
    vincularParametros(consulta, empresa, ano, mes);
    consulta.open();
    return estornoDoMes(
        relatorio(Forma::Sintetico, estornoCredito ? Tipo::EstornoCredito : Tipo::ConsumoProprio),
        consulta, mes.toInt());
}

// Works on an open query, whose rows may cover other months too. Rows of the wanted month are
// added unrounded and nulls are skipped: with 10.005 and 0.004 in month 3 and 7 in month 4, month
// 3 gives 10.009. No matching row gives zero, but a missing column raises, so a changed query
// cannot pass for a month without reversal.
Decimal estornoDoMes(const Relatorio& sintetico, const plat::db::Query& consulta, int mes) {
    const QStringList nomes = consulta.fieldNames();
    const int coluna = int(nomes.indexOf(QString::fromLatin1(sintetico.colunaDoValor)));
    const int colunaMes = int(nomes.indexOf(QStringLiteral("MES")));
    if (coluna < 0 || colunaMes < 0)
        throw plat::Exception(QStringLiteral("A consulta do relatório sintético não tem a coluna "
                                             "do estorno ou a do mês."));
    Decimal soma;
    for (int linha = 0; linha < consulta.recordCount(); ++linha) {
        const QVariant valor = consulta.valueAt(linha, coluna);
        if (consulta.valueAt(linha, colunaMes).toInt() == mes && !valor.isNull())
            soma += Decimal::parse(valor.toString());
    }
    return soma;
}

// A caller that already has the month's total passes it in `valorDoMes` and spares the query; it
// goes through the same rounding and the same sign and zero checks as a computed one.
AjusteE111 ajusteE111DoMes(int empresa, int ano, const QString& mes, bool estornoCredito,
                           const std::optional<Decimal>& valorDoMes) {
    if (!mesValido(mes))
        throw plat::Exception(
            QStringLiteral("A EFD é mensal: informe um mês de 01 a 12 (não \"%1\").").arg(mes));
    const QString tipo = nomeTipo(estornoCredito);

    // Comes before the configuration is read, so nothing about a company the session may not see
    // reaches a later message. The exception changes type but keeps its text.
    try {
        DireitoEmpresa::exigirVisivel(empresa);
    } catch (const DireitoEmpresa::SemPermissao& e) {
        throw EEmpresaInvalida(e.message());
    }
    plat::db::Query configuracao(nullptr, QStringLiteral("Data_Base"));
    configuracao.setSql(sqlAjuste());
    configuracao.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    configuracao.paramByName(QStringLiteral("TIPO"))
        .setAsString(estornoCredito ? QStringLiteral("CREDITO") : QStringLiteral("CONSUMO"));
    configuracao.open();
    AjusteE111 ajuste;
    ajuste.codigo = configuracao.fieldByName(QStringLiteral("COD_AJ_APUR")).asString();
    const QString descricao = configuracao.fieldByName(QStringLiteral("DESCR_COMPL_AJ")).asString();
    if (ajuste.codigo.isEmpty())
        throw EAjusteNaoConfigurado(
            QStringLiteral("A empresa %1 não tem código de ajuste da EFD (registro E111) para "
                           "\"%2\". Os responsáveis fiscais devem cadastrá-lo, conforme a "
                           "tabela de códigos de ajuste da UF (5.1.1), em "
                           "brexo_fis.estorno_ajuste_apuracao.")
                .arg(QString::number(empresa), tipo));
    if (!codigoAjusteEstornoValido(ajuste.codigo))
        throw EAjusteNaoConfigurado(
            QStringLiteral("O código de ajuste \"%1\" da empresa %2 para \"%3\" não é um código de "
                           "estorno de créditos do ICMS: deve ter a UF, 0, 1 e quatro dígitos "
                           "(por exemplo SP010001).")
                .arg(ajuste.codigo, QString::number(empresa), tipo));
    // "Estorno" for month 03 of 2024 becomes "Estorno 03/2024". The three texts go into one arg()
    // call, which replaces them in a single pass, so a "%2" inside the description stays as typed.
    ajuste.descricao =
        QStringLiteral("%1 %2/%3")
            .arg(descricao.trimmed(), mes, QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')));
    // Tested after the period is appended, because this is the text that goes into the file; the
    // message quotes the configured description, which is the part the user can change.
    if (!textoEfdValido(ajuste.descricao))
        throw EAjusteNaoConfigurado(
            QStringLiteral("A descrição do ajuste da empresa %1 para \"%2\" tem caracteres que o "
                           "arquivo da EFD não aceita (\"|\", quebras de linha ou fora do "
                           "ISO-8859-1): \"%3\".")
                .arg(QString::number(empresa), tipo, descricao));

    const Decimal exato =
        valorDoMes ? *valorDoMes : estornoDoMes(empresa, ano, mes, estornoCredito);
    ajuste.valor = exato.rounded(2);
    const QString periodo = QStringLiteral("%1/%2").arg(mes).arg(ano, 4, 10, QLatin1Char('0'));
    // The sign is tested on the exact value: -0.004 rounds to zero and would otherwise be reported
    // as a month without reversal.
    if (exato.isNegative())
        throw ESemEstorno(
            QStringLiteral("O estorno de %1 da empresa %2 em \"%3\" é negativo (%4): um estorno de "
                           "crédito nunca é negativo, e nenhuma linha E111 é gerada.")
                .arg(periodo, QString::number(empresa), tipo,
                     exato.toString().replace(QLatin1Char('.'), QLatin1Char(','))));
    // Zero is tested after rounding, so 0.004 produces no line either.
    if (ajuste.valor.isZero())
        throw ESemEstorno(
            QStringLiteral("Não há estorno em %1 para a empresa %2 em \"%3\" (o valor "
                           "do mês, ao centavo, é zero): nenhuma linha E111 é gerada.")
                .arg(periodo, QString::number(empresa), tipo));
    return ajuste;
}

// Writes two decimals after a comma and no thousands separator: 1234.5 becomes 1234,50 and 7
// becomes 7,00.
QString valorEfd(const Decimal& valor) {
    const QString texto = valor.rounded(2).toString();
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    const QString inteiro = ponto < 0 ? texto : texto.left(ponto);
    QString centavos = ponto < 0 ? QString() : texto.mid(ponto + 1);
    while (centavos.size() < 2)
        centavos += QLatin1Char('0');
    return inteiro + QLatin1Char(',') + centavos;
}

// Repeats the code and description checks because a caller can fill the structure itself; a "|" in
// the description would shift the fields of the record.
QByteArray linhaE111(const AjusteE111& ajuste) {
    if (!codigoAjusteEstornoValido(ajuste.codigo))
        throw EAjusteNaoConfigurado(
            QStringLiteral("\"%1\" não é um código de ajuste de estorno de créditos do ICMS.")
                .arg(ajuste.codigo));
    if (!textoEfdValido(ajuste.descricao))
        throw EAjusteNaoConfigurado(
            QStringLiteral("A descrição \"%1\" tem caracteres que o arquivo da EFD não aceita.")
                .arg(ajuste.descricao));
    const QString linha = QStringLiteral("|E111|%1|%2|%3|\r\n")
                              .arg(ajuste.codigo, ajuste.descricao, valorEfd(ajuste.valor));
    // Loses no character: the check above keeps the description within Latin-1, and the code and
    // value are plain ASCII.
    return linha.toLatin1();
}

} // namespace Estorno
