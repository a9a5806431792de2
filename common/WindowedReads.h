#pragma once
// The bounded reads of ByteView over a source too large to hold: each read
// is served from a small window of bytes copied from the source
// (ScanBytes::readInto), refilled where a read leaves it. Checks written
// once for both run over bytes in memory and over a file read piece by
// piece.

#include "common/ByteView.h"
#include "common/ScanBytes.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace torvane {

class WindowedReads {
public:
    // Bytes copied per refill at least: the fields of one header and the
    // next ones after it come in one read.
    static constexpr int64_t kWindow = 4096;

    explicit WindowedReads(ScanBytes &source) : m_source(source) {}

    int64_t size() const { return m_source.length(); }
    bool has(int64_t offset, int64_t length) const
    {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }
    // [offset, offset + length) in one piece, valid until the next read;
    // empty when it does not lie inside the source or the read failed.
    ByteView range(int64_t offset, int64_t length) const;

    std::optional<uint8_t> u8(int64_t offset) const { return range(offset, 1).u8(0); }
    std::optional<uint16_t> u16(int64_t offset) const { return range(offset, 2).u16(0); }
    std::optional<uint32_t> u32(int64_t offset) const { return range(offset, 4).u32(0); }
    std::optional<uint64_t> u64(int64_t offset) const { return range(offset, 8).u64(0); }

private:
    ScanBytes &m_source;
    mutable std::unique_ptr<uint8_t[]> m_window;
    mutable int64_t m_capacity = 0;
    mutable int64_t m_offset = 0;
    mutable int64_t m_size = 0;
};

} // namespace torvane
