#pragma once
// Decoding the body of an LZMA movie with liblzma, bounded like inflation:
// nothing read outside the input, nothing produced beyond the capacity, and
// a dictionary no larger than the movie needs.

#include "movies/DecodeResult.h"

#include <cstdint>
#include <vector>

namespace torvane {

// Dictionaries above this size are refused: no real movie needs more, and
// a hostile header must not make the decoder reserve gigabytes.
inline constexpr uint32_t kLargestLzmaDictionary = uint32_t{1} << 28;

// The 5 property bytes of an LZMA movie (lc/lp/pb, then the dictionary size
// little-endian) as they lie; false when they are no valid LZMA properties
// or ask for a dictionary above kLargestLzmaDictionary.
bool LzmaPropertiesUsable(const uint8_t properties[5]);

// Decodes the LZMA data [in, in_end) with `properties` into `out`: a body of
// exactly `body_length` bytes, ended by its length or by an end marker right
// after it. Complete only when the whole body decoded within `capacity`
// bytes; `consumed` then says how much input it took. The first 64 KiB are
// decoded with a small dictionary into the stack; only a stream that gets
// past them is decoded again with its own dictionary into memory.
DecodeResult DecodeLzmaBody(const uint8_t properties[5], const uint8_t *in, const uint8_t *in_end,
                            int64_t body_length, int64_t capacity, std::vector<uint8_t> &out);

// Decodes the LZMA data [in, in_end) with `properties` into `out` without
// knowing the body's length: as far as the data goes, or to an end marker.
// Complete when all of it decoded (or the marker came) within `capacity`
// bytes; what a header that lies about the length needs.
DecodeResult DecodeLzmaToItsEnd(const uint8_t properties[5], const uint8_t *in, const uint8_t *in_end,
                                int64_t capacity, std::vector<uint8_t> &out);

// Decodes exactly `body_length` bytes from the LZMA data [in, in_end) with
// `properties`, the data ending with them (no end marker), whatever bytes
// follow: Complete when they decoded within `capacity` bytes and the data
// end there; `consumed` then says where. What a header whose compressed
// length lies needs.
DecodeResult DecodeLzmaOfKnownLength(const uint8_t properties[5], const uint8_t *in, const uint8_t *in_end,
                                     int64_t body_length, int64_t capacity, std::vector<uint8_t> &out);

} // namespace torvane
