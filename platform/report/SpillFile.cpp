/*
 * Keeps bytes on disk in a temporary file that no folder lists, reached through one descriptor
 * held from constructor to destructor. append adds at m_size and returns the start, which the
 * caller keeps to read the bytes back. Transfers name their own position, so reads and writes
 * share no file pointer. Failures to create, write, read or measure the file end in raise, which
 * throws an Exception naming the folder.
 */
#include "platform/report/SpillFile.h"

#include "platform/app/Exceptions.h"
#include "platform/report/WriteError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::report {

SpillFile::SpillFile(const QString& folder) : m_folder(QDir::cleanPath(folder)) {
    QDir().mkpath(m_folder);
    const QByteArray path = QFile::encodeName(m_folder);
    // Unnamed, it never shows in the folder, not even after a SIGKILL; 0600, no other user
    // reads the rows.
    m_fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors mean that the kernel or file system has no O_TMPFILE. A named file unlinked at
    // once serves instead, and lives on through its descriptor.
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray name = path + "/.spill-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC); // made 0600
        if (m_fd >= 0)
            ::unlink(name.constData());
    }
    if (m_fd < 0)
        raise("criar", errno);
}

SpillFile::~SpillFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

uint64_t SpillFile::append(const char* data, size_t size) {
    const uint64_t at = m_size;
    write(at, data, size);
    return at;
}

void SpillFile::write(uint64_t position, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, data + done, size - done, off_t(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        // pwrite may take only part of the bytes, hence the loop. A return of zero sets no errno
        // and would repeat forever, so it is raised as a full disk.
        if (n <= 0)
            raise("gravar", n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    // Overwriting inside the file leaves the size alone; 10 bytes at 95 in a file of 100 make it
    // 105.
    if (position + size > m_size)
        m_size = position + size;
}

void SpillFile::read(uint64_t position, char* data, size_t size) const {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, data + done, size - done, off_t(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file: the range asked for is not all there.
        if (n <= 0)
            raise("ler", n < 0 ? errno : EIO);
        done += size_t(n);
    }
}

uint64_t SpillFile::size() const {
    struct stat st = {};
    if (::fstat(m_fd, &st) != 0)
        raise("ler", errno);
    return std::max<uint64_t>(m_size, uint64_t(st.st_size));
}

QString SpillFile::defaultFolder() {
    const QByteArray tmp = qgetenv("TMPDIR");
    if (!tmp.isEmpty())
        return QFile::decodeName(tmp);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QDir::tempPath() : cache;
}

void SpillFile::raise(const char* what, int error) const {
    throw Exception(QStringLiteral("Não foi possível %1 o arquivo temporário dos dados do "
                                   "relatório na pasta \"%2\": %3")
                        .arg(QString::fromLatin1(what), m_folder, writeErrorText(error, m_folder)));
}

} // namespace plat::report
