#pragma once
// Opens a source for reading only when it is a plain file. A named pipe
// with no writer would block open() for ever, and a device or socket never
// ends: each is refused before a byte is read.

#include "common/UniqueFd.h"

#include <QString>

#include <cstdint>

namespace torvane {

// The error of a path that names a pipe, a device or a socket. No errno
// value takes it; FileErrorText gives its text.
inline constexpr int kNotRegularFile = -1;

struct RegularFile {
    UniqueFd fd;       // open for reading, blocking, close-on-exec
    int64_t size = 0;
    int error = 0;     // 0, an errno value (EISDIR for a folder) or kNotRegularFile
    explicit operator bool() const { return error == 0; }
};

RegularFile OpenRegularFile(const QString &path);

// "not a regular file" for kNotRegularFile, else the system's own text.
QString FileErrorText(int error);

} // namespace torvane
