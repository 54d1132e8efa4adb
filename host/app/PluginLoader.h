#pragma once
// Loads the report plug-in and calls its three exports by name.
#include <QString>
#include <cstdint>

class PluginLoader {
public:
    // Throws std::runtime_error with dlerror()'s text when loading fails.
    explicit PluginLoader(const QString& path);
    ~PluginLoader(); // LibExit (unless called since the last export), then unload

    void dbSync(std::uint32_t handle);
    void openReport(bool modal);
    // The raw flag as the host passes it (only its low byte counts).
    void openReportFlag(std::int32_t flag);
    void libExit();

    static QString defaultPath();

private:
#if defined(__i386__)
    using Export3 = void (*)(std::int32_t, std::int32_t, std::int32_t) __attribute__((regparm(3)));
    using Export2 = void (*)(std::int32_t, std::int32_t) __attribute__((regparm(3)));
    using Export0 = void (*)() __attribute__((regparm(3)));
#else
    using Export3 = void (*)(std::int32_t, std::int32_t, std::int32_t);
    using Export2 = void (*)(std::int32_t, std::int32_t);
    using Export0 = void (*)();
#endif
    void* m_handle = nullptr;
    Export3 m_dbSync = nullptr;
    Export2 m_openReport = nullptr;
    Export0 m_libExit = nullptr;
    bool m_exited = false;
};
