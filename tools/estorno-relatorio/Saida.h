#pragma once
// How the batch tool ends: its exit codes, the error that means "bad arguments", and the one
// way a message reaches standard error.
#include "platform/app/Exceptions.h"

#include <QString>

enum class Saida : int {
    Ok = 0,
    Erro = 1,       // database or file error, or the run was interrupted
    Argumentos = 2, // bad arguments, a company not visible, a month already closed
    SemDados = 3,   // nothing to report
    Mudou = 4,      // the checked month changed since it was closed
};

// Raised for what the user asked wrongly: the run ends with Saida::Argumentos.
struct ErroDeArgumento : plat::Exception {
    using plat::Exception::Exception;
};

// "estorno-relatorio: <texto>" on standard error.
void erro(const QString& texto);
