#pragma once
// Sources built to multiply the scan's work: movies that overlap or nest so
// that judging or copying each one costs the whole of the rest again.

#include <QByteArray>

#include <cstdint>

namespace torvane::test {

// `count` zlib headers (at most 4369), each opening a stored block that
// spans every header after it, so that all of them run into one shared
// deflate stream of `zeros` zero bytes: each candidate inflates the whole
// of it, up to the largest length the plausibility bound lets it claim.
QByteArray OverlappingZlibHeaders(int count, int64_t zeros);

// `levels` plain movies, each the only tag of the one before: every movie
// holds all the ones after it, so copying each copies the rest again.
QByteArray NestedPlainMovies(int levels);

} // namespace torvane::test
