#include "ui/PesquisaGlobal.h"

#include "platform/app/Application.h"

namespace PesquisaGlobal {

namespace {
template <class T> void liberar(QPointer<T>& referencia) {
    T* janela = referencia.data();
    referencia = nullptr;
    delete janela;
}
} // namespace

void CriarJanelas() {
    auto& app = plat::Application::instance();
    F_PesquisaGlobal = app.own(std::make_unique<TF_PesquisaGlobal>());
    F_PesquisaGlobal2 = app.own(std::make_unique<TF_PesquisaGlobal2>());
    F_PesquisaGlobal5 = app.own(std::make_unique<TF_PesquisaGlobal5>());
    // Not freed by LibExit: a start after it keeps the one there is.
    if (!F_PesquisaGlobal5Report)
        F_PesquisaGlobal5Report = app.own(std::make_unique<TF_PesquisaGlobal5Report>());
}

void LiberarJanelas() {
    liberar(F_PesquisaGlobal);
    liberar(F_PesquisaGlobal2);
    liberar(F_PesquisaGlobal5);
}

} // namespace PesquisaGlobal
