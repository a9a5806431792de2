/*
 * Serves bounded reads from one cached window and refills it on a miss.
 */
#include "common/WindowedReads.h"

#include <algorithm>

namespace torvane {

ByteView WindowedReads::range(int64_t offset, int64_t length) const
{
    if (!has(offset, length))
        return {};
    if (offset >= m_offset && length <= m_size - (offset - m_offset))
        return ByteView(m_window.get() + (offset - m_offset), length);
    const int64_t n = std::min(std::max(length, kWindow), size() - offset);
    if (n > m_capacity) {
        m_window.reset();
        m_window.reset(new uint8_t[static_cast<size_t>(n)]);
        m_capacity = n;
    }
    // Marked empty before the refill, so a failed read can't leave half-overwritten bytes that a
    // later call takes for a hit.
    m_size = 0;
    if (!m_source.readInto(offset, n, m_window.get()))
        return {};
    m_offset = offset;
    m_size = n;
    return ByteView(m_window.get(), length);
}

} // namespace torvane
