#pragma once
// Bit fields of the SWF movie header: most significant bit first, bytes in
// increasing address order, fields packed without gaps.

#include "movies/MovieRecord.h"

#include <cstdint>

namespace torvane {

// A byte address plus a bit offset, bounded by `end`. A read that would
// reach `end` yields zero bits for the missing part and sets `overrun`; no
// byte at or beyond `end` is ever touched.
struct BitCursor {
    const uint8_t *byte = nullptr;
    const uint8_t *end = nullptr;
    int bit_offset = 0;
    bool overrun = false;
};

// Next n bits (0..32), most significant first.
uint32_t ReadUnsignedBits(BitCursor &cursor, int n);
// Next n bits as two's complement, sign-extended (n = 0 gives 0).
int32_t ReadSignedBits(BitCursor &cursor, int n);
// Bit count and the four coordinates; leaves the cursor after Ymax.
void ReadFrameRect(BitCursor &cursor, swf_headinf &info);

} // namespace torvane
