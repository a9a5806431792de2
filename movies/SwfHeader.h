#pragma once
// Judges a movie candidate by its SWF header and reads its facts.

#include "movies/MovieRecord.h"
#include "common/SourceBuffer.h"

#include <cstdint>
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

// Bytes of the movie header (frame rectangle, frame rate, frame count) for
// a rectangle of `rect_bits` bits per coordinate.
int64_t MovieHeaderLength(int rect_bits);

// True when the candidate at `signature` is a movie worth listing. On
// acceptance `body` points at the body bytes: into the searched bytes for a
// plain movie, into `inflated` (filled here) for a compressed one, whose
// `body_length` is then the inflated length. A compressed body that does not
// inflate cleanly within the declared length is rejected.
bool ReadSwfHeader(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                   SwfReader &reader, swf_headinf &info, const uint8_t *&body,
                   int32_t &body_length, std::vector<uint8_t> &inflated);

} // namespace torvane
