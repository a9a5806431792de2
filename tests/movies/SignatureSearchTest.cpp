// Signatures are found in either letter case, at any position the SIMD
// sweep or the byte-by-byte tail covers, and never reaching past the end.

#include "discovery/SourceScan.h"
#include "movies/SignatureSearch.h"
#include "movies/SignatureSearchPaths.h"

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

struct SearchCase {
    const char *name;
    QByteArray bytes;
    const char *pattern;
    qsizetype expected;  // -1: none
};

class FindSignatureIn : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindSignatureIn, FindsTheFirstMatch)
{
    const SearchCase &c = GetParam();
    const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    const uint8_t *hit = FindSignature(bytes.data(), bytes.data() + bytes.size(), c.pattern);
    EXPECT_EQ(hit ? hit - bytes.data() : -1, c.expected);
}

QByteArray At(qsizetype offset, const QByteArray &what, qsizetype size)
{
    QByteArray out(size, 'x');
    out.replace(offset, what.size(), what);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindSignatureIn,
    ::testing::Values(
        SearchCase{.name = "UpperCase", .bytes = At(5, "FWS", 10), .pattern = "FWS", .expected = 5},
        SearchCase{.name = "LowerCase", .bytes = At(5, "fws", 10), .pattern = "FWS", .expected = 5},
        SearchCase{.name = "MixedCase", .bytes = At(1, "cWs", 10), .pattern = "CWS", .expected = 1},
        SearchCase{.name = "OtherPatternIsNotMatched", .bytes = At(1, "CWS", 10), .pattern = "FWS",
                   .expected = -1},
        SearchCase{.name = "NeighbouringLettersAreNot",
                   .bytes = At(1, "GWS", 10) + At(0, "FVS", 4) + At(0, "FWR", 4),
                   .pattern = "FWS", .expected = -1},
        SearchCase{.name = "FirstOfSeveral", .bytes = At(3, "FWSFWS", 100), .pattern = "FWS", .expected = 3},
        SearchCase{.name = "FoundInTheSimdSweep", .bytes = At(40, "FWS", 200), .pattern = "FWS",
                   .expected = 40},
        SearchCase{.name = "FoundAcrossTheSweepsBlockEdge", .bytes = At(31, "FWS", 200), .pattern = "FWS",
                   .expected = 31},
        SearchCase{.name = "FoundInTheTail", .bytes = At(195, "FWS", 198), .pattern = "FWS", .expected = 195},
        SearchCase{.name = "EndingExactlyAtTheEnd", .bytes = At(97, "CWS", 100), .pattern = "CWS",
                   .expected = 97},
        SearchCase{.name = "TwoLettersAtTheEndAreNoMatch", .bytes = At(98, "FW", 100), .pattern = "FWS",
                   .expected = -1},
        SearchCase{.name = "EmptyBytes", .bytes = QByteArray(), .pattern = "FWS", .expected = -1}),
    torvane::test::CaseName());

TEST(FindAnyMovieSignature, FindsBothSignaturesInFileOrder)
{
    const QByteArray bytes = At(70, "cws", 300).replace(150, 3, "FwS").replace(299 - 2, 3, "Cws");
    const std::vector<uint8_t> b(bytes.begin(), bytes.end());
    std::vector<qsizetype> hits;
    for (const uint8_t *p = FindAnyMovieSignature(b.data(), b.data() + b.size()); p;
         p = FindAnyMovieSignature(p + 3, b.data() + b.size()))
        hits.push_back(p - b.data());
    EXPECT_EQ(hits, (std::vector<qsizetype>{70, 150, 297}));
}

TEST(FindSignature, EveryPositionOfALongBufferIsFound)
{
    // Each offset in turn, so every lane of the sweep and the tail is tried.
    for (qsizetype offset = 0; offset + 3 <= 100; ++offset) {
        const QByteArray bytes = At(offset, "fWS", 100);
        const std::vector<uint8_t> b(bytes.begin(), bytes.end());
        const uint8_t *hit = FindSignature(b.data(), b.data() + b.size(), "FWS");
        ASSERT_NE(hit, nullptr) << offset;
        EXPECT_EQ(hit - b.data(), offset);
    }
}

// ---- Every way of searching gives the same answers ------------------------

using signature_search::SearchPath;

struct PathCase {
    const char *name;
    SearchPath path;
};

class SearchPathAgrees : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override
    {
        if (!signature_search::Available(GetParam().path))
            GTEST_SKIP() << GetParam().name << " is not available on this build or processor";
    }
};

// The searches under test, each with the plain reading it must agree with:
// the accepted first letters, then the two letters after, any case.
struct Search {
    const char *name;
    const char *firsts;
    const char *rest;
    const uint8_t *(*find)(SearchPath, const uint8_t *, const uint8_t *);
};

const Search kSearches[] = {
    {"any", "fcz", "ws", signature_search::FindAnyMovieSignature},
    {"compressed", "cz", "ws", signature_search::FindCompressedMovieSignature},
    {"FWS", "f", "ws",
     [](SearchPath p, const uint8_t *f, const uint8_t *e) { return signature_search::FindSignature(p, f, e, "FWS"); }},
    {"CWS", "c", "ws",
     [](SearchPath p, const uint8_t *f, const uint8_t *e) { return signature_search::FindSignature(p, f, e, "CWS"); }},
    {"ZWS", "z", "ws",
     [](SearchPath p, const uint8_t *f, const uint8_t *e) { return signature_search::FindSignature(p, f, e, "ZWS"); }},
};

qsizetype PlainFirstMatch(const Search &search, const uint8_t *bytes, qsizetype from, qsizetype size)
{
    auto lower = [](uint8_t b) { return static_cast<char>(std::tolower(b)); };
    for (qsizetype i = from; i + 3 <= size; ++i) {
        if (lower(bytes[i]) != 0 && std::strchr(search.firsts, lower(bytes[i])) && lower(bytes[i + 1]) == search.rest[0]
            && lower(bytes[i + 2]) == search.rest[1])
            return i;
    }
    return -1;
}

// Random bytes, a good share of them the signature letters in either case
// and their neighbours, so near-misses of every kind turn up in every block.
std::vector<uint8_t> Filler(size_t size, uint32_t seed)
{
    static const char letters[] = "fFcCzZwWsSgGvVrRxX&f";
    std::vector<uint8_t> bytes(size);
    for (uint8_t &b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t r = seed >> 8;
        b = r % 4 == 0 ? static_cast<uint8_t>(r >> 8) : static_cast<uint8_t>(letters[(r >> 8) % (sizeof letters - 1)]);
    }
    return bytes;
}

std::string Where(const Search &search, size_t size, qsizetype from, const char *plant, qsizetype at)
{
    return std::string(search.name) + " in " + std::to_string(size) + " bytes from " + std::to_string(from) + ", \""
           + plant + "\" at " + std::to_string(at);
}

// Planted in plain filler (no letter of any signature): each is found
// where it is planted, or not at all.
const char *const kPlants[] = {"FWS", "fws", "CwS", "zWs", "cWS", "ZWS", "XWS", "FVS", "FWR", "gws", "FW", "WS",
                               "\xc6\xd7\xd3" /* the letters with the top bit set */};

TEST_P(SearchPathAgrees, PlantedSignaturesNearEitherEnd)
{
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 200; ++n)
        sizes.push_back(n);
    sizes.insert(sizes.end(), {1000, 4096 + 7, 8192 + 66});
    for (const size_t size : sizes) {
        // Room for the whole plant past the end: a search must not see it.
        std::vector<uint8_t> bytes(size + 3, '.');
        const qsizetype n = static_cast<qsizetype>(size);
        for (const char *plant : kPlants) {
            for (qsizetype at = 0; at < n; ++at) {
                if (at >= 80 && at < n - 80)
                    at = n - 80;
                std::fill(bytes.begin(), bytes.end(), '.');
                std::memcpy(bytes.data() + at, plant, std::strlen(plant));
                for (const Search &search : kSearches) {
                    const uint8_t *hit = search.find(GetParam().path, bytes.data(), bytes.data() + size);
                    ASSERT_EQ(hit ? hit - bytes.data() : -1, PlainFirstMatch(search, bytes.data(), 0, n))
                        << Where(search, size, 0, plant, at);
                }
            }
        }
    }
}

TEST_P(SearchPathAgrees, FirstMatchFromEveryStartInBusyBytes)
{
    for (const size_t size : {size_t{67}, size_t{130}, size_t{200}, size_t{4096 + 5}}) {
        const std::vector<uint8_t> bytes = Filler(size + 3, static_cast<uint32_t>(size));
        const qsizetype n = static_cast<qsizetype>(size);
        for (qsizetype from = 0; from <= n; ++from) {
            for (const Search &search : kSearches) {
                const uint8_t *hit = search.find(GetParam().path, bytes.data() + from, bytes.data() + size);
                ASSERT_EQ(hit ? hit - bytes.data() : -1, PlainFirstMatch(search, bytes.data(), from, n))
                    << Where(search, size, from, "", -1);
            }
        }
    }
}

// The bytes end where an unreadable page starts: a search that reads a
// byte past its end faults here, whatever that byte would have held.
TEST_P(SearchPathAgrees, NeverReadsPastTheEnd)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t span = 2 * page;
    void *mapped = ::mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto *base = static_cast<uint8_t *>(mapped);
    ASSERT_EQ(::mprotect(base + span, page, PROT_NONE), 0);
    uint8_t *const end = base + span;
    for (size_t size = 0; size <= span; size += size < 300 ? 1 : 997) {
        uint8_t *const from = end - size;
        for (const char *last : {"..", ".fw", "fws"}) {
            std::memset(from, '.', size);
            const size_t tail = std::min(size, std::strlen(last));
            std::memcpy(end - tail, last + std::strlen(last) - tail, tail);
            for (const Search &search : kSearches) {
                const uint8_t *hit = search.find(GetParam().path, from, end);
                ASSERT_EQ(hit ? hit - from : -1, PlainFirstMatch(search, from, 0, static_cast<qsizetype>(size)))
                    << Where(search, size, 0, last, -1);
            }
        }
    }
    ::munmap(mapped, span + page);
}

INSTANTIATE_TEST_SUITE_P(Paths, SearchPathAgrees,
                         ::testing::Values(PathCase{.name = "Fastest", .path = SearchPath::Fastest},
                                           PathCase{.name = "Avx2", .path = SearchPath::Avx2},
                                           PathCase{.name = "Ssse3", .path = SearchPath::Ssse3},
                                           PathCase{.name = "Scalar", .path = SearchPath::Scalar}),
                         torvane::test::CaseName());

} // namespace
