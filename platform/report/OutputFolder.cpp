#include "platform/report/OutputFolder.h"

#include "platform/app/Exceptions.h"
#include "platform/report/OutputFile.h"
#include "platform/report/RemoveFolder.h"
#include "platform/report/WriteError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::report {

namespace {

// The folders of path made where missing, each 0777 less the umask; 0 or the errno, with the
// folder that failed.
int makeFolders(const QByteArray& path, QByteArray& failed) {
    for (qsizetype at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const QByteArray folder = path.left(at);
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) {
            failed = folder;
            return errno;
        }
    }
    return 0;
}

QByteArray randomSuffix() {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray s(6, '\0');
    for (char& c : s)
        c = Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return s;
}

} // namespace

OutputFolder::OutputFolder(const QString& target)
    : m_target(QDir::cleanPath(QFileInfo(target).absoluteFilePath())) {
    const QFileInfo info(m_target);
    m_parentPath = QFile::encodeName(info.absolutePath());
    m_name = QFile::encodeName(info.fileName());
}

OutputFolder::~OutputFolder() {
    // What stays at the hidden name is either the unfinished folder or the one replaced; it
    // was checked to be a folder, and anything put there since is refused, not followed.
    if (m_parent >= 0 && !m_workName.isEmpty() && (!m_committed || m_swapped))
        removeFolderAt(m_parent, m_workName.constData());
    if (m_lock >= 0)
        ::close(m_lock);
    if (m_parent >= 0)
        ::close(m_parent);
}

QString OutputFolder::shown(const QByteArray& name) const {
    return QFile::decodeName(m_parentPath.endsWith('/') ? m_parentPath + name
                                                        : m_parentPath + '/' + name);
}

bool OutputFolder::isFolderOrNone(const QByteArray& name, dev_t* dev, ino_t* ino) const {
    struct stat st = {};
    if (::fstatat(m_parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        raiseError(errno, shown(name));
    }
    if (S_ISLNK(st.st_mode))
        raise(QStringLiteral("\"%1\" é um link simbólico, não uma pasta; links não são seguidos "
                             "nem apagados: remova-o ou escolha outra pasta")
                  .arg(shown(name)));
    if (!S_ISDIR(st.st_mode))
        raise(QStringLiteral("\"%1\" existe e não é uma pasta").arg(shown(name)));
    if (dev)
        *dev = st.st_dev;
    if (ino)
        *ino = st.st_ino;
    return true;
}

void OutputFolder::openParent() {
    QByteArray failed;
    if (const int error = makeFolders(m_parentPath, failed))
        raiseError(error, QFile::decodeName(failed));
    // The parent is the user's choice and may be reached through links; below it none is.
    m_parent = ::open(m_parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parent < 0)
        raiseError(errno, QFile::decodeName(m_parentPath));
}

void OutputFolder::removeAbandoned() const {
    // A run killed outright (SIGKILL, power) leaves its hidden folder behind. Each run holds a
    // lock on its own for as long as it lives, and the kernel drops it with the process: a
    // hidden folder nobody holds is abandoned and goes; one a live run holds stays.
    for (const QByteArray& name : hiddenNames()) {
        if (!isFolderOrNone(name))
            continue;
        const int fd =
            ::openat(m_parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeFolderAt(m_parent, name.constData());
        ::close(fd);
    }
}

void OutputFolder::createOrRaise() {
    if (m_parent < 0)
        openParent();
    // Refused now rather than at the commit, after the whole run.
    isFolderOrNone(m_name);
    removeAbandoned();
    makeHidden();
}

void OutputFolder::makeHidden() {
    // 0777 less the umask, as the user's folders are: the group of a shared folder reads the
    // month (a setgid parent passes its group on by itself).
    for (int attempt = 0;; ++attempt) {
        const QByteArray name = '.' + m_name + ".parcial-" + randomSuffix();
        if (::mkdirat(m_parent, name.constData(), 0777) != 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            raiseError(errno, shown(name));
        }
        // Until it is locked, another run of the target takes it for abandoned: one that got
        // there first has it removed, and another name is tried.
        const int fd =
            ::openat(m_parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st = {};
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 &&
            st.st_nlink > 0) {
            m_lock = fd;
            m_workName = name;
            m_work = shown(name);
            m_dev = st.st_dev;
            m_ino = st.st_ino;
            return;
        }
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (attempt >= 100)
            raiseError(error, shown(name));
    }
}

void OutputFolder::lockHidden() {
    // Whatever sits at the hidden name now (the new folder, or the earlier one swapped out) is
    // this run's until it ends.
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock =
        ::openat(m_parent, m_workName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_lock < 0 && (errno == ELOOP || errno == ENOTDIR))
        isFolderOrNone(m_workName); // names what is there instead
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0)
        raiseError(errno, m_work);
}

// The new folder, and not something put in its place, is at name.
bool OutputFolder::atTarget(const QByteArray& name) const {
    dev_t dev = 0;
    ino_t ino = 0;
    return isFolderOrNone(name, &dev, &ino) && dev == m_dev && ino == m_ino;
}

int OutputFolder::syncParent() const {
    // A file system that cannot sync a folder says EINVAL.
    return ::fsync(m_parent) == 0 || errno == EINVAL ? 0 : errno;
}

void OutputFolder::commitOrRaise(bool replace) {
    if (m_workName.isEmpty() || m_committed)
        raise(QStringLiteral("a pasta não está aberta"));
    OutputFile::checkCommitGuard();
    if (!atTarget(m_workName))
        raise(
            QStringLiteral("a pasta temporária \"%1\" foi trocada durante a gravação").arg(m_work));
    const char* from = m_workName.constData();
    const char* to = m_name.constData();
    // Refused at the rename itself, so that two closes of one month never both win.
    if (::renameat2(m_parent, from, m_parent, to, RENAME_NOREPLACE) == 0) {
        m_committed = true;
    } else if (errno == EEXIST && replace) {
        // The earlier folder is swapped out only if it is one: a link is never taken for the
        // folder it points to.
        dev_t dev = 0;
        ino_t ino = 0;
        isFolderOrNone(m_name, &dev, &ino);
        if (::renameat2(m_parent, from, m_parent, to, RENAME_EXCHANGE) != 0)
            raiseError(errno, m_target);
        m_committed = true;
        m_swapped = true;
        // Something put at the target between the look and the swap goes back.
        dev_t outDev = 0;
        ino_t outIno = 0;
        bool same = false;
        try {
            same = isFolderOrNone(m_workName, &outDev, &outIno) && outDev == dev && outIno == ino;
        } catch (const Exception&) {
            swapBack();
            throw;
        }
        if (!same) {
            swapBack();
            raise(QStringLiteral("\"%1\" foi trocada durante a gravação").arg(m_target));
        }
        lockHidden();
    } else if (errno == EEXIST) {
        raise(QStringLiteral("a pasta já existe"));
    } else {
        raiseError(errno, m_target);
    }
    // Not durable, it is not committed: the target goes back as it was.
    if (const int error = syncParent()) {
        swapBack();
        raiseError(error, QFile::decodeName(m_parentPath));
    }
}

// Puts back the target as it was before the commit; what was there is now at the hidden name.
void OutputFolder::swapBack() {
    const char* work = m_workName.constData();
    const char* target = m_name.constData();
    const int done = m_swapped ? ::renameat2(m_parent, work, m_parent, target, RENAME_EXCHANGE)
                               : ::renameat2(m_parent, target, m_parent, work, RENAME_NOREPLACE);
    if (done != 0)
        raiseError(errno, m_target);
    m_committed = false;
    m_swapped = false;
    lockHidden();
}

void OutputFolder::revert() {
    if (!m_committed)
        return;
    // Only this run's folder is taken back from the target's name.
    if (!atTarget(m_name))
        raise(QStringLiteral("\"%1\" foi trocada depois de gravada; nada foi desfeito")
                  .arg(m_target));
    swapBack();
    if (const int error = syncParent())
        raiseError(error, QFile::decodeName(m_parentPath));
}

void OutputFolder::refuseNonFolder(const QString& target) {
    OutputFolder f(target);
    if (f.openExistingParent())
        f.isFolderOrNone(f.m_name);
}

bool OutputFolder::openExistingParent() {
    m_parent = ::open(m_parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parent >= 0)
        return true;
    if (errno != ENOENT)
        raiseError(errno, QFile::decodeName(m_parentPath));
    return false;
}

QList<QByteArray> OutputFolder::hiddenNames() const {
    const int listing = ::openat(m_parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        const int error = errno;
        if (listing >= 0)
            ::close(listing);
        raiseError(error, QFile::decodeName(m_parentPath));
    }
    const QByteArray prefix = '.' + m_name + ".parcial-";
    QList<QByteArray> hidden;
    while (const dirent* e = ::readdir(dir))
        if (QByteArray(e->d_name).startsWith(prefix))
            hidden << QByteArray(e->d_name);
    ::closedir(dir);
    return hidden;
}

bool OutputFolder::adoptHidden(const QString& target,
                               const std::function<bool(const QString& hidden)>& belongs) {
    OutputFolder f(target);
    if (!f.openExistingParent())
        return false;
    for (const QByteArray& name : f.hiddenNames()) {
        // A link or a file of that naming is no run's folder: passed over, never followed.
        struct stat st = {};
        if (::fstatat(f.m_parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || !belongs(f.shown(name)))
            continue;
        const int fd =
            ::openat(f.m_parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            throw Busy(QStringLiteral("outra execução está gravando a pasta %1").arg(target));
        }
        f.isFolderOrNone(f.m_name);
        // An earlier folder at the target's name goes to the hidden name, where it is cleared.
        int r = ::renameat2(f.m_parent, name.constData(), f.m_parent, f.m_name.constData(),
                            RENAME_NOREPLACE);
        if (r != 0 && errno == EEXIST)
            r = ::renameat2(f.m_parent, name.constData(), f.m_parent, f.m_name.constData(),
                            RENAME_EXCHANGE);
        const int error = errno;
        ::close(fd);
        if (r != 0)
            f.raise(QStringLiteral("a pasta %1 não pôde ser posta no lugar: %2")
                        .arg(f.shown(name), writeErrorText(error, f.shown(name))));
        if (const int e = f.syncParent())
            f.raiseError(e, QFile::decodeName(f.m_parentPath));
        return true;
    }
    return false;
}

void OutputFolder::raise(const QString& reason) const {
    throw Exception(
        QStringLiteral("Não foi possível gravar a pasta \"%1\": %2").arg(m_target, reason));
}

void OutputFolder::raiseError(int error, const QString& path) const {
    // A full disk names its place; any other error names the folder it met, when that is not
    // the target itself.
    const QString text = writeErrorText(error, path);
    if (error == ENOSPC || error == EDQUOT || path == m_target)
        raise(text);
    raise(QStringLiteral("%1 (\"%2\")").arg(text, path));
}

} // namespace plat::report
