#include "containers/ArchivePart.h"

#include "common/PathBytes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

ArchivePart::~ArchivePart()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ArchivePart::open(const QString &path, int64_t offset)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_bytes = nullptr;
    m_inMemory = false;
    m_path = path;
    m_offset = offset;
    m_length = 0;
    const int fd = ::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (offset < 0) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    m_fd = fd;
    m_length = st.st_size > offset ? st.st_size - offset : 0;
    return true;
}

void ArchivePart::openBytes(const uint8_t *data, int64_t length)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path.clear();
    m_offset = 0;
    m_bytes = data;
    m_inMemory = true;
    m_length = data ? std::max<int64_t>(length, 0) : 0;
}

int64_t ArchivePart::readAt(int64_t position, void *buffer, int64_t count) const
{
    if (m_fd < 0 && !m_inMemory) {
        errno = EBADF;
        return -1;
    }
    if (position < 0 || count < 0) {
        errno = EINVAL;
        return -1;
    }
    if (position >= m_length)
        return 0;
    if (count > m_length - position)
        count = m_length - position;
    if (m_inMemory) {
        std::memcpy(buffer, m_bytes + position, static_cast<size_t>(count));
        return count;
    }
    auto *out = static_cast<char *>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, out + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(m_offset + position + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace torvane
