#include "common/ScanBytes.h"

#include <cstring>

namespace torvane {

ScanSpan MemoryScanBytes::stretch(int64_t offset, int64_t *step)
{
    *step = m_length - offset;
    return bytesAt(offset, *step);
}

ScanSpan MemoryScanBytes::bytesAt(int64_t offset, int64_t)
{
    if (offset < 0 || offset >= m_length)
        return {};
    // Everything to the end: a candidate judged in memory sees what the
    // whole-buffer scan always let it see.
    return {m_begin + offset, m_length - offset, offset};
}

bool MemoryScanBytes::readInto(int64_t offset, int64_t n, uint8_t *to)
{
    if (offset < 0 || n < 0 || offset > m_length || n > m_length - offset)
        return false;
    std::memcpy(to, m_begin + offset, static_cast<size_t>(n));
    return true;
}

} // namespace torvane
