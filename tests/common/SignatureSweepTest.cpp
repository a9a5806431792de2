// The signature sweep finds the same positions by every way it has (AVX2,
// SSSE3, byte by byte): signatures at the very start and end of the bytes,
// straddling the edges of its 16- and 32-byte blocks, in either case where
// a signature allows it, and never one whose bytes run past the end.

#include "common/SignatureSweep.h"
#include "containers/ContainerStarts.h"
#include "movies/SignatureSearch.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace torvane;

namespace {

// Container-like pairs in several groups, movie-like triples in either
// case, and both at once (two- and three-byte signatures in one sweep, as
// the scan sweeps its own tables).
constexpr SweepSignature kPairs[] = {{"PK", 1 << 0}, {"Ra", 1 << 1}, {"MS", 1 << 2}, {"In", 1 << 2},
                                     {"\xEF\xBE", 1 << 6}, {"\xFD" "7", 1 << 6}, {"xa", 1 << 7}};
constexpr SweepSignature kTriples[] = {{"FWS", 1, true}, {"CWS", 1, true}, {"ZWS", 1, true}};
constexpr SweepSignature kMixed[] = {{"FWS", 1 << 0, true}, {"CWS", 1 << 0, true}, {"PK", 1 << 1}, {"Ra", 1 << 2}};

constexpr SweepTargets kPairTargets(kPairs);
constexpr SweepTargets kTripleTargets(kTriples);
constexpr SweepTargets kMixedTargets(kMixed);
// What the scan sweeps: the movie signatures and the containers' starts.
constexpr SweepTargets kScanTargets(kMovieSignatures, kContainerStarts);

// The plain reading every path must agree with: a signature's bytes in
// place, a letter of an any-case signature in either case.
template <size_t N>
ptrdiff_t PlainFirst(const SweepSignature (&signatures)[N], const uint8_t *bytes, ptrdiff_t from, ptrdiff_t size)
{
    for (ptrdiff_t i = from; i < size; ++i) {
        for (const SweepSignature &s : signatures) {
            const auto length = static_cast<ptrdiff_t>(std::strlen(s.bytes));
            if (i + length > size)
                continue;
            bool same = true;
            for (ptrdiff_t k = 0; k < length && same; ++k) {
                const auto want = static_cast<uint8_t>(s.bytes[k]);
                const bool letter = std::isalpha(want) != 0;
                same = bytes[i + k] == want || (s.anyCase && letter && (bytes[i + k] ^ 0x20) == want);
            }
            if (same)
                return i;
        }
    }
    return -1;
}

struct TargetCase {
    const char *name;
    const SweepTargets *targets;
    ptrdiff_t (*plain)(const uint8_t *, ptrdiff_t, ptrdiff_t);
    std::vector<const char *> plants;  // signatures and near misses
};

const TargetCase kTargets[] = {
    {"pairs", &kPairTargets, [](const uint8_t *b, ptrdiff_t f, ptrdiff_t n) { return PlainFirst(kPairs, b, f, n); },
     {"PK", "Ra", "In", "\xEF\xBE", "\xFD" "7", "xa", "pk", "PL", "Pa", "RK", "\xEF\x7E", "\x6F\xBE", "xA"}},
    {"triples", &kTripleTargets,
     [](const uint8_t *b, ptrdiff_t f, ptrdiff_t n) { return PlainFirst(kTriples, b, f, n); },
     {"FWS", "fws", "cWs", "ZwS", "FW", "WS", "GWS", "FVS", "FWR", "\xC6\xD7\xD3", "SWS"}},
    {"mixed", &kMixedTargets, [](const uint8_t *b, ptrdiff_t f, ptrdiff_t n) { return PlainFirst(kMixed, b, f, n); },
     {"FWS", "cws", "PK", "Ra", "ZWS", "pk", "FW", "P", "RA"}},
    // Side by side in one block, and overlapping: "MSC" ends where "CWS"
    // starts, and "CD0" begins as "CWS" does.
    {"scan", &kScanTargets,
     [](const uint8_t *b, ptrdiff_t f, ptrdiff_t n) {
         const ptrdiff_t movie = PlainFirst(kMovieSignatures, b, f, n);
         const ptrdiff_t container = PlainFirst(kContainerStarts, b, f, n);
         return movie < 0 ? container : container < 0 ? movie : std::min(movie, container);
     },
     {"FWS", "zws", "PK\x05", "ust", "\xD0\xCF\x11", "\xFD" "7z", "PK\x05" "FWS", "CWSRar", "7z\xBC" "ZWS",
      "MSCWS", "FWxar", "CwInn", "Fust", "CD0WS", "FW", "ZS", "PK", "pk\x05", "uSt", "\xD0\xCE\x11", "CDW", "WS",
      "Ra", "xa"}},
};

struct PathCase {
    const char *name;
    SweepPath path;
};

class EverySweepPath : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override
    {
        if (!SweepPathAvailable(GetParam().path))
            GTEST_SKIP() << GetParam().name << " is not available on this build or processor";
    }
};

std::string Where(const TargetCase &t, size_t size, ptrdiff_t from, const char *plant, ptrdiff_t at)
{
    return std::string(t.name) + " in " + std::to_string(size) + " bytes from " + std::to_string(from) + ", plant "
           + std::to_string(std::strlen(plant)) + " bytes at " + std::to_string(at);
}

// Each signature and near miss, one at a time, at every offset of bytes
// of every size up to a few blocks: the start, the end, and each side of
// every block edge (15/16/17, 31/32/33, 63/64/65 ...); then the hit after
// the first.
TEST_P(EverySweepPath, FindsEachPlantWhereTheBlocksMeetAndAtBothEnds)
{
    for (const TargetCase &t : kTargets) {
        for (size_t size = 0; size <= 140; ++size) {
            // Room past the end for the longest plant, which may run over.
            std::vector<uint8_t> bytes(size + 8, '.');
            const auto n = static_cast<ptrdiff_t>(size);
            for (const char *plant : t.plants) {
                for (ptrdiff_t at = 0; at < n; ++at) {
                    std::fill(bytes.begin(), bytes.end(), '.');
                    std::memcpy(bytes.data() + at, plant, std::strlen(plant));
                    const uint8_t *hit = SweepFirst(*t.targets, bytes.data(), bytes.data() + size, GetParam().path);
                    ASSERT_EQ(hit ? hit - bytes.data() : -1, t.plain(bytes.data(), 0, n)) << Where(t, size, 0, plant, at);
                    if (!hit)
                        continue;
                    // A plant of two signatures holds a second hit.
                    const ptrdiff_t next = hit + 1 - bytes.data();
                    hit = SweepFirst(*t.targets, hit + 1, bytes.data() + size, GetParam().path);
                    ASSERT_EQ(hit ? hit - bytes.data() : -1, t.plain(bytes.data(), next, n))
                        << Where(t, size, next, plant, at);
                }
            }
        }
    }
}

// Bytes dense with signature letters and their neighbours, so every block
// holds candidates of every kind; searched from every start.
TEST_P(EverySweepPath, FindsTheFirstHitFromEveryStartInBusyBytes)
{
    static const char letters[] = "PKRaMSInxaFWSCZfwscz.\xEF\xBE\xFD" "7uDBz\xD0\xCF";
    for (const TargetCase &t : kTargets) {
        for (const size_t size : {size_t{33}, size_t{65}, size_t{130}, size_t{1000}}) {
            std::vector<uint8_t> bytes(size);
            uint32_t seed = static_cast<uint32_t>(size);
            for (uint8_t &b : bytes) {
                seed = seed * 1664525u + 1013904223u;
                b = static_cast<uint8_t>(letters[(seed >> 8) % (sizeof letters - 1)]);
            }
            const auto n = static_cast<ptrdiff_t>(size);
            for (ptrdiff_t from = 0; from <= n; ++from) {
                const uint8_t *hit =
                    SweepFirst(*t.targets, bytes.data() + from, bytes.data() + size, GetParam().path);
                ASSERT_EQ(hit ? hit - bytes.data() : -1, t.plain(bytes.data(), from, n)) << Where(t, size, from, "", -1);
            }
        }
    }
}

// The bytes end where an unreadable page starts: a sweep that reads a byte
// past its end faults here.
TEST_P(EverySweepPath, NeverReadsPastTheEnd)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void *mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto *base = static_cast<uint8_t *>(mapped);
    ASSERT_EQ(::mprotect(base + page, page, PROT_NONE), 0);
    uint8_t *const end = base + page;
    for (const TargetCase &t : kTargets) {
        for (size_t size = 0; size <= 200; ++size) {
            uint8_t *const from = end - size;
            for (const char *last : {"..", ".P", "PK", ".FW", "FWS"}) {
                std::memset(from, '.', size);
                const size_t tail = std::min(size, std::strlen(last));
                std::memcpy(end - tail, last + std::strlen(last) - tail, tail);
                const uint8_t *hit = SweepFirst(*t.targets, from, end, GetParam().path);
                ASSERT_EQ(hit ? hit - from : -1, t.plain(from, 0, static_cast<ptrdiff_t>(size)))
                    << Where(t, size, 0, last, -1);
            }
        }
    }
    ::munmap(mapped, 2 * page);
}

INSTANTIATE_TEST_SUITE_P(Paths, EverySweepPath,
                         ::testing::Values(PathCase{.name = "Fastest", .path = SweepPath::Fastest},
                                           PathCase{.name = "Avx2", .path = SweepPath::Avx2},
                                           PathCase{.name = "Ssse3", .path = SweepPath::Ssse3},
                                           PathCase{.name = "Scalar", .path = SweepPath::Scalar}),
                         torvane::test::CaseName());

} // namespace
