#pragma once
// The signature search by each of the sweep's ways (common/SignatureSweep.h):
// everything but the tests that hold them to the same answers, and the
// benchmark that times them, calls SignatureSearch.h, which takes the
// fastest one available.

#include "common/SignatureSweep.h"

#include <cstdint>

namespace torvane::signature_search {

using SearchPath = SweepPath;

// Whether this build on this processor can take `path`.
inline bool Available(SearchPath path)
{
    return SweepPathAvailable(path);
}

// As the functions of the same names in SignatureSearch.h, taking `path`,
// which must be available.
const uint8_t *FindAnyMovieSignature(SearchPath path, const uint8_t *from, const uint8_t *end);
const uint8_t *FindCompressedMovieSignature(SearchPath path, const uint8_t *from, const uint8_t *end);
const uint8_t *FindSignature(SearchPath path, const uint8_t *from, const uint8_t *end, const char *pattern);

} // namespace torvane::signature_search
