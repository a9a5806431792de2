#pragma once
// One-shot zlib inflation and deflation for movie bodies, bounded on both
// sides: nothing is read outside the input and nothing is produced beyond
// the capacity.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace torvane {

// Inflates the one zlib stream at the start of [in, in_end) into `out`.
// True only when the stream ends cleanly (bytes after it are ignored) and
// produces at most `capacity` bytes; `out` then holds exactly what it
// produced. On false `out` is empty.
bool InflateStream(const uint8_t *in, const uint8_t *in_end, int64_t capacity,
                   std::vector<uint8_t> &out);

// Deflates `data` at zlib's default level into one stream, handing each
// piece of output to `write` as it comes; a false from `write` stops it.
// True when the whole stream was written.
bool DeflateStream(const uint8_t *data, size_t length,
                   const std::function<bool(const uint8_t *, size_t)> &write);

} // namespace torvane
