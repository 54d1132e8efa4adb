#pragma once
// Why a write to the disk failed, in the user's words: a full disk (or a used-up quota) says
// so and names the file system's mount point, so that whoever frees room knows where.
#include <QString>

namespace plat::report {

// The reason for the error `error` (an errno value) met while writing `path`, a file or a
// folder that need not exist yet. `realPath`, when given, is where the bytes really go (a
// link's target) and decides the mount point named.
QString writeErrorText(int error, const QString& path, const QString& realPath = {});

// Where the file system that holds `path` (or its nearest folder that exists) is mounted.
QString mountPointOf(const QString& path);

} // namespace plat::report
