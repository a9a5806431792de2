#pragma once
// The headers of a Windows program (PE image) read without any help from
// Windows: where the sections lie in the file, where the image's own bytes
// end, and which file bytes a virtual address maps to. Every read is
// bounded by the bytes given; damaged or truncated headers give nothing,
// never a read outside them.

#include "common/ByteView.h"
#include "common/WindowedReads.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace torvane {

struct PeHeaders {
    int64_t optionalHeader = 0;  // file offset of the optional header
    uint16_t optionalSize = 0;   // its size, as the file header states
    int64_t sectionTable = 0;    // file offset of the section table
    uint16_t sectionCount = 0;
};

struct PeSection {
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t rawSize = 0;    // bytes of the section's data in the file
    uint32_t rawOffset = 0;  // where they start
};

// The headers of the program that starts `bytes`: "MZ", then "PE\0\0"
// where the DOS header points.
std::optional<PeHeaders> ReadPeHeaders(const ByteView &bytes);
std::optional<PeHeaders> ReadPeHeaders(const WindowedReads &bytes);

// Section `index` of the table, when its entry lies inside the bytes.
std::optional<PeSection> ReadPeSection(const ByteView &bytes, const PeHeaders &headers, int index);

// The first byte after the image's headers and the file data of all its
// sections: where an appended overlay starts. Nothing when a section entry
// lies outside the bytes, or the table is empty or longer than a loader
// accepts (damaged headers).
std::optional<int64_t> PeImageEnd(const ByteView &bytes, const PeHeaders &headers);
std::optional<int64_t> PeImageEnd(const WindowedReads &bytes, const PeHeaders &headers);

// The virtual address of data directory `index` (2: resources), when the
// optional header is one of PE32 or PE32+ and holds that entry.
std::optional<uint32_t> PeDirectoryAddress(const ByteView &bytes, const PeHeaders &headers, uint32_t index);

// The file offset of virtual address `rva`, and how many bytes of its
// section's file data follow it; nothing when no section holds it in the
// file (a zero-filled tail is not in the file).
std::optional<std::pair<int64_t, int64_t>> PeFileOffset(const ByteView &bytes, const PeHeaders &headers,
                                                        uint32_t rva);

} // namespace torvane
