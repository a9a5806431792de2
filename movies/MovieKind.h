#pragma once
// The three kinds of movie, told apart by the first signature letter, and
// how far into its source a candidate of each kind can reach.

#include <cstdint>
#include <optional>

namespace torvane {

enum class MovieCompression : uint8_t { None, Zlib, Lzma };

// "F"/"f": plain, "C"/"c": zlib, "Z"/"z": LZMA. Only the first letter is
// looked at; the search has already matched "WS".
MovieCompression CompressionOfSignature(uint8_t first_letter);

// The name used in listings: "none", "zlib" or "lzma".
const char *CompressionName(MovieCompression compression);

// Bytes of an LZMA movie's header before its compressed data: signature,
// version, length, compressed length, 5 property bytes.
inline constexpr int64_t kLzmaHeaderLength = 17;

// The most bytes of its source a candidate can occupy, judged from its first
// `available` header bytes alone: a plain movie its declared length; a zlib
// movie 8 + the longest zlib stream an encoder can make of (declared - 8)
// bytes; an LZMA movie 17 + its stated compressed length. Nothing when the
// header is not there yet or declares no usable length. A scan that reads
// the source through a window needs no more than this behind a signature.
std::optional<int64_t> CandidateExtentBound(const uint8_t *header, int64_t available);

} // namespace torvane
