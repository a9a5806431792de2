#pragma once
// Judges one place where a movie signature was found.

#include "discovery/MovieSink.h"

#include <cstdint>

namespace torvane {

// Judges the candidate at `signature`: the header rules, then a plain
// movie's declared length must lie within `end` and the tags must hold
// together. Hands an accepted movie to `sink`; true when the sink took it.
bool AcceptMovieCandidate(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                          int64_t source_offset, MovieSink &sink);

} // namespace torvane
