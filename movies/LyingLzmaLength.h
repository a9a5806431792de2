#pragma once
// LZMA movies whose header lies about the uncompressed length, as
// protectors write them: the Flash Player decodes the data to their end
// and ignores the field, so the movie plays. Judged on a copy with the
// field corrected, listed with a warning, and copied as it lies.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace torvane {

struct CorrectedLzmaMovie {
    std::vector<uint8_t> movie;  // the movie's bytes, the length field corrected
    uint32_t stated = 0;         // the length field as it lies
    uint32_t actual = 0;         // 8 + what the data decode to
};

// Whether a failed LZMA candidate may be one whose length lies: its data
// decoded past the stated length, or decoded long enough (`produced`
// bytes) to be real before running out.
bool MayLieAboutItsLength(uint8_t first_letter, bool longer_than_declared, int64_t produced);

// The LZMA movie at `signature`, its stated data all before `end`, with
// the length field set to what the data decode to; nothing when they do
// not decode to their end within `capacity` bytes, or the field was right.
// `produced` says what decoding cost.
std::optional<CorrectedLzmaMovie> CorrectLzmaLength(const uint8_t *signature, const uint8_t *end, int64_t capacity,
                                                    int64_t &produced);

// The warning listed with such a movie.
QString LyingLengthWarning(const CorrectedLzmaMovie &corrected);

} // namespace torvane
