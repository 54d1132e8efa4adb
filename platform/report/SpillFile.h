#pragma once
// An unnamed temporary file that data too large to keep in memory moves to: made 0600 in one
// folder, never visible there, and gone with the process, also a killed one. Bytes go in with
// pwrite and come back with pread, so that a full disk raises plat::Exception naming the
// folder and its disk's mount point (a write through a mapping would kill the process instead) and
// nothing read stays in the process's memory beyond the caller's own buffers.
#include <QString>
#include <cstddef>
#include <cstdint>

namespace plat::report {

class SpillFile {
public:
    // Raises when the file cannot be made in the folder.
    explicit SpillFile(const QString& folder);
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Adds the bytes at the end; where they start.
    uint64_t append(const char* data, size_t size);
    // Writes over bytes already in the file.
    void write(uint64_t position, const char* data, size_t size);
    void read(uint64_t position, char* data, size_t size) const;
    // Bytes in the file, also those written through handle() or path() by someone else.
    uint64_t size() const;
    // For a library that writes the file itself: its descriptor, and a name that opens the
    // same file (not a copy).
    int handle() const { return m_fd; }
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }
    const QString& folder() const { return m_folder; }

    // The one folder such files go to: $TMPDIR when it is set (the administrator's choice),
    // else the user's cache folder ($XDG_CACHE_HOME or ~/.cache), which lives on disk where
    // /tmp may be a small file system in memory.
    static QString defaultFolder();

private:
    [[noreturn]] void raise(const char* what, int error) const;

    QString m_folder;
    int m_fd = -1;
    uint64_t m_size = 0;
};

} // namespace plat::report
