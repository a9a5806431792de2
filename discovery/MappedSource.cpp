#include "discovery/MappedSource.h"

#include "common/RegularFile.h"

#include <cerrno>

#include <sys/mman.h>

namespace torvane {

MappedSource::~MappedSource()
{
    if (m_data)
        ::munmap(const_cast<uint8_t *>(m_data), m_size);
}

int MappedSource::map(const QString &path)
{
    const RegularFile file = OpenRegularFile(path);
    if (!file)
        return file.error;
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
