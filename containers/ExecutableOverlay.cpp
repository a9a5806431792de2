/*
 * Works out how far a PE or ELF program's image reaches into the bytes, so that what follows can
 * be treated as appended data. Both public overloads run the same template, which picks the format
 * from the leading bytes and drops an end that leaves nothing after it. For ELF, the end is the
 * furthest point reached by the header, the two tables, the segments and the sections stored in
 * the file. A field that cannot be read gives no answer at all, since a partial maximum could
 * place the end too early.
 */
#include "containers/ExecutableOverlay.h"

#include "common/PeImage.h"

#include <algorithm>

namespace torvane {

namespace {

// ELF tables of more entries than this are no real program's.
constexpr int kMaxElfEntries = 4096;

template <class Bytes>
std::optional<int64_t> ElfImageEnd(const Bytes &bytes)
{
    const auto elfClass = bytes.u8(4);
    const auto dataOrder = bytes.u8(5);
    if (!elfClass || !dataOrder || *dataOrder != 1)  // little-endian programs only
        return std::nullopt;
    const bool wide = *elfClass == 2;
    if (!wide && *elfClass != 1)
        return std::nullopt;
    // Address-sized fields are 8 bytes in a 64-bit file and 4 in a 32-bit one; the narrow ones are
    // widened so that the code below handles one type.
    auto word = [&](int64_t offset) -> std::optional<uint64_t> {
        if (wide)
            return bytes.u64(offset);
        const auto value = bytes.u32(offset);
        return value ? std::optional<uint64_t>(*value) : std::nullopt;
    };
    const int64_t wordSize = wide ? 8 : 4;
    const auto programTable = word(wide ? 0x20 : 0x1C);
    const auto sectionTable = word(wide ? 0x28 : 0x20);
    // Five 16-bit fields lie in a row: header size, then entry size and count for programs, then
    // the same for sections. For a 64-bit file they start at 0x34, so the section count is at
    // 0x3C.
    const int64_t counts = wide ? 0x36 : 0x2A;
    const auto headerSize = bytes.u16(counts - 2);
    const auto programEntrySize = bytes.u16(counts);
    const auto programCount = bytes.u16(counts + 2);
    const auto sectionEntrySize = bytes.u16(counts + 4);
    const auto sectionCount = bytes.u16(counts + 6);
    // These limits also keep the arithmetic below well inside int64_t and bound both loops.
    if (!headerSize || !programTable || !sectionTable || !programEntrySize || !programCount || !sectionEntrySize
        || !sectionCount || *programCount > kMaxElfEntries || *sectionCount > kMaxElfEntries
        || *programTable > uint64_t{INT32_MAX} || *sectionTable > uint64_t{INT32_MAX})
        return std::nullopt;
    // A section table at 12288 with 30 entries of 64 bytes puts the end at 14208 or later.
    int64_t end = std::max<int64_t>(*headerSize, static_cast<int64_t>(*sectionTable) + int64_t{*sectionCount} * *sectionEntrySize);
    end = std::max(end, static_cast<int64_t>(*programTable) + int64_t{*programCount} * *programEntrySize);
    // Segments: p_offset and p_filesz (a 64-bit entry keeps p_flags first).
    for (int i = 0; i < *programCount; ++i) {
        const int64_t entry = static_cast<int64_t>(*programTable) + int64_t{i} * *programEntrySize;
        const auto offset = word(entry + (wide ? 8 : 4));
        // Two address fields lie between offset and file size, hence three words on: 32 in a
        // 64-bit entry, 16 in a 32-bit one.
        const auto size = word(entry + (wide ? 8 + 3 * wordSize : 4 + 3 * wordSize));
        if (!offset || !size || *offset > uint64_t{INT32_MAX} || *size > uint64_t{INT32_MAX})
            return std::nullopt;
        end = std::max(end, static_cast<int64_t>(*offset + *size));
    }
    // Sections: sh_offset and sh_size, except those that take no file space.
    constexpr uint32_t kNoBits = 8;
    for (int i = 0; i < *sectionCount; ++i) {
        const int64_t entry = static_cast<int64_t>(*sectionTable) + int64_t{i} * *sectionEntrySize;
        const auto type = bytes.u32(entry + 4);
        const auto offset = word(entry + (wide ? 0x18 : 0x10));
        const auto size = word(entry + (wide ? 0x20 : 0x14));
        if (!type || !offset || !size || *offset > uint64_t{INT32_MAX} || *size > uint64_t{INT32_MAX})
            return std::nullopt;
        // Such a section (.bss, for one) states a size without having bytes in the file; counting
        // it could push the end into or past the overlay.
        if (*type != kNoBits)
            end = std::max(end, static_cast<int64_t>(*offset + *size));
    }
    return end;
}

template <class Bytes>
std::optional<int64_t> OverlayOffset(const Bytes &bytes)
{
    std::optional<int64_t> end;
    if (const auto headers = ReadPeHeaders(bytes))
        end = PeImageEnd(bytes, *headers);
    else if (bytes.u32(0) == 0x464C457Fu)  // "\x7FELF"
        end = ElfImageEnd(bytes);
    // An end equal to the size means that the image fills the source exactly.
    if (!end || *end >= bytes.size())
        return std::nullopt;
    return end;
}

} // namespace

std::optional<int64_t> ExecutableOverlayOffset(ByteView bytes)
{
    return OverlayOffset(bytes);
}

std::optional<int64_t> ExecutableOverlayOffset(const WindowedReads &bytes)
{
    return OverlayOffset(bytes);
}

} // namespace torvane
