#pragma once
// The one write loop of the tool.

#include <cstddef>
#include <cstdint>

namespace torvane {

// Writes all `length` bytes to `fd`, going on after interrupted and partial
// writes. Returns 0, or the errno value of the failure; a write that makes
// no progress (a full device that says so only by writing nothing) counts
// as ENOSPC.
int WriteAll(int fd, const void *data, size_t length);

} // namespace torvane
