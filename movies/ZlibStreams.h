#pragma once
// One-shot zlib inflation for movie bodies, bounded on both sides: nothing
// is read outside the input and nothing is produced beyond the capacity.

#include "movies/DecodeResult.h"

#include <cstdint>
#include <vector>

namespace torvane {

// Inflates the one zlib stream at the start of [in, in_end) into `out`.
// Complete only when the stream ends cleanly (bytes after it are ignored;
// `consumed` says where it ended) having produced at most `capacity` bytes;
// `out` then holds exactly what it produced. Otherwise `out` is empty.
// Memory beyond the first 64 KiB of output is taken only once the stream
// has produced that much.
DecodeResult InflateStream(const uint8_t *in, const uint8_t *in_end, int64_t capacity,
                           std::vector<uint8_t> &out);

} // namespace torvane
