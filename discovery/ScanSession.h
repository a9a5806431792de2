#pragma once
// What the scan of one source shares across its candidates and the movies
// nested in them: the sink, the work budget, and where the bytes being
// searched lie.

#include "discovery/MovieSink.h"
#include "discovery/ScanBudget.h"
#include "movies/PackingScheme.h"

#include <QList>

#include <cstdint>

namespace torvane {

// Nested movies are looked for this many compressed movies deep.
inline constexpr int kDeepestNesting = 4;

struct ScanSession {
    ScanSession(MovieSink &movie_sink, int64_t source_length)
        : sink(movie_sink), budget(source_length)
    {
    }
    MovieSink &sink;
    ScanBudget budget;
    // Movies the sink took so far: the ordinal of the next one.
    qsizetype taken = 0;
};

// Where a movie opened from packed bytes came from: the scheme, and the
// packed bytes' length (their offset is the searched bytes' offset_base).
struct OpenedFrom {
    PackingScheme packing = PackingScheme::None;
    int64_t packed_length = 0;
};

// The bytes one search runs over: the source's own, or the decoded body of
// a compressed movie found in it.
struct SearchedBytes {
    const uint8_t *begin = nullptr;
    const uint8_t *end = nullptr;
    // The length the plausibility bound compares with.
    int64_t source_length = 0;
    // Where `begin` lies in the file that offsets count in; -1 when it has
    // no place there (a movie unpacked from an archive member).
    int64_t offset_base = 0;
    // 0 for the source's own bytes; each decoded body one more than its
    // movie's bytes.
    int depth = 0;
    // Ordinals of the compressed movies whose decoded bytes these are,
    // outermost first.
    QList<qsizetype> inside;
    // For a decoded body, the compressed movie's own bytes as they lie in
    // the bytes searched around it: a movie found in the body whose bytes
    // lie there verbatim (a stored block) is the outer search's to list.
    const uint8_t *packed_begin = nullptr;
    const uint8_t *packed_end = nullptr;
    // Set when these bytes are one movie opened from packed bytes, which
    // nothing around them shows: the movie at `begin` is listed as opened.
    const OpenedFrom *opened = nullptr;
};

} // namespace torvane
