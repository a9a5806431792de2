#include "discovery/DeferredHeaders.h"

#include "movies/MovieKind.h"

#include <algorithm>
#include <cstring>

namespace torvane {

static_assert(DeferredHeaders::kKeptLength >= kLzmaHeaderLength, "an LZMA candidate is judged on its whole header");

void DeferredHeaders::keep(int64_t offset, const uint8_t *at)
{
    if (m_offsets.size() >= kMaxKept)
        return;
    // A stretch holds the bytes a signature before its step's end needs,
    // and its overlap more: all that is kept unless the source ends first.
    const int64_t n = std::min(kKeptLength, m_source.length() - offset);
    m_offsets.push_back(offset);
    m_headers.insert(m_headers.end(), at, at + n);
    m_headers.resize(m_offsets.size() * kKeptLength);
}

const uint8_t *DeferredHeaders::kept(int64_t offset, int64_t n) const
{
    // The last header kept from `offset` or before it.
    const auto after = std::upper_bound(m_offsets.begin(), m_offsets.end(), offset);
    if (after == m_offsets.begin())
        return nullptr;
    const int64_t start = *(after - 1);
    const int64_t into = offset - start;
    if (into + n > std::min(kKeptLength, m_source.length() - start))
        return nullptr;
    return m_headers.data() + (after - 1 - m_offsets.begin()) * kKeptLength + into;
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
