/*
 * Follows the chain from the DOS header to the PE signature, the file header and the section
 * table, then answers questions from that table and the data directories. ReadPeHeaders comes
 * first: the offsets in its PeHeaders count from the start of the same bytes, which the other
 * calls need again. A read that gives nothing ends in an empty result.
 */
#include "common/PeImage.h"

#include <algorithm>

namespace torvane {

namespace {

constexpr uint16_t kDosMagic = 0x5A4D;     // "MZ"
constexpr uint32_t kPeMagic = 0x00004550;  // "PE\0\0"
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr int64_t kSectionHeaderSize = 40;
// More sections than the loader accepts mark damaged headers.
constexpr int kMaxSections = 96;

// A template, so that a view in memory and WindowedReads share one parser; it needs only u16() and
// u32() returning optionals.
template <class Bytes>
std::optional<PeHeaders> HeadersOf(const Bytes &bytes)
{
    // An absent value compares unequal to the constant, so input too short for the field fails
    // here without a test of its own.
    if (bytes.u16(0) != kDosMagic)
        return std::nullopt;
    const auto peOffset = bytes.u32(0x3C);
    if (!peOffset || bytes.u32(*peOffset) != kPeMagic)
        return std::nullopt;
    // Widened before adding: the stored offset can lie near 4 GiB, where a 32-bit sum would wrap.
    const int64_t coff = int64_t{*peOffset} + 4;
    const auto sectionCount = bytes.u16(coff + 2);
    const auto optionalSize = bytes.u16(coff + 16);
    if (!sectionCount || !optionalSize)
        return std::nullopt;
    const int64_t optional = coff + 20;
    // The stated size places the table, whatever the optional header's format: an optional header
    // at 0x98 with size 0xE0 puts it at 0x178.
    return PeHeaders{optional, *optionalSize, optional + *optionalSize, *sectionCount};
}

template <class Bytes>
std::optional<PeSection> SectionOf(const Bytes &bytes, const PeHeaders &headers, int index)
{
    if (index < 0 || index >= headers.sectionCount)
        return std::nullopt;
    const int64_t entry = headers.sectionTable + index * kSectionHeaderSize;
    const auto virtualSize = bytes.u32(entry + 8);
    const auto virtualAddress = bytes.u32(entry + 12);
    const auto rawSize = bytes.u32(entry + 16);
    const auto rawOffset = bytes.u32(entry + 20);
    if (!virtualSize || !virtualAddress || !rawSize || !rawOffset)
        return std::nullopt;
    return PeSection{*virtualSize, *virtualAddress, *rawSize, *rawOffset};
}

template <class Bytes>
std::optional<int64_t> ImageEndOf(const Bytes &bytes, const PeHeaders &headers)
{
    if (headers.sectionCount == 0 || headers.sectionCount > kMaxSections)
        return std::nullopt;
    // Starts after the table, so an image whose sections hold no file data still has an end.
    int64_t end = headers.sectionTable + int64_t{headers.sectionCount} * kSectionHeaderSize;
    for (int i = 0; i < headers.sectionCount; ++i) {
        const auto section = SectionOf(bytes, headers, i);
        if (!section)
            return std::nullopt;
        // A section without file data occupies nothing, so its offset must not move the end.
        // Offset 0x400 with size 0x200 gives 0x600.
        if (section->rawSize > 0)
            end = std::max(end, int64_t{section->rawOffset} + section->rawSize);
    }
    return end;
}

} // namespace

std::optional<PeHeaders> ReadPeHeaders(const ByteView &bytes)
{
    return HeadersOf(bytes);
}

std::optional<PeHeaders> ReadPeHeaders(const WindowedReads &bytes)
{
    return HeadersOf(bytes);
}

std::optional<PeSection> ReadPeSection(const ByteView &bytes, const PeHeaders &headers, int index)
{
    return SectionOf(bytes, headers, index);
}

std::optional<int64_t> PeImageEnd(const ByteView &bytes, const PeHeaders &headers)
{
    return ImageEndOf(bytes, headers);
}

std::optional<int64_t> PeImageEnd(const WindowedReads &bytes, const PeHeaders &headers)
{
    return ImageEndOf(bytes, headers);
}

std::optional<uint32_t> PeDirectoryAddress(const ByteView &bytes, const PeHeaders &headers, uint32_t index)
{
    const auto magic = bytes.u16(headers.optionalHeader);
    int64_t countField = 0;
    if (magic == kPe32Magic)
        countField = 92;
    else if (magic == kPe32PlusMagic)
        countField = 108;
    else
        return std::nullopt;
    const auto directoryCount = bytes.u32(headers.optionalHeader + countField);
    if (!directoryCount || *directoryCount <= index)
        return std::nullopt;
    // Past the 4-byte count, entries take 8 bytes each: index 2 in PE32 lies at 92 + 4 + 16 = 112.
    const int64_t entry = headers.optionalHeader + countField + 4 + 8 * int64_t{index};
    // The directory entry must lie inside the optional header it belongs to.
    if (entry + 8 > headers.optionalHeader + headers.optionalSize)
        return std::nullopt;
    return bytes.u32(entry);
}

std::optional<std::pair<int64_t, int64_t>> PeFileOffset(const ByteView &bytes, const PeHeaders &headers,
                                                        uint32_t rva)
{
    for (int i = 0; i < headers.sectionCount; ++i) {
        const auto section = ReadPeSection(bytes, headers, i);
        if (!section)
            return std::nullopt;
        // The larger size decides whether the section holds the address, so file data beyond the
        // virtual size still maps; 64 bits keep the sum below from wrapping.
        const uint64_t span = std::max(section->virtualSize, section->rawSize);
        if (rva < section->virtualAddress || uint64_t{rva} >= uint64_t{section->virtualAddress} + span)
            continue;
        const uint32_t delta = rva - section->virtualAddress;
        // With virtualAddress 0x1000, virtualSize 0x3000 and rawSize 0x200, rva 0x1100 gives
        // rawOffset + 0x100 with 0x100 bytes left, while 0x1200 gives nothing.
        if (delta >= section->rawSize)
            return std::nullopt;  // in the section's zero-filled tail: not in the file
        return std::make_pair(int64_t{section->rawOffset} + delta, int64_t{section->rawSize - delta});
    }
    return std::nullopt;
}

} // namespace torvane
