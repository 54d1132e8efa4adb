/*
 * Buffers what a writer sends through the QIODevice interface and puts it on disk so that a
 * regular target changes in a single rename. openOrRaise picks the route: pipes, character devices
 * and standard output are written directly, anything else goes through a temporary file in the
 * target's folder. Writes only record the first failure in m_reason; raiseIfFailed and
 * commitOrRaise turn it into an exception. Callers open, write, then commit; an object destroyed
 * without a commit discards its temporary file. Named temporaries are also listed in a
 * process-wide table that a signal handler reads.
 */
#include "platform/report/OutputFile.h"

#include "platform/app/Exceptions.h"
#include "platform/report/WriteError.h"

#include <QFile>
#include <QRandomGenerator>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace plat::report {

namespace {

std::function<void()>& commitGuard() {
    static std::function<void()> guard;
    return guard;
}

constexpr qsizetype BufferSize = 1 << 16;

// Named temporary files of this process, removed by a signal that would otherwise end it
// with them still in the folder. Only used where the file system has no unnamed files.
std::array<std::atomic<const char*>, 8> g_temps{};

// Makes only calls that are allowed inside a signal handler. The default action is restored before
// raising again, so the process still ends by that signal and its parent sees so.
extern "C" void removeTempsAndDie(int signal) {
    for (auto& t : g_temps)
        if (const char* path = t.load())
            ::unlink(path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void registerTemp(const char* path) {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        // a program that handles the signal itself unwinds, and the destructor removes it
        struct sigaction current = {};
        // Only a default disposition is replaced: an ignored signal stays ignored, and later calls
        // find this handler in place and leave it.
        if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction action = {};
            action.sa_handler = removeTempsAndDie;
            sigemptyset(&action.sa_mask);
            sigaction(s, &action, nullptr);
        }
    }
    for (auto& t : g_temps) {
        // Reset for each slot, because a failed exchange overwrites it with the pointer found
        // there.
        const char* none = nullptr;
        if (t.compare_exchange_strong(none, path))
            return;
    }
}

// Slots are matched by pointer, not by text, so the caller must pass the very buffer it registered
// and keep it unchanged until then.
void unregisterTemp(const char* path) {
    for (auto& t : g_temps) {
        const char* mine = path;
        t.compare_exchange_strong(mine, nullptr);
    }
}

// The process's umask, read without changing it (another thread may be creating files).
mode_t currentUmask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found)
            return mode_t(mask);
    }
    // Reached when /proc gives no Umask line. The call can only report the mask by setting one, so
    // the old value is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// For example "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The path a write to the name lands on: symbolic links followed to the last one's target,
// which need not exist yet.
QByteArray followLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0)
            return path;
        target.truncate(n);
        // A relative link counts from the folder holding the link: "/a/l" pointing to "../x"
        // becomes "/a/../x".
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return path; // a loop: opening it reports ELOOP
}

// A write may take only part of the data, so the loop advances by what was accepted. On false,
// errno holds the cause.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue; // a handled signal: the run looks at it at its next step
            return false;
        }
        if (n == 0) {
            // Zero bytes accepted sets no errno; treating it as a full disk also keeps the loop
            // from spinning.
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

void OutputFile::setCommitGuard(std::function<void()> guard) {
    commitGuard() = std::move(guard);
}

void OutputFile::checkCommitGuard() {
    if (commitGuard())
        commitGuard()();
}

OutputFile::OutputFile(const QString& fileName) : m_fileName(fileName) {}

OutputFile::~OutputFile() {
    if (!m_committed)
        discard();
}

void OutputFile::openOrRaise() {
    if (m_fileName == QLatin1String(StandardOutput)) {
        openInPlace({}, true);
    } else {
        if (m_fileName.isEmpty())
            raise(QStringLiteral("nome vazio"));
        // Resolved before anything is created, so the temporary file lies in the real target's
        // folder, and thus the rename stays within one folder.
        m_target = followLinks(QFile::encodeName(m_fileName));
        struct stat st = {};
        if (::stat(m_target.constData(), &st) == 0) {
            if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))
                openInPlace(m_target, false);
            else if (S_ISDIR(st.st_mode))
                raiseError(EISDIR);
            else if (!S_ISREG(st.st_mode))
                raise(QStringLiteral("não é um arquivo comum"));
            else
                openTemporary(folderOf(m_target), int(st.st_mode & 07777));
        } else if (errno == ENOENT) {
            // No old file, so -1 asks for the umask's permissions. A missing folder also ends up
            // here and fails when the temporary file is opened in it.
            openTemporary(folderOf(m_target), -1);
        } else {
            raiseError(errno);
        }
    }
    m_buffer.reserve(BufferSize);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void OutputFile::openInPlace(const QByteArray& path, bool standardOutput) {
    m_inPlace = true;
    if (standardOutput) {
        m_fd = STDOUT_FILENO;
        m_ownsFd = false;
        return;
    }
    // A FIFO waits here for its reader, as any writer of a FIFO does.
    do
        m_fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        raiseError(errno);
}

void OutputFile::openTemporary(const QByteArray& folder, int oldMode) {
    // With a umask of 022 a new file gets 0666 & ~022 = 0644. The mask is applied by hand because
    // fchmod ignores it.
    const mode_t mode = oldMode >= 0 ? mode_t(oldMode) : (0666 & ~currentUmask());
    // Unnamed, it never shows in the folder, not even after a SIGKILL.
    m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // These errors mean unnamed files are not supported here, so a hidden named one is tried;
    // others, such as a missing folder or denied access, are raised.
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const qsizetype slash = m_target.lastIndexOf('/');
        m_temp = folder + "/." + m_target.mid(slash + 1) + ".XXXXXX";
        m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
        if (m_fd >= 0)
            registerTemp(m_temp.constData());
        else
            m_temp.clear();
    }
    if (m_fd < 0)
        raiseError(errno);
    if (::fchmod(m_fd, mode) != 0) {
        // Saved first, since the close and unlink in discard can change errno.
        const int error = errno;
        discard();
        raiseError(error);
    }
}

qint64 OutputFile::readData(char*, qint64) {
    return -1;
}

// Data gathers until 65536 bytes are held: of two 40000-byte writes the first only fills the
// buffer, the second sends all 80000. A failure can therefore surface on a later write than the
// one whose data was lost.
qint64 OutputFile::writeData(const char* data, qint64 len) {
    if (!m_reason.isEmpty())
        return -1;
    m_buffer.append(data, qsizetype(len));
    if (m_buffer.size() >= BufferSize)
        writeOut();
    return m_reason.isEmpty() ? len : -1;
}

void OutputFile::writeOut() {
    if (m_buffer.isEmpty() || !m_reason.isEmpty())
        return;
    if (!writeAll(m_fd, m_buffer.constData(), m_buffer.size()))
        note(errno);
    // Emptied after a failure too: part of it may already be written, so it must not be sent
    // again.
    m_buffer.clear();
}

void OutputFile::raiseIfFailed() const {
    if (!m_reason.isEmpty())
        raise(m_reason);
}

void OutputFile::commitOrRaise() {
    if (m_fd < 0)
        raise(QStringLiteral("o arquivo não está aberto"));
    // Sends the last partial buffer; the check after it also catches earlier failures the caller
    // ignored.
    writeOut();
    raiseIfFailed();
    if (m_inPlace) {
        // A pipe or a terminal has nothing to make durable.
        if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
            raiseError(errno);
        if (m_ownsFd) {
            const int fd = std::exchange(m_fd, -1);
            if (::close(fd) != 0 && errno != EINTR)
                raiseError(errno);
        }
        m_committed = true;
        QIODevice::close();
        return;
    }
    // The contents reach the disk before the name does, so a crash after the rename cannot expose
    // a file with missing data.
    if (::fsync(m_fd) != 0)
        raiseError(errno);
    // Asked while the target is still untouched; if it raises, m_committed stays false and the
    // destructor discards the file.
    checkCommitGuard();
    const QByteArray folder = folderOf(m_target);
    if (m_temp.isEmpty()) {
        // Linked under a hidden name first, then renamed: a rename replaces the old file in
        // one step, a link would not.
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(m_fd);
        const qsizetype slash = m_target.lastIndexOf('/');
        QByteArray hidden;
        for (int attempt = 0;; ++attempt) {
            hidden = folder + "/." + m_target.mid(slash + 1) + '.' +
                     QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, hidden.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST || attempt > 100)
                raiseError(errno);
        }
        // Held in m_temp from here, so a failed close or rename leaves a name that discard can
        // remove.
        m_temp = hidden;
        registerTemp(m_temp.constData());
    }
    // Cleared before closing, so discard cannot close the same descriptor number again after a
    // failure.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        raiseError(errno);
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        raiseError(errno);
    // Must precede the clear, which frees the text the table points to.
    unregisterTemp(m_temp.constData());
    m_temp.clear();
    m_committed = true;
    QIODevice::close();
    // The new name durable too; a file system that cannot sync a folder says EINVAL.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(dir);
        if (!synced)
            raiseError(error);
    }
}

// Can run twice without harm: the descriptor and the name are reset once dealt with. The unlink
// comes before unregistering, so a signal in between still finds the name.
void OutputFile::discard() {
    if (m_fd >= 0 && m_ownsFd)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        unregisterTemp(m_temp.constData());
        m_temp.clear();
    }
    if (isOpen())
        QIODevice::close();
}

void OutputFile::note(int error) {
    // Later errors are often consequences of the first, so only that one is kept. An errno of 0
    // becomes EIO, so the failure is still described as an error.
    if (m_reason.isEmpty())
        m_reason = reasonOf(error != 0 ? error : EIO);
}

QString OutputFile::reasonOf(int error) const {
    return writeErrorText(error, m_fileName, QFile::decodeName(m_target));
}

void OutputFile::raiseError(int error) const {
    raise(reasonOf(error));
}

void OutputFile::raise(const QString& reason) const {
    throw Exception(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(m_fileName, reason));
}

} // namespace plat::report
