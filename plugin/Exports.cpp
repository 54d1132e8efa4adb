// The three functions the host calls by name. On 32-bit x86 the host passes the
// arguments in EAX, EDX, ECX: regparm(3) is exactly that convention.
#include "plugin/Biblioteca.h"

#include <QApplication>
#include <cstdint>

#if defined(__i386__)
#define ESTORNO_REGISTER_CALL __attribute__((regparm(3)))
#else
#define ESTORNO_REGISTER_CALL
#endif

#define ESTORNO_EXPORT extern "C" __attribute__((visibility("default")))

ESTORNO_EXPORT ESTORNO_REGISTER_CALL void DBSync(std::int32_t, std::int32_t handle, std::int32_t) {
    if (!Biblioteca::Iniciada())
        Biblioteca::Iniciar();
    Biblioteca::DBSync(static_cast<plat::db::Handle>(handle));
}

ESTORNO_EXPORT ESTORNO_REGISTER_CALL void Ex_F_REstornoConsumoProprio(std::int32_t,
                                                                      std::int32_t modal) {
    if (!Biblioteca::Iniciada())
        Biblioteca::Iniciar();
    Biblioteca::ExibirRelatorio((modal & 0xFF) != 0);
}

ESTORNO_EXPORT ESTORNO_REGISTER_CALL void LibExit() {
    Biblioteca::Finalizar();
}

namespace {
// Start-up runs when the host loads the library (it has created its QApplication first).
__attribute__((constructor)) void aoCarregar() {
    if (QApplication::instance())
        Biblioteca::Iniciar();
}

__attribute__((destructor)) void aoDescarregar() {
    Biblioteca::Descarregar();
}
} // namespace
