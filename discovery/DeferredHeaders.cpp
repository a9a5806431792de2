#include "discovery/DeferredHeaders.h"

#include <algorithm>
#include <cstring>

namespace torvane {

void DeferredHeaders::keep(int64_t offset, const uint8_t *at)
{
    if (m_offsets.size() >= kMaxKept)
        return;
    // A stretch holds the bytes a signature before its step's end needs,
    // and more: the whole header unless the source ends first.
    const int64_t n = std::min(kLzmaHeaderLength, m_source.length() - offset);
    m_offsets.push_back(offset);
    m_headers.insert(m_headers.end(), at, at + n);
    m_headers.resize(m_offsets.size() * kLzmaHeaderLength);
}

const uint8_t *DeferredHeaders::kept(int64_t offset, int64_t n) const
{
    if (n > std::min(kLzmaHeaderLength, m_source.length() - offset))
        return nullptr;
    const auto found = std::lower_bound(m_offsets.begin(), m_offsets.end(), offset);
    if (found == m_offsets.end() || *found != offset)
        return nullptr;
    return m_headers.data() + (found - m_offsets.begin()) * kLzmaHeaderLength;
}

ScanSpan DeferredHeaders::bytesAt(int64_t offset, int64_t wanted)
{
    const int64_t n = std::max<int64_t>(0, std::min(wanted, length() - offset));
    if (const uint8_t *header = n > 0 ? kept(offset, n) : nullptr)
        return {header, n, offset};
    return m_source.bytesAt(offset, wanted);
}

bool DeferredHeaders::holds(int64_t offset, int64_t wanted) const
{
    const int64_t n = std::max<int64_t>(0, std::min(wanted, length() - offset));
    return (n > 0 && kept(offset, n)) || m_source.holds(offset, wanted);
}

} // namespace torvane
