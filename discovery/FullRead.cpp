#include "discovery/FullRead.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace torvane {

namespace {

// pread() moves at most about 2 GiB per call; smaller pieces change nothing.
constexpr int64_t kReadPiece = int64_t{1} << 30;

} // namespace

FullRead ReadFully(int fd, uint8_t *to, int64_t offset, int64_t n)
{
    FullRead result;
    while (n > 0) {
        const ssize_t got = ::pread(fd, to, static_cast<size_t>(std::min(n, kReadPiece)), offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.error = errno;
            return result;
        }
        if (got == 0) {
            result.endedEarly = true;
            return result;
        }
        to += got;
        offset += got;
        n -= got;
    }
    return result;
}

} // namespace torvane
