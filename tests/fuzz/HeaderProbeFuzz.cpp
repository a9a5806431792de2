// Arbitrary bytes as a 7z archive and as a XAR archive: the probes that
// read a header's counts (decoding a packed 7z header, inflating a XAR
// table of contents) must end with a verdict, never reading past what a
// header may cost.

#include "containers/ArchivePart.h"
#include "containers/SevenZipHeaderProbe.h"
#include "containers/XarTocProbe.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A piece of decoded output may pass the bound before the probe stops.
    constexpr int64_t kPiece = 64 * 1024;
    const std::vector<uint8_t> bytes(data, data + size);
    ArchivePart part;
    part.openBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    const HeaderCost sevenZip = ProbeSevenZipHeader(part, part.length());
    if (sevenZip.entries < 0 || (sevenZip.verdict == HeaderVerdict::Fits && sevenZip.bytes > kMaxHeaderCost))
        __builtin_trap();
    const HeaderCost xar = ProbeXarToc(part, part.length());
    // Only a refused table may be larger: by its declared size.
    if (xar.entries < 0 || xar.bytes < 0
        || (xar.verdict != HeaderVerdict::TooCostly && xar.bytes > kMaxHeaderCost + kPiece))
        __builtin_trap();
    return 0;
}
