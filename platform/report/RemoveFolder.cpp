#include "platform/report/RemoveFolder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::report {

namespace {

// Empties the folder open at fd (taken over); returns 0 or the first errno.
int removeContents(int fd) {
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    int failed = 0;
    const auto note = [&](int error) {
        if (failed == 0)
            failed = error;
    };
    // Names are removed while the folder is read: read it again until a pass removes nothing,
    // as readdir may skip entries that moved.
    for (bool removed = true; removed;) {
        removed = false;
        ::rewinddir(dir);
        errno = 0;
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            struct stat st = {};
            if (::fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    note(errno);
                continue;
            }
            int error = 0;
            if (S_ISDIR(st.st_mode)) {
                error = removeFolderAt(dirfd(dir), e->d_name);
                // swapped for a link or a file since it was looked at: that goes as itself
                if (error == ENOTDIR && ::unlinkat(dirfd(dir), e->d_name, 0) == 0)
                    error = 0;
            } else if (::unlinkat(dirfd(dir), e->d_name, 0) != 0) {
                error = errno;
            }
            if (error == 0 || error == ENOENT)
                removed = true;
            else
                note(error);
            errno = 0;
        }
        if (errno != 0)
            note(errno);
        if (failed != 0)
            break;
    }
    ::closedir(dir);
    return failed;
}

} // namespace

int removeFolderAt(int parentFd, const char* name) {
    const int fd =
        ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? ENOTDIR : errno;
    const int error = removeContents(fd);
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0)
        return error != 0 ? error : errno;
    return error;
}

} // namespace plat::report
