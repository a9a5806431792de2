#include "common/SignatureSweep.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace torvane {

bool SweepTargets::startsAt(const uint8_t *at, ptrdiff_t readable) const
{
    if (readable < 2)
        return false;
    const unsigned pair = at[0] | unsigned{at[1]} << 8;
    if (!((m_pairs[pair >> 6] >> (pair & 63)) & 1))
        return false;
    for (int s = 0; s < m_count; ++s) {
        const Entry &entry = m_entries[s];
        if (entry.length > readable)
            continue;
        bool same = true;
        for (int i = 0; i < entry.length && same; ++i) {
            const uint8_t want = entry.bytes[i];
            same = at[i] == want || (entry.anyCase && IsLetter(want) && at[i] == (want ^ 0x20));
        }
        if (same)
            return true;
    }
    return false;
}

namespace {

const uint8_t *SweepScalar(const SweepTargets &targets, const uint8_t *p, const uint8_t *end)
{
    for (; p < end; ++p) {
        if (targets.startsAt(p, end - p))
            return p;
    }
    return nullptr;
}

#if defined(__x86_64__)
#define TORVANE_AVX2 __attribute__((target("avx2")))
#define TORVANE_SSSE3 __attribute__((target("ssse3")))

// The two operations that need an instruction set of their own, for 32
// bytes (AVX2) and 16 (SSSE3): a table lookup per byte by its low nibble
// (pshufb, which looks up each 16-byte half in its own copy of the table),
// and a mask of each byte's top bit (and whether any byte is set). The rest is written once on GCC's
// vector types. Vectors travel by reference: the sweep body is built for
// neither instruction set and only becomes one inside the entry points
// that flatten it.
using Vector32 = uint8_t __attribute__((vector_size(32)));
using Vector16 = uint8_t __attribute__((vector_size(16)));

TORVANE_AVX2 void Lookup(Vector32 &out, const Vector32 &table, const Vector32 &index)
{
    out = reinterpret_cast<Vector32>(
        _mm256_shuffle_epi8(reinterpret_cast<__m256i>(table), reinterpret_cast<__m256i>(index)));
}

TORVANE_SSSE3 void Lookup(Vector16 &out, const Vector16 &table, const Vector16 &index)
{
    out = reinterpret_cast<Vector16>(_mm_shuffle_epi8(reinterpret_cast<__m128i>(table), reinterpret_cast<__m128i>(index)));
}

TORVANE_AVX2 uint32_t Signs(const Vector32 &v)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(v)));
}

TORVANE_SSSE3 uint32_t Signs(const Vector16 &v)
{
    return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v)));
}

// Whether any byte is not zero.
TORVANE_AVX2 bool Any(const Vector32 &v)
{
    return !_mm256_testz_si256(reinterpret_cast<__m256i>(v), reinterpret_cast<__m256i>(v));
}

TORVANE_SSSE3 bool Any(const Vector16 &v)
{
    return Signs(reinterpret_cast<Vector16>(v != 0)) != 0;
}

// How a position of the signatures is judged: by the two nibble lookups;
// by one compare where every signature wants one byte there (all groups,
// or none); or by that compare for the signatures that reach the position
// while the groups of the shorter ones take any byte.
enum class Judged { ByLookup, ByCompare, ByCompareOrShorter };

// The tables of one position, loaded for the sweep.
template <class Vector>
struct PositionTables {
    Vector low;
    Vector high;
    Vector value;
    Vector fold;
    Vector shorter;
};

template <class Vector>
inline void Load(PositionTables<Vector> &out, const SweepTargets &targets, int i)
{
    std::memcpy(&out.low, targets.lowLanes[i].data(), sizeof(Vector));
    std::memcpy(&out.high, targets.highLanes[i].data(), sizeof(Vector));
    out.value = Vector{} + targets.value[i];
    out.fold = Vector{} + targets.fold[i];
    out.shorter = Vector{} + targets.shorter[i];
}

// The groups each byte from `at` on may belong to at one position of the
// signatures.
template <class Vector, Judged How>
inline void Classes(Vector &out, const uint8_t *at, const PositionTables<Vector> &tables)
{
    Vector bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    if constexpr (How == Judged::ByCompare) {
        out = reinterpret_cast<Vector>((bytes | tables.fold) == tables.value);
    } else if constexpr (How == Judged::ByCompareOrShorter) {
        // A match takes every group, not only the longer signatures': the
        // other positions' lookups drop those that do not belong.
        out = reinterpret_cast<Vector>((bytes | tables.fold) == tables.value) | tables.shorter;
    } else {
        Vector byHigh;
        Lookup(out, tables.low, bytes & 15);
        Lookup(byHigh, tables.high, bytes >> 4);
        out &= byHigh;
    }
}

// The candidates among whole blocks of positions from `p`, each confirmed;
// nullptr with `p` moved to where the blocks end. With three bytes a
// position, the last two are judged first: where they share no class,
// which is nearly everywhere, the first byte needs no lookups. `Second`
// and `Third` say how the positions after the first are judged.
template <class Vector, int Width, Judged Second, Judged Third>
inline const uint8_t *SweepBlocks(const SweepTargets &targets, const uint8_t *&p, const uint8_t *end)
{
    constexpr int kLanes = sizeof(Vector);
    PositionTables<Vector> tables[Width];
    for (int i = 0; i < Width; ++i)
        Load(tables[i], targets, i);
    // The groups the positions of the block at `q` leave in common after
    // the first byte: all there is to judge with two bytes a position.
    auto rest = [&](Vector &out, const uint8_t *q) {
        Classes<Vector, Second>(out, q + 1, tables[1]);
        if constexpr (Width == 3) {
            Vector more;
            Classes<Vector, Third>(more, q + 2, tables[2]);
            out &= more;
        }
    };
    // The first confirmed candidate of the block at `q`, given `rest`.
    auto confirm = [&](const uint8_t *q, const Vector &found) -> const uint8_t * {
        Vector candidates;
        Classes<Vector, Judged::ByLookup>(candidates, q, tables[0]);
        candidates &= found;
        if (!Any(candidates))
            return nullptr;
        constexpr uint32_t kAllLanes = kLanes == 32 ? ~0u : (1u << kLanes) - 1;
        for (uint32_t mask = ~Signs(reinterpret_cast<Vector>(candidates == 0)) & kAllLanes; mask; mask &= mask - 1) {
            const uint8_t *at = q + __builtin_ctz(mask);
            if (targets.startsAt(at, end - at))
                return at;
        }
        return nullptr;
    };
    // A block of positions reads the bytes after its last one too. Where
    // the first byte is judged only now and then, two blocks a turn halve
    // the loop's own work; but where the rest takes lookups at both
    // positions, the second block's registers cost more than that saves.
    constexpr bool kTwoBlocks = Width == 3 && (Second != Judged::ByLookup || Third != Judged::ByLookup);
    Vector candidates;
    Vector second;
    if constexpr (kTwoBlocks) {
        while (end - p >= 2 * kLanes + Width - 1) {
            rest(candidates, p);
            rest(second, p + kLanes);
            if (Any(candidates | second)) {
                if (const uint8_t *hit = Any(candidates) ? confirm(p, candidates) : nullptr)
                    return hit;
                if (const uint8_t *hit = Any(second) ? confirm(p + kLanes, second) : nullptr)
                    return hit;
            }
            p += 2 * kLanes;
        }
    }
    while (end - p >= kLanes + Width - 1) {
        rest(candidates, p);
        if (Width < 3 || Any(candidates)) {
            if (const uint8_t *hit = confirm(p, candidates))
                return hit;
        }
        p += kLanes;
    }
    return nullptr;
}

// How a position after the first is judged, by the shape of `targets`.
inline Judged JudgedAt(const SweepTargets &targets, int i)
{
    if (!targets.single[i])
        return Judged::ByLookup;
    return targets.shorter[i] ? Judged::ByCompareOrShorter : Judged::ByCompare;
}

// The block sweep made for the shape of `targets`: two bytes a position;
// three each wanting one byte after the first (the movie signatures); the
// movie signatures swept with pairs (the containers'); any other three.
template <class Vector>
inline const uint8_t *SweepBlocksOf(const SweepTargets &targets, const uint8_t *&p, const uint8_t *end)
{
    if (targets.width() == 2)
        return SweepBlocks<Vector, 2, Judged::ByLookup, Judged::ByLookup>(targets, p, end);
    const Judged second = JudgedAt(targets, 1);
    const Judged third = JudgedAt(targets, 2);
    if (second == Judged::ByCompare && third == Judged::ByCompare)
        return SweepBlocks<Vector, 3, Judged::ByCompare, Judged::ByCompare>(targets, p, end);
    if (second == Judged::ByLookup && third == Judged::ByCompareOrShorter)
        return SweepBlocks<Vector, 3, Judged::ByLookup, Judged::ByCompareOrShorter>(targets, p, end);
    return SweepBlocks<Vector, 3, Judged::ByLookup, Judged::ByLookup>(targets, p, end);
}

TORVANE_AVX2 __attribute__((flatten)) const uint8_t *SweepAvx2(const SweepTargets &targets, const uint8_t *p, const uint8_t *end)
{
    const uint8_t *hit = SweepBlocksOf<Vector32>(targets, p, end);
    return hit ? hit : SweepScalar(targets, p, end);
}

TORVANE_SSSE3 __attribute__((flatten)) const uint8_t *SweepSsse3(const SweepTargets &targets, const uint8_t *p, const uint8_t *end)
{
    const uint8_t *hit = SweepBlocksOf<Vector16>(targets, p, end);
    return hit ? hit : SweepScalar(targets, p, end);
}

#undef TORVANE_AVX2
#undef TORVANE_SSSE3

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");
#else
constexpr bool kHaveAvx2 = false;
constexpr bool kHaveSsse3 = false;
#endif

} // namespace

bool SweepPathAvailable(SweepPath path)
{
    switch (path) {
    case SweepPath::Avx2:
        return kHaveAvx2;
    case SweepPath::Ssse3:
        return kHaveSsse3;
    case SweepPath::Fastest:
    case SweepPath::Scalar:
        break;
    }
    return true;
}

const uint8_t *SweepFirst(const SweepTargets &targets, const uint8_t *from, const uint8_t *end, SweepPath path)
{
    if (!from || !end || from >= end)
        return nullptr;
    if (path == SweepPath::Fastest)
        path = kHaveAvx2 ? SweepPath::Avx2 : kHaveSsse3 ? SweepPath::Ssse3 : SweepPath::Scalar;
    // Widths other than two and three have no vector sweep.
    const bool vectors = targets.width() == 2 || targets.width() == 3;
    switch (path) {
#if defined(__x86_64__)
    case SweepPath::Avx2:
        if (vectors)
            return SweepAvx2(targets, from, end);
        break;
    case SweepPath::Ssse3:
        if (vectors)
            return SweepSsse3(targets, from, end);
        break;
#endif
    default:
        break;
    }
    return SweepScalar(targets, from, end);
}

} // namespace torvane
