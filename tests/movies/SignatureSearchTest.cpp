// Signatures are found in either letter case, at any position the SIMD
// sweep or the byte-by-byte tail covers, and never reaching past the end.

#include "discovery/ExeScanner.h"
#include "movies/SignatureSearch.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <vector>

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

} // namespace
