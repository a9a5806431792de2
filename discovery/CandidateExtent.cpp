#include "discovery/CandidateExtent.h"

#include "common/ByteView.h"

#include <zlib.h>

namespace torvane {

namespace {
constexpr int64_t kFileHeaderLength = 8;
} // namespace

int64_t MostSourceBytesOfCandidate(const uint8_t *header)
{
    const ByteView view(header, kFileHeaderLength);
    const auto declared = static_cast<int32_t>(view.u32(4).value_or(0));
    if (declared <= 0)
        return kFileHeaderLength;
    if (header[0] != 'C' && header[0] != 'c')
        return declared;
    // Inflation may produce up to the declared length (header included).
    // zlib's bound covers its stored blocks (5 bytes per 65,535 plus the
    // 6 bytes of zlib header and check) and the slight growth of Huffman
    // blocks over incompressible bytes.
    return kFileHeaderLength + static_cast<int64_t>(compressBound(static_cast<uLong>(declared)));
}

} // namespace torvane
