#pragma once
// The one write loop of the tool.

#include <cstddef>
#include <cstdint>

#include <sys/types.h>

namespace torvane {

// Writes all `length` bytes to `fd`, going on after interrupted and partial
// writes. Returns 0, or the errno value of the failure; a write that makes
// no progress (a full device that says so only by writing nothing) counts
// as ENOSPC.
int WriteAll(int fd, const void *data, size_t length);

// The same through `write` in place of the system call, for callers whose
// tests stand in a disk that fills up.
using WriteCall = ssize_t (*)(int fd, const void *data, size_t size);
int WriteAll(int fd, const void *data, size_t length, WriteCall write);

} // namespace torvane
