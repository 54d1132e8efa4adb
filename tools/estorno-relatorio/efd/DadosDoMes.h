#pragma once
// What the month's adjustment of a company's group takes from the database, besides the
// figures of the synthetic reports: the company's CNPJ, the adjustment codes configured per
// kind, and the documents of an E111 from the analytic report with their parts.
#include "platform/app/Exceptions.h"
#include "platform/report/Decimal.h"
#include "tools/estorno-relatorio/efd/AjusteEfd.h"

#include <QString>
#include <map>
#include <vector>

namespace Estorno::Efd {

// A refusal before the file is read: a bad argument, a company without a CNPJ, documents
// that cannot be had.
struct ERecusa : plat::Exception {
    using plat::Exception::Exception;
};

// The kind's name as the reports show it.
QString nomeTipo(bool credito);

// A figure rounded half away from zero to the cent, in cents.
qint64 emCentavos(const plat::report::Decimal& d);

QString cnpjDaEmpresa(int empresa);

// The kinds with a code of the company ("CONSUMO", "CREDITO"), and the code.
std::map<QString, QString> codigosConfigurados(int empresa);

// The documents of the month's analytic report whose booked credit the reversal takes its
// share of, each with its part of the line's value. Raises ERecusa when there is none.
std::vector<DocumentoE113> documentosDoAjuste(int empresa, int ano, const QString& mes,
                                              bool credito, const LinhaE111& linha);

} // namespace Estorno::Efd
