/*
 * Hands a buffer to a write call piece by piece until nothing is left or a call fails.
 */
#include "common/WriteAll.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace torvane {

namespace {
// write() moves at most about 2 GiB per call.
constexpr size_t kWritePiece = size_t{1} << 30;
} // namespace

int WriteAll(int fd, const void *data, size_t length)
{
    return WriteAll(fd, data, length, ::write);
}

int WriteAll(int fd, const void *data, size_t length, WriteCall write)
{
    const auto *p = static_cast<const uint8_t *>(data);
    while (length > 0) {
        const ssize_t n = write(fd, p, std::min(length, kWritePiece));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Zero sets no errno and moves nothing forward, so going on could loop forever.
        if (n == 0)
            return ENOSPC;
        p += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

} // namespace torvane
