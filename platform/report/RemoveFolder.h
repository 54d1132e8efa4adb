#pragma once
// Removes a folder and all it holds without ever following a symbolic link: each step is
// taken from the folder above, already open, so a link met anywhere (or swapped in while the
// removal runs) goes as a link and what it points to is never touched.

namespace plat::report {

// Removes the folder `name` of the folder open at `parentFd`, with all in it. A link or
// anything else that is not a folder at `name` is refused (ENOTDIR) and left as it is.
// Returns 0, or the errno of the first step that failed (the rest is still removed where it
// can be).
int removeFolderAt(int parentFd, const char* name);

} // namespace plat::report
