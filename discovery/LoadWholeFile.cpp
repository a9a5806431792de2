#include "discovery/LoadWholeFile.h"

#include "common/RegularFile.h"
#include "discovery/SourceReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include <unistd.h>

namespace torvane {

namespace {

// read() moves at most about 2 GiB per call; smaller pieces change nothing.
constexpr size_t kReadPiece = size_t{1} << 30;

} // namespace

bool LoadWholeFile(SwfReader &reader, const QString &path, SourceReport &report)
{
    reader.loaded.release();
    reader.data = nullptr;
    reader.length = 0;

    const RegularFile file = OpenRegularFile(path);
    if (!file) {
        // A missing or unreadable source was reported when its kind was
        // probed; a pipe, device or socket is refused here.
        if (file.error == kNotRegularFile)
            report.sourceUnread(path, file.error);
        return false;
    }
    if (file.size <= 0)
        return false;
    // Lengths and offsets of the movies inside are 32-bit counts.
    if (file.size > std::numeric_limits<int32_t>::max()) {
        report.sourceUnread(path, EFBIG);
        return false;
    }
    const auto size = static_cast<size_t>(file.size);
    if (!reader.loaded.allocate(size)) {
        report.sourceUnread(path, ENOMEM);
        return false;
    }

    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.fd.get(), reader.loaded.data() + done, std::min(size - done, kReadPiece));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            reader.loaded.release();
            report.sourceUnread(path, error);
            return false;
        }
        if (n == 0)
            break;  // the file shrank while we read: keep what was there
        done += static_cast<size_t>(n);
    }
    if (done == 0) {
        reader.loaded.release();
        return false;
    }
    reader.data = reader.loaded.data();
    reader.length = static_cast<int64_t>(done);
    return true;
}

} // namespace torvane
