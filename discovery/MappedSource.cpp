/*
 * Maps a whole regular file for reading and unmaps it with the object; the mapping does not depend
 * on the descriptor staying open.
 */
#include "discovery/MappedSource.h"

#include "common/RegularFile.h"

#include <algorithm>
#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

namespace torvane {

MappedSource::~MappedSource()
{
    if (m_data)
        ::munmap(const_cast<uint8_t *>(m_data), m_size);
}

void MappedSource::release(int64_t offset) const
{
    const auto page = static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
    // Rounded down to whole pages: with 4096-byte pages, offset 10000 lets 8192 bytes go and keeps
    // the page it falls in.
    const int64_t end = std::min<int64_t>(offset, static_cast<int64_t>(m_size)) / page * page;
    if (m_data && end > 0)
        ::madvise(const_cast<uint8_t *>(m_data), static_cast<size_t>(end), MADV_DONTNEED);
}

int MappedSource::map(const QString &path)
{
    const RegularFile file = OpenRegularFile(path);
    if (!file)
        return file.error;
    // mmap refuses a length of zero, so m_data stays null, which the destructor and release() test
    // for.
    if (file.size <= 0)
        return 0;
    void *mapped = ::mmap(nullptr, static_cast<size_t>(file.size), PROT_READ, MAP_PRIVATE, file.fd.get(), 0);
    if (mapped == MAP_FAILED)
        return errno;
    m_data = static_cast<const uint8_t *>(mapped);
    m_size = static_cast<size_t>(file.size);
    return 0;
}

} // namespace torvane
