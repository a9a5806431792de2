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
        SearchCase{"UpperCase", At(5, "FWS", 10), "FWS", 5},
        SearchCase{"LowerCase", At(5, "fws", 10), "FWS", 5},
        SearchCase{"MixedCase", At(1, "cWs", 10), "CWS", 1},
        SearchCase{"OtherPatternIsNotMatched", At(1, "CWS", 10), "FWS", -1},
        SearchCase{"NeighbouringLettersAreNot", At(1, "GWS", 10) + At(0, "FVS", 4) + At(0, "FWR", 4),
                   "FWS", -1},
        SearchCase{"FirstOfSeveral", At(3, "FWSFWS", 100), "FWS", 3},
        SearchCase{"FoundInTheSimdSweep", At(40, "FWS", 200), "FWS", 40},
        SearchCase{"FoundAcrossTheSweepsBlockEdge", At(31, "FWS", 200), "FWS", 31},
        SearchCase{"FoundInTheTail", At(195, "FWS", 198), "FWS", 195},
        SearchCase{"EndingExactlyAtTheEnd", At(97, "CWS", 100), "CWS", 97},
        SearchCase{"TwoLettersAtTheEndAreNoMatch", At(98, "FW", 100), "FWS", -1},
        SearchCase{"EmptyBytes", QByteArray(), "FWS", -1}),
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
