#pragma once
// The check that a candidate's tags hold together, which tells real movies
// from random bytes that happen to pass the header rules.

#include "movies/MovieRecord.h"

#include <cstdint>

namespace torvane {

// Walks the tags after the movie header of `body` (`available` bytes of it
// present): every tag header and tag body must lie within the declared
// length and the bytes present, and the walk must end at an End tag or
// exactly at the declared length. A movie without tags passes. `tags_walked`,
// when given, grows by the number of tag headers read: the walk's cost.
// `binary_data`, when given, is set when a DefineBinaryData tag was met:
// only such a movie can be a loader of packed movies.
bool TagStreamHoldsTogether(const uint8_t *body, int64_t available, const swf_headinf &info,
                            int64_t *tags_walked = nullptr, bool *binary_data = nullptr);

} // namespace torvane
