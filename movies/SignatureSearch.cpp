/*
 * Searches a byte range for three-letter signatures. The public functions at the end choose the
 * fastest path and call their namesakes in signature_search, which check the range and hand it to
 * the shared sweep. FindSignature uses ready-made targets for the movie signatures, builds targets
 * for other upper-case patterns, and compares byte by byte for the rest.
 */
#include "movies/SignatureSearch.h"
#include "movies/SignatureSearchPaths.h"

namespace torvane {

namespace signature_search {

namespace {

constexpr SweepSignature kCompressed[] = {{"CWS", 1, true}, {"ZWS", 1, true}};
constexpr SweepSignature kPlain[] = {{"FWS", 1, true}};
constexpr SweepSignature kZlib[] = {{"CWS", 1, true}};
constexpr SweepSignature kLzma[] = {{"ZWS", 1, true}};

// Being constexpr, these are built at compile time, so a search for a movie signature has no
// set-up of its own.
constexpr SweepTargets kAnyTargets(kMovieSignatures);
constexpr SweepTargets kCompressedTargets(kCompressed);
constexpr SweepTargets kPlainTargets(kPlain);
constexpr SweepTargets kZlibTargets(kZlib);
constexpr SweepTargets kLzmaTargets(kLzma);

bool IsUpperLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The sweep's targets for a movie signature, when `pattern` is one.
const SweepTargets *MovieTargets(const char *pattern)
{
    // Only upper-case patterns match here, and the pattern must have at least three readable
    // bytes.
    if (pattern[1] != 'W' || pattern[2] != 'S')
        return nullptr;
    switch (pattern[0]) {
    case 'F':
        return &kPlainTargets;
    case 'C':
        return &kZlibTargets;
    case 'Z':
        return &kLzmaTargets;
    default:
        return nullptr;
    }
}

} // namespace

const uint8_t *FindAnyMovieSignature(SearchPath path, const uint8_t *from, const uint8_t *end)
{
    if (!from || !end || end - from < 3)
        return nullptr;
    return SweepFirst(kAnyTargets, from, end, path);
}

const uint8_t *FindCompressedMovieSignature(SearchPath path, const uint8_t *from, const uint8_t *end)
{
    if (!from || !end || end - from < 3)
        return nullptr;
    return SweepFirst(kCompressedTargets, from, end, path);
}

const uint8_t *FindSignature(SearchPath path, const uint8_t *from, const uint8_t *end, const char *pattern)
{
    if (!from || !end || !pattern || end - from < 3)
        return nullptr;
    if (const SweepTargets *targets = MovieTargets(pattern))
        return SweepFirst(*targets, from, end, path);
    if (IsUpperLetter(pattern[0]) && IsUpperLetter(pattern[1]) && IsUpperLetter(pattern[2])) {
        // These targets are built anew on each call, and the array behind them lives until the
        // sweep has returned.
        const SweepSignature signature[] = {{pattern, 1, true}};
        return SweepFirst(SweepTargets(signature), from, end, path);
    }
    // Any other pattern: each byte equals the pattern byte or that plus 32.
    const auto p0 = static_cast<uint8_t>(pattern[0]);
    const auto p1 = static_cast<uint8_t>(pattern[1]);
    const auto p2 = static_cast<uint8_t>(pattern[2]);
    // The rule is plain arithmetic, not letter case: '1' (0x31) also matches 'Q' (0x51), and 'a'
    // does not match 'A'. The cast wraps the sum to a byte, so 0xF0 also matches 0x10.
    auto same = [](uint8_t b, uint8_t p) { return b == p || b == static_cast<uint8_t>(p + 32); };
    // Stops while three bytes remain, which keeps p[2] inside the range.
    for (const uint8_t *p = from; end - p >= 3; ++p) {
        if (same(p[0], p0) && same(p[1], p1) && same(p[2], p2))
            return p;
    }
    return nullptr;
}

} // namespace signature_search

const uint8_t *FindAnyMovieSignature(const uint8_t *from, const uint8_t *end)
{
    return signature_search::FindAnyMovieSignature(signature_search::SearchPath::Fastest, from, end);
}

const uint8_t *FindCompressedMovieSignature(const uint8_t *from, const uint8_t *end)
{
    return signature_search::FindCompressedMovieSignature(signature_search::SearchPath::Fastest, from, end);
}

const uint8_t *FindSignature(const uint8_t *from, const uint8_t *end, const char *pattern)
{
    return signature_search::FindSignature(signature_search::SearchPath::Fastest, from, end, pattern);
}

} // namespace torvane
