#include "movies/SignatureSearch.h"
#include "movies/SignatureSearchPaths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace torvane {

namespace signature_search {

namespace {

constexpr uint8_t kCaseBit = 0x20;

// Positions whose first byte folds to `first_a`, `first_b` or `first_c`
// and whose next two fold to `second` and `third`. Folding (setting 0x20)
// maps exactly the upper- and lower-case form of a letter onto one value,
// so every value here must be a folded letter.
struct Folded {
    uint8_t first_a, first_b, first_c, second, third;
};

const uint8_t *FindFoldedScalar(const uint8_t *p, const uint8_t *end, const Folded &s)
{
    for (; end - p >= 3; ++p) {
        const uint8_t f = p[0] | kCaseBit;
        if ((f == s.first_a || f == s.first_b || f == s.first_c) && (p[1] | kCaseBit) == s.second
            && (p[2] | kCaseBit) == s.third)
            return p;
    }
    return nullptr;
}

#if defined(__SSE2__)
inline __m128i Load16Folded(const uint8_t *q)
{
    return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q)),
                        _mm_set1_epi8(static_cast<char>(kCaseBit)));
}

// The match among whole blocks of 32 positions from `p`, else nullptr with
// `p` moved to where the blocks end. The last two letters are tested
// first: that pair is rare in any data, so nearly every block is passed
// over without looking at its first bytes.
const uint8_t *FindFoldedSse2Blocks(const uint8_t *&p, const uint8_t *end, const Folded &s)
{
    const __m128i va = _mm_set1_epi8(static_cast<char>(s.first_a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(s.first_b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(s.first_c));
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(s.second));
    const __m128i v2 = _mm_set1_epi8(static_cast<char>(s.third));
    auto pair16 = [&](const uint8_t *q) {
        return _mm_and_si128(_mm_cmpeq_epi8(Load16Folded(q + 1), v1), _mm_cmpeq_epi8(Load16Folded(q + 2), v2));
    };
    auto first16 = [&](const uint8_t *q, __m128i pair) {
        const __m128i x0 = Load16Folded(q);
        const __m128i first = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x0, va), _mm_cmpeq_epi8(x0, vb)),
                                           _mm_cmpeq_epi8(x0, vc));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(first, pair)));
    };
    // 32 positions need 34 bytes: each position reads itself and two more.
    while (end - p >= 34) {
        const __m128i low = pair16(p);
        const __m128i high = pair16(p + 16);
        if (_mm_movemask_epi8(_mm_or_si128(low, high))) {
            const uint32_t mask = first16(p, low) | (first16(p + 16, high) << 16);
            if (mask)
                return p + __builtin_ctz(mask);
        }
        p += 32;
    }
    return nullptr;
}
#endif

const uint8_t *FindFoldedSse2(const uint8_t *p, const uint8_t *end, const Folded &s)
{
#if defined(__SSE2__)
    if (const uint8_t *hit = FindFoldedSse2Blocks(p, end, s))
        return hit;
#endif
    return FindFoldedScalar(p, end, s);
}

#if defined(__x86_64__)
#define TORVANE_AVX2 __attribute__((target("avx2")))

TORVANE_AVX2 inline __m256i Load32Folded(const uint8_t *q)
{
    return _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(q)),
                           _mm256_set1_epi8(static_cast<char>(kCaseBit)));
}

// Lanes of the 32 positions from `q` whose second and third bytes match.
TORVANE_AVX2 inline __m256i PairLanes(const uint8_t *q, __m256i second, __m256i third)
{
    return _mm256_and_si256(_mm256_cmpeq_epi8(Load32Folded(q + 1), second),
                            _mm256_cmpeq_epi8(Load32Folded(q + 2), third));
}

TORVANE_AVX2 inline uint32_t FirstByteMask(const uint8_t *q, __m256i pair, __m256i a, __m256i b, __m256i c)
{
    const __m256i x0 = Load32Folded(q);
    const __m256i first = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x0, a), _mm256_cmpeq_epi8(x0, b)),
                                          _mm256_cmpeq_epi8(x0, c));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(first, pair)));
}

// As FindFoldedSse2Blocks, 64 positions a block: two loads and compares
// per 32 positions pass over nearly every block.
TORVANE_AVX2 const uint8_t *FindFoldedAvx2Blocks(const uint8_t *&p, const uint8_t *end, const Folded &s)
{
    const __m256i va = _mm256_set1_epi8(static_cast<char>(s.first_a));
    const __m256i vb = _mm256_set1_epi8(static_cast<char>(s.first_b));
    const __m256i vc = _mm256_set1_epi8(static_cast<char>(s.first_c));
    const __m256i v1 = _mm256_set1_epi8(static_cast<char>(s.second));
    const __m256i v2 = _mm256_set1_epi8(static_cast<char>(s.third));
    // 64 positions need 66 bytes.
    while (end - p >= 66) {
        const __m256i low = PairLanes(p, v1, v2);
        const __m256i high = PairLanes(p + 32, v1, v2);
        const __m256i either = _mm256_or_si256(low, high);
        if (!_mm256_testz_si256(either, either)) {
            const uint64_t mask = uint64_t{FirstByteMask(p, low, va, vb, vc)}
                                  | uint64_t{FirstByteMask(p + 32, high, va, vb, vc)} << 32;
            if (mask)
                return p + __builtin_ctzll(mask);
        }
        p += 64;
    }
    return nullptr;
}

#undef TORVANE_AVX2

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#else
constexpr bool kHaveAvx2 = false;
#endif

const uint8_t *FindFolded(SearchPath path, const uint8_t *from, const uint8_t *end, const Folded &s)
{
    if (path == SearchPath::Fastest)
        path = kHaveAvx2 ? SearchPath::Avx2 : SearchPath::Sse2;
    switch (path) {
    case SearchPath::Avx2:
#if defined(__x86_64__)
        if (const uint8_t *hit = FindFoldedAvx2Blocks(from, end, s))
            return hit;
#endif
        return FindFoldedSse2(from, end, s);
    case SearchPath::Sse2:
        return FindFoldedSse2(from, end, s);
    case SearchPath::Fastest:
    case SearchPath::Scalar:
        break;
    }
    return FindFoldedScalar(from, end, s);
}

bool IsUpperLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

bool Available(SearchPath path)
{
    switch (path) {
    case SearchPath::Avx2:
        return kHaveAvx2;
    case SearchPath::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case SearchPath::Fastest:
    case SearchPath::Scalar:
        break;
    }
    return true;
}

const uint8_t *FindAnyMovieSignature(SearchPath path, const uint8_t *from, const uint8_t *end)
{
    if (!from || !end || end - from < 3)
        return nullptr;
    return FindFolded(path, from, end, {'f', 'c', 'z', 'w', 's'});
}

const uint8_t *FindCompressedMovieSignature(SearchPath path, const uint8_t *from, const uint8_t *end)
{
    if (!from || !end || end - from < 3)
        return nullptr;
    return FindFolded(path, from, end, {'c', 'z', 'z', 'w', 's'});
}

const uint8_t *FindSignature(SearchPath path, const uint8_t *from, const uint8_t *end, const char *pattern)
{
    if (!from || !end || !pattern || end - from < 3)
        return nullptr;
    const auto p0 = static_cast<uint8_t>(pattern[0]);
    const auto p1 = static_cast<uint8_t>(pattern[1]);
    const auto p2 = static_cast<uint8_t>(pattern[2]);
    if (IsUpperLetter(pattern[0]) && IsUpperLetter(pattern[1]) && IsUpperLetter(pattern[2])) {
        const auto f0 = static_cast<uint8_t>(p0 | kCaseBit);
        return FindFolded(path, from, end,
                          {f0, f0, f0, static_cast<uint8_t>(p1 | kCaseBit), static_cast<uint8_t>(p2 | kCaseBit)});
    }
    // Any other pattern: each byte equals the pattern byte or that plus 32.
    auto same = [](uint8_t b, uint8_t p) { return b == p || b == static_cast<uint8_t>(p + 32); };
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
