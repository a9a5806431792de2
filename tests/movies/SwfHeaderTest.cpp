// The header rules that decide whether a candidate is a movie, and the
// facts read from an accepted one.

#include "movies/SwfHeader.h"

#include "support/SwfWriter.h"

#include "support/CaseName.h"

#include <QtEndian>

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
    int64_t source_length = 0;  // 0: the candidate's own size
    HeaderVerdict verdict = HeaderVerdict::Accepted;
    std::optional<swf_headinf> expected = std::nullopt;  // the facts of an accepted one
    int64_t allowance = INT64_MAX;  // bytes the decoder may produce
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
    i.compression = compressed ? MovieCompression::Zlib : MovieCompression::None;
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

// An LZMA movie whose data ends in the middle of the body it declares.
QByteArray LzmaDeclaringMoreThanItHolds()
{
    const QByteArray movie = Movie().lzma().end().bytes();
    QByteArray longer = movie;
    longer[4] = char(movie[4] + 40);
    return longer;
}

// An LZMA movie whose stream goes on long past the body it declares: a
// real movie, then 100,000 zero bytes in the same data.
QByteArray LzmaBomb()
{
    const SwfWriter real = Movie().end();
    const QByteArray declared = real.bytes().mid(4, 4);
    QByteArray bomb = Movie().lzma().end().raw(QByteArray(100000, '\0')).bytes();
    bomb.replace(4, 4, declared);
    return bomb;
}

QByteArray WithByte(QByteArray bytes, qsizetype at, char value)
{
    bytes[at] = value;
    return bytes;
}

class ReadHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ReadHeader, NamesTheRuleThatDecidedAndReadsTheFacts)
{
    const HeaderCase &c = GetParam();
    const std::vector<uint8_t> bytes = Exact(c.bytes);
    const uint8_t *begin = bytes.data();
    const uint8_t *end = begin + bytes.size();
    SwfReader reader;
    swf_headinf info;
    const uint8_t *body = nullptr;
    int32_t bodyLength = -7;
    BodyDecoding decoded;
    decoded.allowance = c.allowance;
    const int64_t sourceLength = c.source_length ? c.source_length : int64_t(bytes.size());
    const HeaderVerdict verdict = JudgeSwfHeader(begin, end, sourceLength, reader, info, body, bodyLength, decoded);
    EXPECT_EQ(verdict, c.verdict);
    SwfReader again;
    BodyDecoding decodedAgain;
    decodedAgain.allowance = c.allowance;
    EXPECT_EQ(ReadSwfHeader(begin, end, sourceLength, again, info, body, bodyLength, decodedAgain),
              c.verdict == HeaderVerdict::Accepted);
    if (verdict != HeaderVerdict::Accepted) {
        EXPECT_EQ(body, nullptr);
        EXPECT_TRUE(decoded.bytes.empty());
        return;
    }
    ASSERT_TRUE(c.expected.has_value());
    const swf_headinf &e = *c.expected;
    EXPECT_EQ(info.version, e.version);
    EXPECT_EQ(info.file_length, e.file_length);
    EXPECT_EQ(info.compressed(), e.compressed());
    EXPECT_EQ(info.rect_bits, e.rect_bits);
    EXPECT_EQ(info.x_min, e.x_min);
    EXPECT_EQ(info.x_max, e.x_max);
    EXPECT_EQ(info.y_min, e.y_min);
    EXPECT_EQ(info.y_max, e.y_max);
    EXPECT_EQ(info.frame_rate, e.frame_rate);
    EXPECT_EQ(info.frame_count, e.frame_count);
    if (info.compressed()) {
        EXPECT_EQ(body, decodedAgain.bytes.data());
        EXPECT_EQ(bodyLength, static_cast<int32_t>(decodedAgain.bytes.size()));
        EXPECT_LE(bodyLength, info.file_length - 8);
    } else {
        EXPECT_EQ(body, begin + 8);
        EXPECT_EQ(decoded.extent, info.file_length);
    }
}

const QByteArray kPlain = Movie().end().bytes();
const int32_t kPlainLength = static_cast<int32_t>(kPlain.size());
const swf_headinf kPlainFacts = Facts(10, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 1);
const swf_headinf kCompressedFacts = Facts(10, kPlainLength, true, 15, 0, 11000, 0, 8000, 24, 1);
const QByteArray kLzma = Movie().lzma().end().bytes();

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadHeader,
    ::testing::Values(
        HeaderCase{.name = "PlainMovieIsAccepted", .bytes = kPlain, .expected = kPlainFacts},
        HeaderCase{.name = "VersionOneIsAccepted", .bytes = Movie().version(1).end().bytes(),
                   .expected = Facts(1, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{.name = "Version127IsAccepted", .bytes = Movie().version(127).end().bytes(),
                   .expected = Facts(127, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{.name = "VersionZeroIsRejected", .bytes = Movie().version(0).end().bytes(),
                   .verdict = HeaderVerdict::BadVersion},
        HeaderCase{.name = "Version0x80IsRejected", .bytes = Movie().version(0x80).end().bytes(),
                   .verdict = HeaderVerdict::BadVersion},
        HeaderCase{.name = "Version0xFFIsRejected", .bytes = Movie().version(0xFF).end().bytes(),
                   .verdict = HeaderVerdict::BadVersion},
        HeaderCase{.name = "DeclaredLengthZeroIsRejected", .bytes = Movie().declaredLength(0).end().bytes(),
                   .verdict = HeaderVerdict::BadLength},
        HeaderCase{.name = "DeclaredLengthWithTopBitIsRejected",
                   .bytes = Movie().declaredLength(0x80000010u).end().bytes(), .verdict = HeaderVerdict::BadLength},
        HeaderCase{.name = "LengthOfExactlyFiveTimesTheSourcePasses", .bytes = PlainOfSize(100, 500),
                   .source_length = 100, .expected = Facts(10, 500, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{.name = "LengthOneByteOverFiveTimesTheSourceIsRejected", .bytes = PlainOfSize(100, 501),
                   .source_length = 100, .verdict = HeaderVerdict::LongerThanFiveSources},
        HeaderCase{.name = "HugeSourceLengthDoesNotOverflowTheBound", .bytes = kPlain, .source_length = INT64_MAX,
                   .expected = kPlainFacts},
        HeaderCase{.name = "PlainWithAFifthOfItsLengthPresentPasses", .bytes = PlainOfSize(100, 500),
                   .source_length = 1000, .expected = Facts(10, 500, false, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{.name = "PlainWithLessThanAFifthPresentIsRejected", .bytes = PlainOfSize(100, 505),
                   .source_length = 1000, .verdict = HeaderVerdict::TooLittlePresent},
        HeaderCase{.name = "CompressedMovieIsInflated", .bytes = Movie().compressed().end().bytes(),
                   .expected = kCompressedFacts},
        HeaderCase{.name = "LowerCaseCompressedSignatureIsCompressed",
                   .bytes = Movie().compressed().signature("cws").end().bytes(), .expected = kCompressedFacts},
        HeaderCase{.name = "CompressedMovieShrinkingMoreThanFiveTimesIsAccepted", .bytes = HighlyCompressible(),
                   .source_length = 1000000, .expected = Facts(10, 100029, true, 15, 0, 11000, 0, 8000, 24, 1)},
        // Nothing but the movie: its declared length is far more than five
        // times the bytes there, as with large flat bitmaps or padding.
        HeaderCase{.name = "LoneCompressedMovieShrinkingMoreThanFiveTimesIsAccepted", .bytes = HighlyCompressible(),
                   .expected = Facts(10, 100029, true, 15, 0, 11000, 0, 8000, 24, 1)},
        HeaderCase{.name = "CompressedStreamEndingFarShortOfItsDeclaredLengthIsRejected",
                   .bytes = Movie().compressed().declaredLength(5000).end().bytes(),
                   .verdict = HeaderVerdict::TooLittlePresent},
        HeaderCase{.name = "BytesAfterTheCompressedStreamAreIgnored",
                   .bytes = Movie().compressed().end().bytes() + QByteArray("trailing bytes"),
                   .expected = kCompressedFacts},
        HeaderCase{.name = "CutOffCompressedStreamIsRejected", .bytes = HighlyCompressible().left(60),
                   .source_length = 1000000, .verdict = HeaderVerdict::StreamDamaged},
        HeaderCase{.name = "CompressedStreamLongerThanDeclaredIsRejected",
                   .bytes = Movie().compressed().declaredLength(10).end().bytes(),
                   .verdict = HeaderVerdict::StreamLongerThanDeclared},
        HeaderCase{.name = "CompressedBytesThatAreNoZlibStreamAreRejected",
                   .bytes = QByteArray("CWS\x0A\x40\x00\x00\x00garbage-not-zlib", 24),
                   .verdict = HeaderVerdict::StreamDamaged},
        HeaderCase{.name = "InflatingPastTheAllowanceIsOverBudget", .bytes = HighlyCompressible(),
                   .source_length = 1000000, .verdict = HeaderVerdict::OverBudget, .allowance = 70000},
        HeaderCase{.name = "EmptyRectangleIsRejected", .bytes = Movie().frameRect({0, 0, 0, 0, 0}).end().bytes(),
                   .verdict = HeaderVerdict::EmptyRectangle},
        HeaderCase{.name = "InvertedRectangleIsRejected",
                   .bytes = Movie().frameRect({500, 100, 0, 8000, -1}).end().bytes(),
                   .verdict = HeaderVerdict::EmptyRectangle},
        HeaderCase{.name = "WideScreenWith17BitsIsReadExactly",
                   .bytes = Movie().frameRect({0, 38400, 0, 20000, 17}).end().bytes(),
                   .expected = Facts(10, kPlainLength + 1, false, 17, 0, 38400, 0, 20000, 24, 1)},
        HeaderCase{.name = "NegativeXminIsReadAsNegative",
                   .bytes = Movie().frameRect({-200, 11000, 0, 8000, -1}).end().bytes(),
                   .expected = Facts(10, kPlainLength, false, 15, -200, 11000, 0, 8000, 24, 1)},
        HeaderCase{.name = "ThirtyOneBitCoordinatesAreRead",
                   .bytes = Movie().frameRect({-1000000000, 1000000000, -5, 5, 31}).end().bytes(),
                   .expected = Facts(10, kPlainLength + 8, false, 31, -1000000000, 1000000000, -5, 5, 24, 1)},
        HeaderCase{.name = "FrameRateKeepsTheWholePart", .bytes = Movie().frameRate(0x00, 0x18).end().bytes(),
                   .expected = kPlainFacts},
        HeaderCase{.name = "FrameRateDropsTheFraction", .bytes = Movie().frameRate(0x80, 0x0C).end().bytes(),
                   .expected = Facts(10, kPlainLength, false, 15, 0, 11000, 0, 8000, 12, 1)},
        HeaderCase{.name = "FrameCountIsUnsigned", .bytes = Movie().frameCount(0xFFFF).end().bytes(),
                   .expected = Facts(10, kPlainLength, false, 15, 0, 11000, 0, 8000, 24, 65535)},
        HeaderCase{.name = "SignatureThreeBytesBeforeTheEndIsRejected", .bytes = QByteArray("FWS"),
                   .source_length = 100, .verdict = HeaderVerdict::TooShort},
        HeaderCase{.name = "SevenBytesAreTooFewForTheFileHeader", .bytes = kPlain.left(7), .source_length = 100,
                   .verdict = HeaderVerdict::TooShort},
        HeaderCase{.name = "PlainMovieHeaderCutOffIsRejected", .bytes = kPlain.left(12), .source_length = 100,
                   .verdict = HeaderVerdict::MovieHeaderCutOff},
        HeaderCase{.name = "CompressedMovieHeaderBeyondTheInflatedBytesIsRejected",
                   .bytes = QByteArray("CWS\x0A\x40\x00\x00\x00", 8) + ZlibCompress(QByteArray("\x78\x00\x05", 3)),
                   .verdict = HeaderVerdict::MovieHeaderCutOff},
        HeaderCase{.name = "LzmaMovieIsDecoded", .bytes = kLzma, .expected = kCompressedFacts},
        HeaderCase{.name = "LzmaMovieWithAnEndMarkerIsDecoded", .bytes = Movie().lzma(true).end().bytes(),
                   .expected = kCompressedFacts},
        HeaderCase{.name = "LowerCaseLzmaSignatureIsCompressed",
                   .bytes = Movie().lzma().signature("zWs").end().bytes(), .expected = kCompressedFacts},
        HeaderCase{.name = "BytesAfterTheLzmaDataAreIgnored", .bytes = kLzma + QByteArray("trailing"),
                   .expected = kCompressedFacts},
        HeaderCase{.name = "LzmaStreamGoingOnPastTheDeclaredLengthIsRejected", .bytes = LzmaBomb(),
                   .verdict = HeaderVerdict::StreamLongerThanDeclared},
        HeaderCase{.name = "LzmaDeclaringBelowTheFileHeaderIsRejected",
                   .bytes = Movie().lzma().declaredLength(7).end().bytes(), .verdict = HeaderVerdict::BadLength},
        HeaderCase{.name = "LzmaHeaderOf16BytesIsTooShort", .bytes = kLzma.left(16),
                   .source_length = 1000, .verdict = HeaderVerdict::TooShort},
        HeaderCase{.name = "LzmaDataCutOffIsRejected", .bytes = kLzma.chopped(1),
                   .verdict = HeaderVerdict::TooLittlePresent},
        HeaderCase{.name = "LzmaDataLengthPastTheEndIsRejected",
                   .bytes = Movie().lzma().lzmaDataLength(0xFFFFFFFFu).end().bytes(),
                   .verdict = HeaderVerdict::TooLittlePresent},
        HeaderCase{.name = "LzmaDictionaryAbove256MiBIsRefused",
                   .bytes = Movie().lzma().lzmaDictionary((1u << 28) + 1).end().bytes(),
                   .verdict = HeaderVerdict::BadLzmaProperties},
        HeaderCase{.name = "LzmaDictionaryOf256MiBIsAccepted",
                   .bytes = Movie().lzma().lzmaDictionary(1u << 28).end().bytes(), .expected = kCompressedFacts},
        HeaderCase{.name = "LzmaPropertiesByteOutOfRangeIsRefused", .bytes = WithByte(kLzma, 12, char(225)),
                   .verdict = HeaderVerdict::BadLzmaProperties},
        HeaderCase{.name = "LzmaDataEndingBeforeTheDeclaredLengthIsRejected",
                   .bytes = LzmaDeclaringMoreThanItHolds(), .verdict = HeaderVerdict::StreamDamaged},
        HeaderCase{.name = "LzmaDecodingPastTheAllowanceIsOverBudget",
                   .bytes = Movie().lzma().tag(kTagDefineShape, QByteArray(100000, '\0')).end().bytes(),
                   .source_length = 1000000, .verdict = HeaderVerdict::OverBudget, .allowance = 70000}),
    torvane::test::CaseName());

struct ExtentCase {
    const char *name;
    QByteArray movie;
    int64_t extent;  // bytes of the movie as it lies
};

class MovieExtent : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(MovieExtent, IsTheMovieAsItLiesWhateverFollows)
{
    const ExtentCase &c = GetParam();
    const std::vector<uint8_t> bytes = Exact(c.movie + QByteArray(3000, '\x5A'));
    SwfReader reader;
    swf_headinf info;
    const uint8_t *body = nullptr;
    int32_t bodyLength = 0;
    BodyDecoding decoded;
    ASSERT_EQ(JudgeSwfHeader(bytes.data(), bytes.data() + bytes.size(), int64_t{1} << 24, reader, info, body,
                             bodyLength, decoded),
              HeaderVerdict::Accepted);
    EXPECT_EQ(decoded.extent, c.extent);
    EXPECT_EQ(decoded.extent, c.movie.size());
}

const QByteArray kZlibMovie = Movie().compressed().setBackgroundColor({1, 2, 3}).showFrame().end().bytes();
const QByteArray kLzmaMovie = Movie().lzma().setBackgroundColor({1, 2, 3}).showFrame().end().bytes();

INSTANTIATE_TEST_SUITE_P(
    Kinds, MovieExtent,
    ::testing::Values(ExtentCase{.name = "PlainIsItsDeclaredLength", .movie = kPlain, .extent = kPlainLength},
                      ExtentCase{.name = "ZlibIsTheHeaderAndTheStreamToItsEnd", .movie = kZlibMovie,
                                 .extent = 8 + ZlibCompress(Movie().setBackgroundColor({1, 2, 3}).showFrame().end().body()).size()},
                      ExtentCase{.name = "LzmaIsSeventeenAndItsStatedLength", .movie = kLzmaMovie,
                                 .extent = 17 + qFromLittleEndian<uint32_t>(kLzmaMovie.constData() + 8)}),
    CaseName());

TEST(ReadHeaderCompressed, DecodedBodyEqualsTheWrittenBody)
{
    for (const bool lzma : {false, true}) {
        SwfWriter w = Movie().setBackgroundColor({1, 2, 3}).showFrame().end();
        lzma ? w.lzma() : w.compressed();
        const std::vector<uint8_t> bytes = Exact(w.bytes());
        SwfReader reader;
        swf_headinf info;
        const uint8_t *body = nullptr;
        int32_t bodyLength = 0;
        BodyDecoding decoded;
        ASSERT_TRUE(ReadSwfHeader(bytes.data(), bytes.data() + bytes.size(), int64_t(bytes.size()), reader,
                                  info, body, bodyLength, decoded));
        const QByteArray expected = w.body();
        ASSERT_EQ(bodyLength, expected.size());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(body), bodyLength), expected) << lzma;
    }
}

TEST(ReadHeaderCompressed, LargeLzmaBodyDecodesPastTheFirstPiece)
{
    // Past the 64 KiB decoded with a small dictionary: the second decoding
    // with the movie's own dictionary must give the same bytes.
    QByteArray payload(300000, '\0');
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 31) % 251 ^ (i >> 12));
    const SwfWriter w = Movie().lzma().tag(kTagDefineShape, payload).tag(kTagDefineShape, payload).end();
    const std::vector<uint8_t> bytes = Exact(w.bytes());
    SwfReader reader;
    swf_headinf info;
    const uint8_t *body = nullptr;
    int32_t bodyLength = 0;
    BodyDecoding decoded;
    ASSERT_EQ(JudgeSwfHeader(bytes.data(), bytes.data() + bytes.size(), int64_t{1} << 24, reader, info, body,
                             bodyLength, decoded),
              HeaderVerdict::Accepted);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(body), bodyLength), w.body());
    EXPECT_EQ(decoded.extent, int64_t(bytes.size()));
}

} // namespace
