#include "discovery/LoadWholeFile.h"

#include "common/UniqueFd.h"
#include "common/UserDialogs.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

namespace {

// read() moves at most about 2 GiB per call; smaller pieces change nothing.
constexpr size_t kReadPiece = size_t{1} << 30;

} // namespace

bool LoadWholeFile(SwfReader &reader, const QString &path)
{
    reader.loaded.release();
    reader.data = nullptr;
    reader.length = 0;

    // O_NONBLOCK: a named pipe given as a source must not hang the open.
    const UniqueFd file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file)
        return false;
    struct stat st;
    if (::fstat(file.get(), &st) != 0) {
        ReportFileError(path, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size <= 0)
        return false;
    // Lengths and offsets of the movies inside are 32-bit counts.
    if (st.st_size > std::numeric_limits<int32_t>::max()) {
        ReportFileError(path, EFBIG);
        return false;
    }
    const auto size = static_cast<size_t>(st.st_size);
    if (!reader.loaded.allocate(size)) {
        ReportFileError(path, ENOMEM);
        return false;
    }

    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.get(), reader.loaded.data() + done, std::min(size - done, kReadPiece));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            reader.loaded.release();
            ReportFileError(path, error);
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
