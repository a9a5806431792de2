/*
 * Collects the strings of an ABC constant pool. The pools before them store no byte length, so
 * they have to be walked to find where the strings begin. One offset runs through all steps, and
 * strings added before a break in the data are kept.
 */
#include "movies/AbcStrings.h"

#include <optional>

namespace torvane {

namespace {

// Variable-length unsigned integers of ABC: 7 bits a byte, low bits first,
// at most 5 bytes.
std::optional<uint32_t> ReadU30(ByteView abc, int64_t &offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::optional<uint8_t> byte = abc.u8(offset++);
        if (!byte)
            return std::nullopt;
        // The bytes 0x85 0x01 give 5 | 1 << 7 = 133.
        value |= uint32_t(*byte & 0x7f) << (7 * i);
        if (!(*byte & 0x80))
            return value;
    }
    return value;
}

// Skips a pool of `count - 1` variable-length integers (entry 0 is implied).
bool SkipIntegerPool(ByteView abc, int64_t &offset)
{
    const std::optional<uint32_t> count = ReadU30(abc, offset);
    if (!count)
        return false;
    for (uint32_t i = 1; i < *count; ++i) {
        if (!ReadU30(abc, offset))
            return false;
    }
    return true;
}

} // namespace

void ReadAbcStrings(ByteView abc, CodeStrings &strings)
{
    int64_t offset = 4;  // minor and major version
    if (!SkipIntegerPool(abc, offset) || !SkipIntegerPool(abc, offset))
        return;
    const std::optional<uint32_t> doubles = ReadU30(abc, offset);
    if (!doubles)
        return;
    // Doubles take eight bytes each and entry 0 is implied, so a count of 3 skips 16 bytes. Counts
    // 0 and 1 both mean an empty pool; without this test 0 would wrap around in the subtraction.
    if (*doubles > 1) {
        const int64_t length = int64_t{*doubles - 1} * 8;
        if (!abc.has(offset, length))
            return;
        offset += length;
    }
    const std::optional<uint32_t> count = ReadU30(abc, offset);
    for (uint32_t i = 1; count && i < *count && !strings.full(); ++i) {
        const std::optional<uint32_t> length = ReadU30(abc, offset);
        if (!length || !abc.has(offset, *length))
            return;
        strings.add(abc.slice(offset, *length));
        offset += *length;
    }
}

} // namespace torvane
