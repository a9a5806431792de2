#include "movies/SignatureSearch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvane {

namespace {

constexpr uint8_t kCaseBit = 0x20;

// Matches positions whose first byte folds to `first_a`, `first_b` or
// `first_c` and whose next two fold to `second` and `third`. Folding
// (setting 0x20) maps exactly the upper- and lower-case form of a letter
// onto one value, so every value given here must be a folded letter.
const uint8_t *FindFolded(const uint8_t *from, const uint8_t *end, uint8_t first_a,
                          uint8_t first_b, uint8_t first_c, uint8_t second, uint8_t third)
{
    const uint8_t *p = from;
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi8(static_cast<char>(kCaseBit));
    const __m128i va = _mm_set1_epi8(static_cast<char>(first_a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(first_b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(first_c));
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(second));
    const __m128i v2 = _mm_set1_epi8(static_cast<char>(third));
    auto matches16 = [&](const uint8_t *q) {
        const __m128i x0 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q)), fold);
        const __m128i x1 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 1)), fold);
        const __m128i x2 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 2)), fold);
        const __m128i first = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x0, va), _mm_cmpeq_epi8(x0, vb)),
                                           _mm_cmpeq_epi8(x0, vc));
        const __m128i rest = _mm_and_si128(_mm_cmpeq_epi8(x1, v1), _mm_cmpeq_epi8(x2, v2));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(first, rest)));
    };
    // 32 positions need 34 bytes: each position reads itself and two more.
    while (end - p >= 34) {
        const uint32_t mask = matches16(p) | (matches16(p + 16) << 16);
        if (mask)
            return p + __builtin_ctz(mask);
        p += 32;
    }
#endif
    for (; end - p >= 3; ++p) {
        const uint8_t f = p[0] | kCaseBit;
        if ((f == first_a || f == first_b || f == first_c) && (p[1] | kCaseBit) == second
            && (p[2] | kCaseBit) == third)
            return p;
    }
    return nullptr;
}

bool IsUpperLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

const uint8_t *FindAnyMovieSignature(const uint8_t *from, const uint8_t *end)
{
    if (!from || !end || end - from < 3)
        return nullptr;
    return FindFolded(from, end, 'f', 'c', 'z', 'w', 's');
}

const uint8_t *FindCompressedMovieSignature(const uint8_t *from, const uint8_t *end)
{
    if (!from || !end || end - from < 3)
        return nullptr;
    return FindFolded(from, end, 'c', 'z', 'z', 'w', 's');
}

const uint8_t *FindSignature(const uint8_t *from, const uint8_t *end, const char *pattern)
{
    if (!from || !end || !pattern || end - from < 3)
        return nullptr;
    const auto p0 = static_cast<uint8_t>(pattern[0]);
    const auto p1 = static_cast<uint8_t>(pattern[1]);
    const auto p2 = static_cast<uint8_t>(pattern[2]);
    if (IsUpperLetter(pattern[0]) && IsUpperLetter(pattern[1]) && IsUpperLetter(pattern[2])) {
        const auto f0 = static_cast<uint8_t>(p0 | kCaseBit);
        return FindFolded(from, end, f0, f0, f0, p1 | kCaseBit, p2 | kCaseBit);
    }
    // Any other pattern: each byte equals the pattern byte or that plus 32.
    auto same = [](uint8_t b, uint8_t p) { return b == p || b == static_cast<uint8_t>(p + 32); };
    for (const uint8_t *p = from; end - p >= 3; ++p) {
        if (same(p[0], p0) && same(p[1], p1) && same(p[2], p2))
            return p;
    }
    return nullptr;
}

} // namespace torvane
