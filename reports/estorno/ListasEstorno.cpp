/*
 * Supplies the SQL and item texts behind the report's choices and turns what was chosen into
 * statement parameters. The two list functions return SQL as lines and run nothing. A typed year
 * goes through the year functions, which consult the server's date only for a short year, and the
 * result can then be bound with the company and month.
 */
#include "reports/estorno/ListasEstorno.h"

#include "platform/db/Query.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/Periodo.h"
#include "session/U_FuncoesServidor.h"

namespace Estorno {

// The mask keeps a place for the sign, so code 5 gives " 05 - NAME" and -5 gives "-05 - NAME",
// while 100 gives "### - NAME".
QStringList sqlEmpresas() {
    return {
        QStringLiteral("SELECT empresa.codigo_empresa AS \"CODIGO_EMPRESA\","),
        // Oracle's '09' mask: a blank for the sign and two digits, or "###" when the code
        // does not fit.
        QStringLiteral(
            "       CASE WHEN empresa.codigo_empresa > -100 AND empresa.codigo_empresa < 100"),
        QStringLiteral("            THEN to_char(empresa.codigo_empresa, '09')"),
        QStringLiteral(
            "            ELSE '###' END || ' - ' || empresa.razao_social AS \"RAZAO_SOCIAL\""),
        QStringLiteral("  FROM brexo_fis.empresa empresa"),
        QStringLiteral(" WHERE brexo.permissao_empresa(empresa.codigo_empresa) = 1"),
        QStringLiteral(" ORDER BY empresa.codigo_empresa"),
    };
}

// linhasNomesMeses() supplies the nomes_meses block that the second SELECT reads. The final ORDER
// BY sorts the whole union as text, so the padding matters: "00" comes first and "02" before "10",
// where a bare "2" would follow "10".
QStringList sqlMeses() {
    // The months as the computations name them, from their own block.
    return QStringList{QStringLiteral("WITH")} + linhasNomesMeses() +
           QStringList{
               QStringLiteral("SELECT '00' AS \"NUMERO\", '<Todos>' AS \"MES\""),
               QStringLiteral("UNION ALL"),
               QStringLiteral("SELECT lpad(numero::text, 2, '0'), nome FROM nomes_meses"),
               QStringLiteral(" ORDER BY 1"),
           };
}

QStringList itensTipo() {
    // Swapping these texts without the positions of Tipo would make a choice run the other kind.
    return {QStringLiteral("Estornos Consumo Próprio"),
            QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas")};
}

QStringList itensOpcoes() {
    return {QStringLiteral("Analítico"), QStringLiteral("Sintético")};
}

int anoCalendario(int digitado, int anoCorrente) {
    return Periodo::anoCalendario(digitado, anoCorrente);
}

int anoDoRelatorio(int digitado) {
    // A year such as 2024, and also a negative one, returns here unchanged without asking the
    // server for its date.
    if (digitado < 0 || digitado > 99)
        return digitado;
    return anoCalendario(digitado, DataHoraServidor().date().year());
}

void vincularParametros(plat::db::Query& query, double empresa, double ano, const QString& mes) {
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    query.paramByName(QStringLiteral("ANO")).setAsFloat(ano);
    query.paramByName(QStringLiteral("MES")).setAsString(mes);
    // Not every statement has this parameter, so its presence is checked first. It gets "00" even
    // when mes is a single month such as "03"; that choice travels in MES.
    if (query.paramNames().contains(QStringLiteral("APURACAO_MES")))
        query.paramByName(QStringLiteral("APURACAO_MES")).setAsString(QStringLiteral("00"));
}

} // namespace Estorno
