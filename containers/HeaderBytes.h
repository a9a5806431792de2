#pragma once
// The bytes of a container's header read in order, a piece at a time, from
// the archive part as they lie or decoded on the way: a header's probe
// never holds more than a piece of it.

#include "containers/ArchivePart.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace torvane {

class HeaderBytes {
public:
    virtual ~HeaderBytes() = default;
    // The next `count` bytes into `out`; false when there are no more.
    virtual bool read(uint8_t *out, int64_t count) = 0;
    bool skip(int64_t count);
    // One byte, or -1 when there are no more.
    int byte();
};

// [offset, offset + length) of `part`, as it lies.
class PartHeaderBytes final : public HeaderBytes {
public:
    PartHeaderBytes(const ArchivePart &part, int64_t offset, int64_t length);
    bool read(uint8_t *out, int64_t count) override;

private:
    bool fill();

    const ArchivePart &m_part;
    int64_t m_next;
    int64_t m_end;
    std::vector<uint8_t> m_buffer;
    size_t m_at = 0;
};

// A 7z coder's output over the `inputLength` bytes of `input`: LZMA, LZMA2
// or stored, as 7-Zip packs its headers. Nothing for another coder or
// properties liblzma refuses.
std::unique_ptr<HeaderBytes> SevenZipHeaderDecoder(std::unique_ptr<HeaderBytes> input, int64_t inputLength,
                                                   uint64_t coder, const std::vector<uint8_t> &properties,
                                                   int64_t unpackSize);

} // namespace torvane
