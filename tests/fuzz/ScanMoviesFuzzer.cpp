// Scans arbitrary bytes as a source: every candidate is judged, and the
// sink reads each accepted body to its end, so a body that points outside
// the bytes (or the inflated buffer) shows under AddressSanitizer.

#include "discovery/ExeScanner.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class TouchingSink final : public torvane::MovieSink {
public:
    bool accept(torvane::embed_headinf &record) override
    {
        const int64_t length = record.info.compressed ? record.body_length : record.info.file_length - 8;
        for (int64_t i = 0; i < length; ++i)
            sum += record.body[i];
        for (int i = 0; i < 8; ++i)
            sum += record.signature[i];
        return true;
    }
    unsigned sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact copy, so reading one byte past the input is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    TouchingSink sink;
    torvane::ScanMoviesInBytes(bytes.data(), bytes.data() + bytes.size(), static_cast<int64_t>(bytes.size()), sink);
    return 0;
}
