// Scans arbitrary bytes as a source: every candidate (plain, zlib, LZMA) is
// judged, each accepted body and extent is read to its end by the sink, and
// the decoded body of each compressed movie is searched in turn.

#include "tests/fuzz/TouchingSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact copy, so reading one byte past the input is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    torvane::fuzz::TouchingSink sink;
    torvane::ScanMoviesInBytes(bytes.data(), bytes.data() + bytes.size(), static_cast<int64_t>(bytes.size()), sink);
    return 0;
}
