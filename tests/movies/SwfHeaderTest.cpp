// The header rules that decide whether a candidate is a movie, and the
// facts read from an accepted one.

#include "movies/SwfHeader.h"

#include "support/SwfWriter.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace torvane;
using namespace torvane::test;

namespace {

// Candidate bytes from the signature up to `end`, in a buffer of exactly
// that size so that any read past `end` shows under AddressSanitizer.
struct HeaderCase {
    const char *name;
    QByteArray bytes;
    int64_t source_length;  // 0: the candidate's own size
    std::optional<swf_headinf> expected;  // nullopt: rejected
};

std::vector<uint8_t> Exact(const QByteArray &bytes)
{
    return {bytes.begin(), bytes.end()};
}

SwfWriter Movie()
{
    return SwfWriter().version(10).frameRect({0, 11000, 0, 8000, -1}).frameRate(0, 24).frameCount(1);
}

swf_headinf Facts(int32_t version, int32_t length, bool compressed, int bits, int32_t x_min,
                  int32_t x_max, int32_t y_min, int32_t y_max, int32_t rate, int32_t count)
{
    swf_headinf i;
    i.version = version;
    i.file_length = length;
    i.compressed = compressed ? 1 : 0;
    i.rect_bits = bits;
    i.x_min = x_min;
    i.x_max = x_max;
    i.y_min = y_min;
    i.y_max = y_max;
    i.frame_rate = rate;
    i.frame_count = count;
    return i;
}

// A plain movie of `size` bytes whose header declares `declared`.
QByteArray PlainOfSize(int size, uint32_t declared)
{
    SwfWriter w = Movie();
    const int headerAndTags = static_cast<int>(w.bytes().size());
    return w.raw(QByteArray(size - headerAndTags, '\0')).declaredLength(declared).bytes();
}

// A body of many zero bytes compresses far more than five times.
QByteArray HighlyCompressible()
{
    return Movie().compressed().tag(kTagDefineShape, QByteArray(100000, '\0')).end().bytes();
}

class ReadHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ReadHeader, AcceptsOrRejectsAndReadsTheFacts)
{
    const HeaderCase &c = GetParam();
    const std::vector<uint8_t> bytes = Exact(c.bytes);
    const uint8_t *begin = bytes.data();
    const uint8_t *end = begin + bytes.size();
    SwfReader reader;
    swf_headinf info;
    const uint8_t *body = nullptr;
    int32_t bodyLength = -7;
    std::vector<uint8_t> inflated;
    const bool accepted = ReadSwfHeader(begin, end, c.source_length ? c.source_length : int64_t(bytes.size()),
                                        reader, info, body, bodyLength, inflated);
    ASSERT_EQ(accepted, c.expected.has_value());
    if (!accepted) {
        EXPECT_EQ(body, nullptr);
        EXPECT_TRUE(inflated.empty());
        return;
    }
    const swf_headinf &e = *c.expected;
    EXPECT_EQ(info.version, e.version);
    EXPECT_EQ(info.file_length, e.file_length);
    EXPECT_EQ(info.compressed, e.compressed);
    EXPECT_EQ(info.rect_bits, e.rect_bits);
    EXPECT_EQ(info.x_min, e.x_min);
    EXPECT_EQ(info.x_max, e.x_max);
    EXPECT_EQ(info.y_min, e.y_min);
    EXPECT_EQ(info.y_max, e.y_max);
    EXPECT_EQ(info.frame_rate, e.frame_rate);
    EXPECT_EQ(info.frame_count, e.frame_count);
    if (info.compressed) {
        EXPECT_EQ(body, inflated.data());
        EXPECT_EQ(bodyLength, static_cast<int32_t>(inflated.size()));
    } else {
        EXPECT_EQ(body, begin + 8);
    }
}

const QByteArray kPlain = Movie().end().bytes();
const int32_t kPlainLength = static_cast<int32_t>(kPlain.size());

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadHeader,
    ::testing::Values(
        HeaderCase{"PlainMovieIsAccepted", kPlain, 0,
                   Facts(10, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"VersionOneIsAccepted", Movie().version(1).end().bytes(), 0,
                   Facts(1, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"Version127IsAccepted", Movie().version(127).end().bytes(), 0,
                   Facts(127, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"VersionZeroIsRejected", Movie().version(0).end().bytes(), 0, std::nullopt},
        HeaderCase{"Version0x80IsRejected", Movie().version(0x80).end().bytes(), 0, std::nullopt},
        HeaderCase{"Version0xFFIsRejected", Movie().version(0xFF).end().bytes(), 0, std::nullopt},
        HeaderCase{"DeclaredLengthZeroIsRejected", Movie().declaredLength(0).end().bytes(), 0, std::nullopt},
        HeaderCase{"DeclaredLengthWithTopBitIsRejected",
                   Movie().declaredLength(0x80000010u).end().bytes(), 0, std::nullopt},
        HeaderCase{"LengthOfExactlyFiveTimesTheSourcePasses", PlainOfSize(100, 500), 100,
                   Facts(10, 500, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"LengthOneByteOverFiveTimesTheSourceIsRejected", PlainOfSize(100, 501), 100,
                   std::nullopt},
        HeaderCase{"HugeSourceLengthDoesNotOverflowTheBound", kPlain, INT64_MAX,
                   Facts(10, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"PlainWithAFifthOfItsLengthPresentPasses", PlainOfSize(100, 500), 1000,
                   Facts(10, 500, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"PlainWithLessThanAFifthPresentIsRejected", PlainOfSize(100, 505), 1000,
                   std::nullopt},
        HeaderCase{"CompressedMovieIsInflated", Movie().compressed().end().bytes(), 0,
                   Facts(10, kPlainLength, true, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"LowerCaseCompressedSignatureIsCompressed",
                   Movie().compressed().signature("cws").end().bytes(), 0,
                   Facts(10, kPlainLength, true, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"CompressedMovieShrinkingMoreThanFiveTimesIsAccepted", HighlyCompressible(), 1000000,
                   Facts(10, 100029, true, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"BytesAfterTheCompressedStreamAreIgnored",
                   Movie().compressed().end().bytes() + QByteArray("trailing bytes"), 0,
                   Facts(10, kPlainLength, true, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"CutOffCompressedStreamIsRejected", HighlyCompressible().left(60), 1000000,
                   std::nullopt},
        HeaderCase{"CompressedStreamLongerThanDeclaredIsRejected",
                   Movie().compressed().declaredLength(10).end().bytes(), 0, std::nullopt},
        HeaderCase{"CompressedBytesThatAreNoZlibStreamAreRejected",
                   QByteArray("CWS\x0A\x40\x00\x00\x00garbage-not-zlib", 24), 0, std::nullopt},
        HeaderCase{"EmptyRectangleIsRejected", Movie().frameRect({0, 0, 0, 0, 0}).end().bytes(), 0,
                   std::nullopt},
        HeaderCase{"InvertedRectangleIsRejected",
                   Movie().frameRect({500, 100, 0, 8000, -1}).end().bytes(), 0, std::nullopt},
        HeaderCase{"WideScreenWith17BitsIsReadExactly",
                   Movie().frameRect({0, 38400, 0, 20000, 17}).end().bytes(), 0,
                   Facts(10, kPlainLength + 1, false, 17, 0, 38400, 0, 20000, 24, 1)},
        HeaderCase{"NegativeXminIsReadAsNegative",
                   Movie().frameRect({-200, 11000, 0, 8000, -1}).end().bytes(), 0,
                   Facts(10, kPlainLength, false, 15, -200, 11000, 0, 8000, 24, 1)},
        HeaderCase{"ThirtyOneBitCoordinatesAreRead",
                   Movie().frameRect({-1000000000, 1000000000, -5, 5, 31}).end().bytes(), 0,
                   Facts(10, kPlainLength + 8, false, 31, -1000000000, 1000000000, -5, 5, 24, 1)},
        HeaderCase{"FrameRateKeepsTheWholePart", Movie().frameRate(0x00, 0x18).end().bytes(), 0,
                   Facts(10, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{"FrameRateDropsTheFraction", Movie().frameRate(0x80, 0x0C).end().bytes(), 0,
                   Facts(10, kPlainLength, false, 15, 0, 11000, 0, 8000, 12, 1)},
        HeaderCase{"FrameCountIsUnsigned", Movie().frameCount(0xFFFF).end().bytes(), 0,
                   Facts(10, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 65535)},
        HeaderCase{"SignatureThreeBytesBeforeTheEndIsRejected", QByteArray("FWS"), 100, std::nullopt},
        HeaderCase{"SevenBytesAreTooFewForTheFileHeader", kPlain.left(7), 100, std::nullopt},
        HeaderCase{"PlainMovieHeaderCutOffIsRejected", kPlain.left(12), 100, std::nullopt},
        HeaderCase{"CompressedMovieHeaderBeyondTheInflatedBytesIsRejected",
                   QByteArray("CWS\x0A\x40\x00\x00\x00", 8) + ZlibCompress(QByteArray("\x78\x00\x05", 3)),
                   0, std::nullopt}),
    torvane::test::CaseName());

TEST(ReadHeaderCompressed, InflatedBodyEqualsTheWrittenBody)
{
    const SwfWriter w = Movie().compressed().setBackgroundColor({1, 2, 3}).showFrame().end();
    const std::vector<uint8_t> bytes = Exact(w.bytes());
    SwfReader reader;
    swf_headinf info;
    const uint8_t *body = nullptr;
    int32_t bodyLength = 0;
    std::vector<uint8_t> inflated;
    ASSERT_TRUE(ReadSwfHeader(bytes.data(), bytes.data() + bytes.size(), int64_t(bytes.size()), reader,
                              info, body, bodyLength, inflated));
    const QByteArray expected = w.body();
    ASSERT_EQ(bodyLength, expected.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(body), bodyLength), expected);
}

} // namespace
