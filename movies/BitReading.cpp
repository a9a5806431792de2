#include "movies/BitReading.h"

namespace torvane {

uint32_t ReadUnsignedBits(BitCursor &cursor, int n)
{
    uint32_t value = 0;
    while (n > 0) {
        const int left_in_byte = 8 - cursor.bit_offset;
        const int take = n < left_in_byte ? n : left_in_byte;
        uint32_t bits = 0;
        if (cursor.byte < cursor.end) {
            const unsigned shift = static_cast<unsigned>(left_in_byte - take);
            bits = (static_cast<uint32_t>(*cursor.byte) >> shift) & ((1u << take) - 1u);
        } else {
            cursor.overrun = true;
        }
        // A 64-bit intermediate keeps the shift defined when take is 8 and
        // the field is 32 bits wide.
        value = static_cast<uint32_t>((uint64_t{value} << take) | bits);
        n -= take;
        cursor.bit_offset += take;
        if (cursor.bit_offset == 8) {
            cursor.bit_offset = 0;
            if (cursor.byte < cursor.end)
                ++cursor.byte;
            else
                cursor.overrun = true;
        }
    }
    return value;
}

int32_t ReadSignedBits(BitCursor &cursor, int n)
{
    if (n <= 0)
        return 0;
    const uint32_t raw = ReadUnsignedBits(cursor, n);
    if (n == 32)
        return static_cast<int32_t>(raw);
    const uint32_t sign = 1u << (n - 1);
    // (raw ^ sign) - sign sign-extends without shifting into the sign bit.
    return static_cast<int32_t>(static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign));
}

void ReadFrameRect(BitCursor &cursor, swf_headinf &info)
{
    const int bits = static_cast<int>(ReadUnsignedBits(cursor, 5));
    info.rect_bits = bits;
    info.x_min = ReadSignedBits(cursor, bits);
    info.x_max = ReadSignedBits(cursor, bits);
    info.y_min = ReadSignedBits(cursor, bits);
    info.y_max = ReadSignedBits(cursor, bits);
}

int64_t MovieHeaderLength(int rect_bits)
{
    // Rectangle bits rounded up to whole bytes, then rate and count.
    return (5 + 4 * int64_t{rect_bits} + 7) / 8 + 4;
}

} // namespace torvane
