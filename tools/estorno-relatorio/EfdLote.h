#pragma once
// The batch tool's E111 output: the month's adjustment line of the EFD ICMS/IPI file for a
// company's CNPJ group, written to a file, with the value for VL_ESTORNOS_CRED of E110.
#include <QString>

// Writes the file (nothing when there is no line) and prints what was written. Returns the
// exit status: 0 written, 2 a company that does not exist or is not visible, 3 nothing to
// reverse in the month (zero or negative). Raises plat::Exception for a missing or unusable
// adjustment code, and for database and file errors.
int escreverEfd(int empresa, int ano, const QString& mes, bool estornoCredito,
                const QString& arquivo);
