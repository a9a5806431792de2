#pragma once
// The signature search by each of its ways: AVX2 (where the processor has
// it), SSE2 (part of the x86-64 baseline) and byte by byte. Everything but
// the tests that hold them to the same answers calls SignatureSearch.h,
// which takes the fastest one available.

#include <cstdint>

namespace torvane::signature_search {

enum class SearchPath { Fastest, Avx2, Sse2, Scalar };

// Whether this build on this processor can take `path`.
bool Available(SearchPath path);

// As the functions of the same names in SignatureSearch.h, taking `path`,
// which must be available.
const uint8_t *FindAnyMovieSignature(SearchPath path, const uint8_t *from, const uint8_t *end);
const uint8_t *FindCompressedMovieSignature(SearchPath path, const uint8_t *from, const uint8_t *end);
const uint8_t *FindSignature(SearchPath path, const uint8_t *from, const uint8_t *end, const char *pattern);

} // namespace torvane::signature_search
