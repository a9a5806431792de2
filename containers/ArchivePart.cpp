/*
 * Gives positioned reads over either the tail of a file or a borrowed block of memory. Each of the
 * two opening calls drops what the other set up, and readAt() clamps a request to the length
 * recorded at opening before it picks the source. File reads carry their own position, so no seek
 * state is shared between calls.
 */
#include "containers/ArchivePart.h"

#include "common/PathBytes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

IoResult ArchivePart::open(const QString &path, int64_t offset)
{
    m_fd.reset();
    m_bytes = nullptr;
    m_inMemory = false;
    m_path = path;
    m_offset = offset;
    m_length = 0;
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the type check below then
    // refuses it.
    UniqueFd fd(::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return IoResult::failure(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return IoResult::failure(errno);
    if (!S_ISREG(st.st_mode))
        return IoResult::failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (offset < 0)
        return IoResult::failure(EINVAL);
    m_fd = std::move(fd);
    // A file of 1000 bytes opened at 200 gives 800; opened at 1500 it gives an empty part, still a
    // success.
    m_length = st.st_size > offset ? st.st_size - offset : 0;
    return IoResult::success();
}

void ArchivePart::openBytes(const uint8_t *data, int64_t length)
{
    m_fd.reset();
    m_path.clear();
    m_offset = 0;
    m_bytes = data;
    m_inMemory = true;
    m_length = data ? std::max<int64_t>(length, 0) : 0;
}

PartRead ArchivePart::readAt(int64_t position, void *buffer, int64_t count) const
{
    if (!m_fd && !m_inMemory)
        return {0, IoResult::failure(EBADF)};
    if (position < 0 || count < 0)
        return {0, IoResult::failure(EINVAL)};
    if (position >= m_length)
        return {};
    if (count > m_length - position)
        count = m_length - position;
    if (m_inMemory) {
        std::memcpy(buffer, m_bytes + position, static_cast<size_t>(count));
        return {count, IoResult::success()};
    }
    auto *out = static_cast<char *>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd.get(), out + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(m_offset + position + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (done > 0)
                break;
            return {0, IoResult::failure(errno)};
        }
        // The file has become shorter since it was opened; the bytes read so far are returned.
        if (n == 0)
            break;
        done += n;
    }
    return {done, IoResult::success()};
}

} // namespace torvane
