#pragma once
// The reads every container check makes on headers it did not write, over
// bytes in memory (ByteView) or a source read through a window
// (WindowedReads) alike: each answers nothing when its bytes are not there.

#include "common/ByteView.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace torvane {

// `expected` is a literal: every byte before its terminating NUL counts,
// NULs inside it too.
template <class Bytes, size_t N>
bool BytesAt(const Bytes &bytes, int64_t offset, const char (&expected)[N])
{
    constexpr int64_t length = N - 1;
    const ByteView range = bytes.range(offset, length);
    return range.size() == length && std::memcmp(range.data(), expected, length) == 0;
}

template <class Bytes>
std::optional<uint32_t> BigEndian32(const Bytes &bytes, int64_t offset)
{
    const auto value = bytes.u32(offset);
    if (!value)
        return std::nullopt;
    return __builtin_bswap32(*value);
}

template <class Bytes>
std::optional<uint16_t> BigEndian16(const Bytes &bytes, int64_t offset)
{
    const auto value = bytes.u16(offset);
    if (!value)
        return std::nullopt;
    return static_cast<uint16_t>(__builtin_bswap16(*value));
}

// The CRC-32 of [offset, offset + length), or nothing when those bytes
// cannot be read.
template <class Bytes>
std::optional<uint32_t> Crc32Of(const Bytes &bytes, int64_t offset, int64_t length)
{
    const ByteView range = bytes.range(offset, length);
    if (range.size() != length)
        return std::nullopt;
    return static_cast<uint32_t>(crc32(0, range.data(), static_cast<uInt>(length)));
}

} // namespace torvane
