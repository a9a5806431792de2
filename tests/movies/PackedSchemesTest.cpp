// The openers of packed movies, each against our writer of its scheme:
// what they open is the movie packed, byte for byte, and what is not
// that scheme (random bytes, a wrong key, a damaged field) opens as
// nothing.

#include "movies/HarmanBlob.h"
#include "movies/HarmanMovie.h"
#include "movies/MochiCrypt.h"
#include "movies/XorKey.h"

#include "support/CaseName.h"
#include "support/PackerWriters.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace torvane;
using namespace torvane::test;

namespace {

constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

const uint8_t *Bytes(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

QByteArray AsBytes(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// A movie whose body does not repeat, padded by `padding` bytes of data.
QByteArray Movie(int kind, qsizetype padding = 200)
{
    SwfWriter w;
    if (kind == 1)
        w.compressed();
    if (kind == 2)
        w.lzma();
    return w.setBackgroundColor({1, 2, 3}).tag(kTagDefineShape, RandomBytes(padding, 7)).showFrame().end().bytes();
}

struct MovieKindCase {
    const char *name;
    int kind;  // 0 plain, 1 zlib, 2 LZMA
    qsizetype padding;
};

class HarmanMovies : public ::testing::TestWithParam<MovieKindCase> {};

TEST_P(HarmanMovies, OpenAsTheMovieThePlayerLoads)
{
    const QByteArray movie = Movie(GetParam().kind, GetParam().padding);
    const QByteArray packed = HarmanEncryptedMovie(movie);
    ASSERT_EQ(packed[0], QChar(movie[0]).toLower().toLatin1());
    EXPECT_EQ(HarmanMovieExtent(Bytes(packed), packed.size()), packed.size());
    std::vector<uint8_t> opened;
    ASSERT_TRUE(OpenHarmanMovie(Bytes(packed), packed.size(), kNoLimit, opened));
    EXPECT_EQ(AsBytes(opened), movie);
}

TEST_P(HarmanMovies, CutShortOrOverCapacityOpenAsNothing)
{
    const QByteArray packed = HarmanEncryptedMovie(Movie(GetParam().kind, GetParam().padding));
    std::vector<uint8_t> opened;
    EXPECT_FALSE(OpenHarmanMovie(Bytes(packed), packed.size() - 1, kNoLimit, opened));
    EXPECT_FALSE(OpenHarmanMovie(Bytes(packed), packed.size(), 16, opened));
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HarmanMovies,
                         ::testing::Values(MovieKindCase{"Plain", 0, 200}, MovieKindCase{"Zlib", 1, 200},
                                           MovieKindCase{"Lzma", 2, 200},
                                           MovieKindCase{"PlainFillingWholeBlocks", 0, 3 * 32},
                                           MovieKindCase{"LargeZlib", 1, 300000}),
                         CaseName());

TEST(HarmanMovieLayout, APlainMovieInLowerCaseIsNoEncryptedOne)
{
    QByteArray movie = Movie(0);
    movie[0] = 'f';
    EXPECT_FALSE(HarmanMovieExtent(Bytes(movie), movie.size()).has_value());
    std::vector<uint8_t> opened;
    EXPECT_FALSE(OpenHarmanMovie(Bytes(movie), movie.size(), kNoLimit, opened));
}

struct BlobCase {
    const char *name;
    QByteArray customKey;                   // empty: the embedded key
    std::function<QList<QByteArray>()> keys;  // the strings tried
    bool opens;
};

class HarmanBlobs : public ::testing::TestWithParam<BlobCase> {};

TEST_P(HarmanBlobs, OpenWithTheKeyThatFits)
{
    const QByteArray movie = Movie(1);
    const QByteArray blob = HarmanBlob(movie, GetParam().customKey);
    EXPECT_TRUE(LooksLikeHarmanBlob(Bytes(blob), blob.size()));
    std::vector<uint8_t> opened;
    EXPECT_EQ(OpenHarmanBlob(Bytes(blob), blob.size(), GetParam().keys(), kNoLimit, opened), GetParam().opens);
    EXPECT_EQ(AsBytes(opened), GetParam().opens ? movie : QByteArray());
}

QList<QByteArray> ManyKeysThen(qsizetype before, const QByteArray &key)
{
    QList<QByteArray> keys;
    for (qsizetype i = 0; i < before; ++i)
        keys.append("string" + QByteArray::number(i));
    keys.append(key);
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HarmanBlobs,
    ::testing::Values(
        BlobCase{"EmbeddedKey", {}, [] { return QList<QByteArray>(); }, true},
        BlobCase{"CustomKeyAmongTheCodesStrings", "s3cr3t!", [] { return ManyKeysThen(40, "s3cr3t!"); }, true},
        BlobCase{"CustomKeyOfSixteenCharacters", "0123456789abcdef",
                 [] { return QList<QByteArray>{"0123456789abcdef"}; }, true},
        BlobCase{"CustomKeyNotInTheCode", "s3cr3t!", [] { return ManyKeysThen(10, "other"); }, false},
        BlobCase{"CustomKeyPastTheLastCandidateTried", "s3cr3t!",
                 [] { return ManyKeysThen(kMostBlobKeys, "s3cr3t!"); }, false},
        BlobCase{"CustomKeyAsTheLastCandidateTried", "s3cr3t!",
                 [] { return ManyKeysThen(kMostBlobKeys - 1, "s3cr3t!"); }, true}),
    CaseName());

TEST(HarmanBlobLayout, ADamagedLengthFieldIsNoBlob)
{
    QByteArray blob = HarmanBlob(Movie(0));
    blob[5] = char(blob[5] ^ 0x40);
    EXPECT_FALSE(LooksLikeHarmanBlob(Bytes(blob), blob.size()));
    EXPECT_FALSE(LooksLikeHarmanBlob(Bytes(blob), 31));
}

struct MochiCase {
    const char *name;
    int keyLength;
    qsizetype padding;
};

class MochiCryptPayloads : public ::testing::TestWithParam<MochiCase> {};

TEST_P(MochiCryptPayloads, OpenWithTheirWidthOfKey)
{
    const QByteArray movie = Movie(0, GetParam().padding);
    const QByteArray payload = MochiCryptPayload(movie, GetParam().keyLength);
    std::vector<uint8_t> opened;
    int64_t produced = 0;
    ASSERT_TRUE(OpenMochiCrypt(Bytes(payload), payload.size(), GetParam().keyLength, kNoLimit, opened, produced));
    EXPECT_EQ(AsBytes(opened), movie);
    EXPECT_FALSE(OpenMochiCrypt(Bytes(payload), payload.size(), GetParam().keyLength, movie.size() - 1, opened,
                                produced));
}

INSTANTIATE_TEST_SUITE_P(Widths, MochiCryptPayloads,
                         ::testing::Values(MochiCase{"Key16", 16, 500}, MochiCase{"Key32", 32, 500},
                                           MochiCase{"Key16PastTheCoveredStart", 16, 200000},
                                           MochiCase{"Key32PastTheCoveredStart", 32, 200000}),
                         CaseName());

struct XorCase {
    const char *name;
    int kind;
    QByteArray key;
};

class XorPayloads : public ::testing::TestWithParam<XorCase> {};

TEST_P(XorPayloads, YieldTheirKeyAmongTheCandidates)
{
    const QByteArray movie = Movie(GetParam().kind, 3000);
    const QByteArray payload = XorPayload(movie, GetParam().key);
    const std::vector<XorKey> keys = XorKeyCandidates(Bytes(payload), payload.size());
    bool found = false;
    for (const XorKey &key : keys) {
        std::vector<uint8_t> opened;
        XorWithKey(Bytes(payload), payload.size(), key, opened);
        found = found || AsBytes(opened) == movie;
    }
    EXPECT_TRUE(found) << keys.size() << " candidates";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, XorPayloads,
    ::testing::Values(XorCase{"PlainOneByte", 0, "\x5a"}, XorCase{"PlainTwoBytes", 0, "\x12\xf0"},
                      XorCase{"PlainThreeBytes", 0, "abc"}, XorCase{"PlainFourBytes", 0, "\x01\x02\x03\x04"},
                      XorCase{"PlainFiveBytes", 0, "kq7zP"}, XorCase{"PlainSixBytes", 0, "secret"},
                      XorCase{"PlainSevenBytes", 0, "1234567"}, XorCase{"PlainEightBytes", 0, "\x90\x81key\xffZ!"},
                      XorCase{"ZlibOneByte", 1, "\xa5"}, XorCase{"ZlibFourBytes", 1, "k3y!"},
                      XorCase{"LzmaTwoBytes", 2, "\x33\x44"}, XorCase{"LzmaFiveBytes", 2, "five!"}),
    CaseName());

} // namespace
