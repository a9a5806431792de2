#pragma once
// What a bounded decoder of a compressed movie body reports.

#include <cstdint>

namespace torvane {

enum class DecodeStatus : uint8_t {
    Complete,      // the stream ended cleanly within the capacity
    Damaged,       // not a stream of this kind, damaged, or cut off by the input's end
    OverCapacity,  // the stream would produce more than the capacity allows
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Damaged;
    // Bytes the decoder produced, kept or not: the work it did.
    int64_t produced = 0;
    // Input bytes the stream took up to its end; meaningful when Complete.
    int64_t consumed = 0;
};

} // namespace torvane
