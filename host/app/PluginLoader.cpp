/*
 * Resolves the plug-in's exports once, in the constructor, and forwards calls through the stored
 * pointers. The m_exited flag links them: dbSync and the report calls clear it and libExit sets
 * it, so a repeated libExit does nothing.
 */
#include "host/app/PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <dlfcn.h>
#include <stdexcept>

PluginLoader::PluginLoader(const QString& path) {
    // RTLD_NOW makes an unresolved function fail here, not in the middle of a later call.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw std::runtime_error(std::string("não foi possível carregar o plug-in: ") + dlerror());
    auto find = [this](const char* name) {
        void* symbol = dlsym(m_handle, name);
        if (!symbol)
            throw std::runtime_error(std::string("o plug-in não tem a exportação ") + name);
        return symbol;
    };
    m_dbSync = reinterpret_cast<Export3>(find("DBSync"));
    m_openReport = reinterpret_cast<Export2>(find("Ex_F_REstornoConsumoProprio"));
    m_libExit = reinterpret_cast<Export0>(find("LibExit"));
}

PluginLoader::~PluginLoader() {
    // LibExit is code inside the library, so it must run before dlclose. It runs even if no other
    // export was called, as m_exited starts false.
    libExit();
    if (m_handle)
        dlclose(m_handle);
}

void PluginLoader::dbSync(std::uint32_t handle) {
    // An export after LibExit starts the library again, which then needs LibExit again.
    m_exited = false;
    // The first and third arguments carry nothing.
    m_dbSync(0, static_cast<std::int32_t>(handle), 0);
}

void PluginLoader::openReport(bool modal) {
    m_exited = false;
    m_openReport(0, modal ? 1 : 0);
}

void PluginLoader::openReportFlag(std::int32_t flag) {
    m_exited = false;
    m_openReport(0x7777, flag);
}

void PluginLoader::libExit() {
    if (m_exited)
        return;
    m_exited = true;
    m_libExit();
}

QString PluginLoader::defaultPath() {
    // A variable set to empty counts as unset.
    const QString env = qEnvironmentVariable("ESTORNO_PLUGIN");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libestorno.so"));
}
