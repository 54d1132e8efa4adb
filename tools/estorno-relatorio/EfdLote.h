#pragma once
// The batch tool's EFD ICMS/IPI commands: the month's E111 line of a company's CNPJ group
// written to a file, with the value for VL_ESTORNOS_CRED of E110; the month's adjustments
// applied to the file the ERP generated; and the check of a file on its own.
#include "tools/estorno-relatorio/Opcoes.h"

#include <QString>

// Writes the file (nothing when there is no line) and prints what was written. Returns the
// exit status: 0 written, 2 a company that does not exist or is not visible, 3 nothing to
// reverse in the month (zero or negative). Raises plat::Exception for a missing or unusable
// adjustment code, and for database and file errors.
int escreverEfd(int empresa, int ano, const QString& mes, bool estornoCredito,
                const QString& arquivo);

// --aplicar-efd: connects, reads the period and applies the month to the file (efd/EfdDoMes.h).
Saida executarAplicarEfd(const Opcoes& opcoes);
// --verificar-efd: each problem with its line and Saida::Erro; nothing on a sound file.
Saida executarVerificarEfd(const Opcoes& opcoes);
