#pragma once
// Start-up, hand-over and shut-down of the library; the exports call these, and tests
// that link the core call them directly.
#include "platform/db/Session.h"

namespace Biblioteca {

// Runs while the library is loaded (needs the host's QApplication), and again when an
// export is called after Finalizar.
void Iniciar();
bool Iniciada();
// DBSync's nine steps on handle H.
void DBSync(plat::db::Handle H);
// Opens one new report window, modally or not.
void ExibirRelatorio(bool modal);
// Frees the shared objects and leaves the library not started; harmless when called again.
void Finalizar();
// Destroys what the application object still owns (library unload).
void Descarregar();

} // namespace Biblioteca
