/*
 * Holds one block of memory from new[] or from mmap, with m_mapped recording which, so that
 * release() gives it back the matching way. Both allocate() and move assignment release the old
 * block before taking another.
 */
#include "common/SourceBuffer.h"

#include <new>
#include <utility>

#include <sys/mman.h>

namespace torvane {

namespace {
// Below this size the ordinary heap is just as fast.
constexpr size_t kMapThreshold = size_t{4} << 20;
} // namespace

SourceBuffer::~SourceBuffer()
{
    release();
}

// The source is left empty, so its destructor frees nothing.
SourceBuffer::SourceBuffer(SourceBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

SourceBuffer &SourceBuffer::operator=(SourceBuffer &&other) noexcept
{
    // Without this check a self-move would free the block and keep nothing.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

bool SourceBuffer::allocate(size_t size)
{
    // Released first, so a failure below leaves the buffer empty.
    release();
    if (size == 0)
        return true;
    if (size >= kMapThreshold) {
        void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        ::madvise(p, size, MADV_HUGEPAGE);  // only advice: failure changes nothing
        m_data = static_cast<uint8_t *>(p);
        m_mapped = true;
    } else {
        m_data = new (std::nothrow) uint8_t[size];
        if (!m_data)
            return false;
    }
    m_size = size;
    return true;
}

void SourceBuffer::release()
{
    // An empty buffer takes the delete[] branch, which does nothing on null, so releasing twice is
    // harmless.
    if (m_mapped)
        ::munmap(m_data, m_size);
    else
        delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

} // namespace torvane
