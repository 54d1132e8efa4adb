#pragma once
// The library's four search dialogs: created hidden at start-up, owned by the application
// object, reused for every search.
#include "ui/C_PesquisaGlobal.h"
#include "ui/C_PesquisaGlobal2.h"
#include "ui/C_PesquisaGlobal5.h"
#include "ui/C_PesquisaGlobal5Report.h"

namespace PesquisaGlobal {

// Start-up: F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
// in this order, hidden, owned by plat::Application.
void CriarJanelas();
// LibExit: frees F_PesquisaGlobal, F_PesquisaGlobal2 and F_PesquisaGlobal5 in this order,
// each reference cleared before its window goes. F_PesquisaGlobal5Report stays until the
// application object is destroyed (its reference then reads null).
void LiberarJanelas();

} // namespace PesquisaGlobal
