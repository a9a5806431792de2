#pragma once
// Copies one movie file to a new file, never touching anything that already
// has the target's name.

#include <QString>

#include <sys/types.h>

namespace torvane {

// Copies `source` byte for byte to the file `name` in the open folder
// `folder`, which is created here and must not exist yet, not even as a
// symlink. Returns 0, or the errno of the step that failed (EEXIST when the
// target exists). A target that a failure left half written is removed again.
int CopyFileExclusive(const QString &source, int folder, const QString &name);

// The system calls the copy goes through, replaceable so that tests can make
// the destination refuse new files or run out of space midway.
struct FileCopyCalls {
    int (*createTarget)(int folder, const char *name, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void *data, size_t size);
};
// The real system calls.
FileCopyCalls SystemFileCopyCalls();
// Installs `calls` and returns the ones in use before.
FileCopyCalls SetFileCopyCalls(const FileCopyCalls &calls);

} // namespace torvane
