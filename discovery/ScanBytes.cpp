#include "discovery/ScanBytes.h"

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

} // namespace torvane
