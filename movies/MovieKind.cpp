#include "movies/MovieKind.h"

#include "common/ByteView.h"
#include "movies/HarmanMovie.h"
#include "movies/MovieRecord.h"

#include <algorithm>

namespace torvane {

namespace {


// The longest deflate stream of n bytes that an encoder writes without
// padding: no Huffman code is longer than 15 bits, so 2n covers every
// literal with n / 8 bytes to spare for block headers (at most about 290
// bytes each, one per block of several thousand bytes), plus the zlib
// header, the checksum and a few small blocks.
int64_t LongestZlibStream(int64_t n)
{
    return 2 * n + 4096;
}

} // namespace

MovieCompression CompressionOfSignature(uint8_t first_letter)
{
    switch (first_letter | 0x20) {
    case 'c':
        return MovieCompression::Zlib;
    case 'z':
        return MovieCompression::Lzma;
    default:
        return MovieCompression::None;
    }
}

const char *CompressionName(MovieCompression compression)
{
    switch (compression) {
    case MovieCompression::Zlib:
        return "zlib";
    case MovieCompression::Lzma:
        return "lzma";
    case MovieCompression::None:
        break;
    }
    return "none";
}

namespace {

std::optional<int64_t> ExtentAsItLies(const uint8_t *header, int64_t available)
{
    const ByteView view(header, available);
    const std::optional<uint8_t> first = view.u8(0);
    const std::optional<uint32_t> declared = view.u32(4);
    if (!first || !declared || static_cast<int32_t>(*declared) < kFileHeaderLength)
        return std::nullopt;
    switch (CompressionOfSignature(*first)) {
    case MovieCompression::None:
        return int64_t{*declared};
    case MovieCompression::Zlib:
        return kFileHeaderLength + LongestZlibStream(int64_t{*declared} - kFileHeaderLength);
    case MovieCompression::Lzma:
        if (const std::optional<uint32_t> packed = view.u32(8))
            return kLzmaHeaderLength + int64_t{*packed};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<int64_t> CandidateExtentBound(const uint8_t *header, int64_t available)
{
    std::optional<int64_t> bound = ExtentAsItLies(header, available);
    // A lower-case first letter may mark a movie the AIR SDK encrypted,
    // which reaches a little further than its header says.
    if (available > 0 && header[0] >= 'a' && header[0] <= 'z') {
        if (const std::optional<int64_t> encrypted = HarmanMovieExtent(header, available))
            bound = std::max(bound.value_or(0), *encrypted);
    }
    return bound;
}

} // namespace torvane
