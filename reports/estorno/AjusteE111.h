#pragma once
// The month's adjustment line of register E111 of the EFD ICMS/IPI file, "estorno de
// créditos": the adjustment code and complementary description the company's fiscal staff
// set for each kind of reversal (host table brexo_fis.estorno_ajuste_apuracao), and the
// month's reversal as the synthetic computation of that kind works it out, to the cent.
#include "platform/app/Exceptions.h"
#include "platform/report/Decimal.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace plat::db {
class Query;
}

namespace Estorno {

struct Relatorio;

// One E111 line: |E111|COD_AJ_APUR|DESCR_COMPL_AJ|VL_AJ_APUR|
struct AjusteE111 {
    QString codigo;              // COD_AJ_APUR
    QString descricao;           // DESCR_COMPL_AJ
    plat::report::Decimal valor; // VL_AJ_APUR, in cents
};

// The company does not exist, or the user may not see it.
struct EEmpresaInvalida : plat::Exception {
    using plat::Exception::Exception;
};
// The company has no usable adjustment code for the kind: none set, or one that is not a
// credit-reversal code, or a description the file cannot carry. Never guessed.
struct EAjusteNaoConfigurado : plat::Exception {
    using plat::Exception::Exception;
};
// The month has nothing to reverse: its reversal is zero, or negative (a reversal never
// is; the EFD has no negative adjustment).
struct ESemEstorno : plat::Exception {
    using plat::Exception::Exception;
};

// A credit-reversal code of a state's adjustment table: the state's UF, 0 (ICMS),
// 1 (estorno de créditos) and a four-digit sequence ("SP010001").
bool codigoAjusteEstornoValido(const QString& codigo);

// The month's reversal of a company's CNPJ group as the synthetic computation of the kind
// has it, summed exactly and not rounded: ICMS_ESTORNAR for own consumption, the sum of
// ESTORNO over the group's rows for the credit reversal. mes is "01" to "12".
plat::report::Decimal estornoDoMes(int empresa, int ano, const QString& mes, bool estornoCredito);
// The same figure from the rows of an open synthetic statement of the kind: the figure's
// column summed over the rows of month mes (1..12), whichever months the statement read.
plat::report::Decimal estornoDoMes(const Relatorio& sintetico, const plat::db::Query& consulta,
                                   int mes);

// The E111 line of the month: the configured code and description (the description
// followed by " MM/YYYY"), and the month's reversal rounded half up to the cent. Raises
// EEmpresaInvalida, EAjusteNaoConfigurado or ESemEstorno, with a message naming company
// and kind; plat::Exception for a month that is not 01 to 12. With valorDoMes (the month's
// figure a run has already read, as estornoDoMes gives it), the computation is not run again.
AjusteE111 ajusteE111DoMes(int empresa, int ano, const QString& mes, bool estornoCredito,
                           const std::optional<plat::report::Decimal>& valorDoMes = {});

// The line as it goes into the file: fields between "|", the value with two decimals after
// a comma and no thousands separator, ended by CR LF, in ISO-8859-1 as the EFD file is.
// Raises EAjusteNaoConfigurado for a text the file cannot carry.
QByteArray linhaE111(const AjusteE111& ajuste);

// A value as the EFD writes it: "20405,43".
QString valorEfd(const plat::report::Decimal& valor);

} // namespace Estorno
