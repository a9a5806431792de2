// Scans arbitrary bytes as a source: every candidate is judged and each
// accepted body is read to its end by the sink.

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
