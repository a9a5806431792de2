#pragma once
// Judges a movie candidate by its SWF header and reads its facts.

#include "movies/MovieRecord.h"
#include "common/SourceBuffer.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace torvane {

// Bytes being read: a buffer (owned or borrowed) and the bit offset (0..7)
// within the byte at the read position.
struct SwfReader {
    const uint8_t *data = nullptr;
    int64_t length = 0;
    std::vector<uint8_t> owned;  // holds the bytes when the reader owns them
    SourceBuffer loaded;         // holds a whole source loaded by LoadWholeFile
    int bit_offset = 0;
};

// Which rule decided about a candidate, in the order the rules are applied.
enum class HeaderVerdict : uint8_t {
    Accepted,
    TooShort,                  // the file header (17 bytes for LZMA) is not all there
    BadVersion,                // version byte 0 or above 127
    BadLength,                 // declared length not positive (LZMA: below the 8-byte header)
    LongerThanFiveSources,     // plain: declared length above five times the source
    TooLittlePresent,          // plain: less than a fifth present, compressed: decoded; LZMA: data cut off
    BadLzmaProperties,         // no valid LZMA properties, or too large a dictionary
    StreamDamaged,             // the compressed body does not decode to its end
    StreamLongerThanDeclared,  // the compressed body decodes past the declared length
    OverBudget,                // decoding would take more than the allowance left
    EmptyRectangle,            // Xmax <= Xmin or Ymax <= Ymin
    MovieHeaderCutOff,         // the movie header reaches past the bytes there
};

// A compressed candidate's body as decoded, and what decoding cost.
struct BodyDecoding {
    std::vector<uint8_t> bytes;  // the decoded body; empty unless accepted
    // Most bytes the decoder may produce for this candidate; a stream that
    // needs more gives OverBudget rather than a judgement on the candidate.
    int64_t allowance = std::numeric_limits<int64_t>::max();
    int64_t produced = 0;  // bytes decoded, kept or not
    // On acceptance: the bytes of the movie in the searched bytes, from its
    // signature (plain: the declared length; zlib: 8 + the stream up to its
    // end; LZMA: 17 + its stated data length).
    int64_t extent = 0;
};

// Bytes of the movie header (frame rectangle, frame rate, frame count) for
// a rectangle of `rect_bits` bits per coordinate.
int64_t MovieHeaderLength(int rect_bits);

// Applies the header rules to the candidate at `signature`, stopping at the
// first that fails. On acceptance `body` points at the body bytes: into the
// searched bytes for a plain movie, into `decoded.bytes` for a compressed
// one, whose `body_length` is then the decoded length. A compressed body
// must decode cleanly within the declared length.
HeaderVerdict JudgeSwfHeader(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                             SwfReader &reader, swf_headinf &info, const uint8_t *&body,
                             int32_t &body_length, BodyDecoding &decoded);

// True when the candidate at `signature` is a movie worth listing: the
// verdict above is Accepted.
bool ReadSwfHeader(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                   SwfReader &reader, swf_headinf &info, const uint8_t *&body,
                   int32_t &body_length, BodyDecoding &decoded);

} // namespace torvane
