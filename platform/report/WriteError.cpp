#include "platform/report/WriteError.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace plat::report {

namespace {

// A mount point as /proc/self/mountinfo writes it: space, tab, newline and backslash octal.
QByteArray unescape(const char* field) {
    QByteArray out;
    for (const char* p = field; *p; ++p) {
        if (p[0] == '\\' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' && p[2] <= '7' &&
            p[3] >= '0' && p[3] <= '7') {
            out += char((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
            p += 3;
        } else {
            out += *p;
        }
    }
    return out;
}

bool within(const QByteArray& path, const QByteArray& mount) {
    return mount == "/" || path == mount || path.startsWith(mount + '/');
}

} // namespace

QString mountPointOf(const QString& path) {
    // The nearest folder that exists, with its links resolved: mount points are real paths.
    QByteArray existing = QFile::encodeName(path);
    struct stat st = {};
    while (!existing.isEmpty() && ::stat(existing.constData(), &st) != 0) {
        const qsizetype slash = existing.lastIndexOf('/');
        existing = slash > 0 ? existing.left(slash) : QByteArray(slash == 0 ? "/" : "");
    }
    if (existing.isEmpty())
        existing = ".";
    char real[PATH_MAX];
    if (!::realpath(existing.constData(), real))
        return {};
    const QByteArray resolved(real);

    // The longest mount point that holds it; the later of two equal ones is on top.
    QByteArray best;
    if (FILE* f = std::fopen("/proc/self/mountinfo", "re")) {
        char line[4096];
        while (std::fgets(line, sizeof line, f)) {
            // id parent major:minor root mount-point ...
            char mount[4096];
            if (std::sscanf(line, "%*s %*s %*s %*s %4095s", mount) != 1)
                continue;
            const QByteArray point = unescape(mount);
            if (within(resolved, point) && point.size() >= best.size())
                best = point;
        }
        std::fclose(f);
    }
    return QFile::decodeName(best.isEmpty() ? QByteArrayLiteral("/") : best);
}

QString writeErrorText(int error, const QString& path, const QString& realPath) {
    if (error == ENOSPC || error == EDQUOT) {
        const QString& place = realPath.isEmpty() ? path : realPath;
        // standard output has no folder to name
        const QString mount =
            place.isEmpty() || place == QLatin1String("-") ? QString() : mountPointOf(place);
        const QString where = mount.isEmpty() ? QStringLiteral("o disco")
                                              : QStringLiteral("o disco de %1").arg(mount);
        return error == ENOSPC
                   ? QStringLiteral("%1 está cheio (sem espaço ao gravar %2)").arg(where, path)
                   : QStringLiteral("%1 está cheio para este usuário (cota esgotada ao gravar "
                                    "%2)")
                         .arg(where, path);
    }
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

} // namespace plat::report
