// Movies hidden from plain sight are opened in the scan: an AIR-encrypted
// movie is listed as the movie the player loads, and what a loader packs
// in its binary data is listed nested in it, each naming its scheme and
// copied as opened. Random binary data never yields a movie; when it looks
// packed and the loader hands data to loadBytes, the loader says so.

#include "discovery/SourceScan.h"

#include "support/CaseName.h"
#include "support/PackerWriters.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace torvane;
using namespace torvane::test;

namespace {

constexpr uint16_t kTagDoAbc = 82;

// Keeps each movie's facts and the bytes its file would hold.
class RecordingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        listed.append(record);
        files.append(QByteArray(reinterpret_cast<const char *>(record.signature), qsizetype(record.extent)));
        return true;
    }
    QList<embed_headinf> listed;
    QList<QByteArray> files;
};

// A movie made of shapes and frames, as plain movies mostly are.
QByteArray PlainGame(uint8_t rate)
{
    SwfWriter w;
    w.frameRate(0, rate).setBackgroundColor({rate, 1, 2});
    for (uint16_t id = 1; id <= 20; ++id)
        w.defineFilledRectangle(id, {0, 200 * id, 0, 100 * id}, {uint8_t(id), 0, rate}).placeObject2(id, id);
    return w.showFrame().end().bytes();
}

QByteArray Game(uint8_t rate, bool compressed)
{
    SwfWriter w;
    w.frameRate(0, rate).setBackgroundColor({rate, 1, 2}).tag(kTagDefineShape, RandomBytes(900, rate));
    if (compressed)
        w.compressed();
    return w.showFrame().end().bytes();
}

// A loader whose code calls loadBytes on binary data `id`.
QByteArray Loader(const QList<QByteArray> &payloads, bool compressed = false, bool callsLoadBytes = true)
{
    SwfWriter w;
    w.frameRate(0, 99);
    if (compressed)
        w.compressed();
    if (callsLoadBytes)
        w.tag(kTagDoAbc, QByteArray("\x01\0\0\0main\0\x10\0\x2e\0loadBytes\x07Loader", 30));
    uint16_t id = 1;
    for (const QByteArray &payload : payloads)
        w.defineBinaryData(id++, payload);
    return w.showFrame().end().bytes();
}

const uint8_t *Bytes(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

RecordingSink Scan(const QByteArray &source)
{
    RecordingSink sink;
    ScanMoviesInBytes(Bytes(source), Bytes(source) + source.size(), source.size(), sink);
    return sink;
}

struct PackedCase {
    const char *name;
    std::function<QByteArray(const QByteArray &)> pack;
    PackingScheme scheme;
    bool compressedGame = true;
};

class LoaderPayloads : public ::testing::TestWithParam<PackedCase> {};

TEST_P(LoaderPayloads, AreListedNestedInTheLoaderAsOpened)
{
    for (const bool compressedLoader : {false, true}) {
        const QByteArray game = GetParam().compressedGame ? Game(7, true) : PlainGame(7);
        const QByteArray packed = GetParam().pack(game);
        const RecordingSink sink = Scan(Loader({packed}, compressedLoader));
        ASSERT_EQ(sink.listed.size(), 2) << (compressedLoader ? "zlib loader" : "plain loader");
        EXPECT_EQ(sink.listed[0].packing, PackingScheme::None);
        const embed_headinf &opened = sink.listed[1];
        EXPECT_EQ(opened.packing, GetParam().scheme);
        EXPECT_EQ(opened.inside, QList<qsizetype>{0});
        EXPECT_EQ(opened.packed_length, packed.size());
        EXPECT_EQ(sink.files[1], game);
        // The offset counts in the loader's uncompressed file (a plain
        // loader's bytes, but for the signature) and points at the packed bytes.
        EXPECT_EQ(Loader({packed}).mid(opened.source_offset, packed.size()), packed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, LoaderPayloads,
    ::testing::Values(
        PackedCase{"HarmanBlobWithItsEmbeddedKey", [](const QByteArray &m) { return HarmanBlob(m); },
                   PackingScheme::HarmanBlob},
        PackedCase{"MochiCrypt16", [](const QByteArray &m) { return MochiCryptPayload(m, 16); },
                   PackingScheme::MochiCrypt},
        PackedCase{"MochiCrypt32", [](const QByteArray &m) { return MochiCryptPayload(m, 32); },
                   PackingScheme::MochiCrypt},
        PackedCase{"XorOneByte", [](const QByteArray &m) { return XorPayload(m, "\x42"); }, PackingScheme::Xor},
        PackedCase{"XorFourBytes", [](const QByteArray &m) { return XorPayload(m, "k3y!"); }, PackingScheme::Xor},
        PackedCase{"XorOneByteOverAPlainMovie", [](const QByteArray &m) { return XorPayload(m, "\x99"); },
                   PackingScheme::Xor, false},
        PackedCase{"XorFiveBytesOverAPlainMovie", [](const QByteArray &m) { return XorPayload(m, "5key!"); },
                   PackingScheme::Xor, false},
        PackedCase{"XorSevenBytesOverAPlainMovie", [](const QByteArray &m) { return XorPayload(m, "7-b key"); },
                   PackingScheme::Xor, false},
        PackedCase{"XorEightBytesOverAPlainMovie", [](const QByteArray &m) { return XorPayload(m, "8bytekey"); },
                   PackingScheme::Xor, false}),
    CaseName());

TEST(HarmanMovies, AreListedDecryptedWhereTheEncryptedBytesLie)
{
    const QByteArray game = Game(5, true);
    const QByteArray encrypted = HarmanEncryptedMovie(game);
    const QByteArray source = RandomBytes(300, 3) + encrypted + RandomBytes(200, 4);
    const RecordingSink sink = Scan(source);
    ASSERT_EQ(sink.listed.size(), 1);
    EXPECT_EQ(sink.listed[0].packing, PackingScheme::Harman);
    EXPECT_EQ(sink.listed[0].source_offset, 300);
    EXPECT_EQ(sink.listed[0].packed_length, encrypted.size());
    EXPECT_EQ(sink.listed[0].signature_bytes, QByteArray("CWS"));
    EXPECT_EQ(sink.files[0], game);
}

TEST(HarmanMovies, HaveTheirBodySearchedAndTheirPayloadsOpened)
{
    const QByteArray inner = Game(3, false);
    const QByteArray game = SwfWriter().defineBinaryData(1, inner).defineBinaryData(2, HarmanBlob(Game(4, true)))
                                .showFrame().end().bytes();
    const RecordingSink sink = Scan(HarmanEncryptedMovie(game));
    ASSERT_EQ(sink.listed.size(), 3);
    EXPECT_EQ(sink.files[0], game);
    EXPECT_EQ(sink.files[1], inner);
    EXPECT_EQ(sink.listed[1].inside, QList<qsizetype>{0});
    EXPECT_EQ(sink.listed[2].packing, PackingScheme::HarmanBlob);
    EXPECT_EQ(sink.files[2], Game(4, true));
}

TEST(HarmanMovies, APlainMovieInLowerCaseStaysListedAsItLies)
{
    QByteArray movie = Game(6, false);
    movie[0] = 'f';
    const RecordingSink sink = Scan(movie);
    ASSERT_EQ(sink.listed.size(), 1);
    EXPECT_EQ(sink.listed[0].packing, PackingScheme::None);
    EXPECT_EQ(sink.files[0], movie);
}

class RandomPayloads : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomPayloads, YieldNoMovieAndAreNamedWhenTheLoaderCallsLoadBytes)
{
    const QByteArray random = RandomBytes(64 * 1024, GetParam());
    for (const bool callsLoadBytes : {true, false}) {
        const RecordingSink sink = Scan(Loader({RandomBytes(100, GetParam()), random}, false, callsLoadBytes));
        ASSERT_EQ(sink.listed.size(), 1);
        EXPECT_EQ(sink.listed[0].packed_unknown, callsLoadBytes ? QList<int>{2} : QList<int>());
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPayloads, ::testing::Range(uint32_t{1}, uint32_t{25}));

TEST(RandomPayloads, OfLowEntropyAreNotNamed)
{
    const RecordingSink sink = Scan(Loader({QByteArray(64 * 1024, 'a')}));
    ASSERT_EQ(sink.listed.size(), 1);
    EXPECT_TRUE(sink.listed[0].packed_unknown.isEmpty());
}

struct ScaleformCase {
    const char *name;
    QByteArray signature;
    bool compressed;
};

class ScaleformFiles : public ::testing::TestWithParam<ScaleformCase> {};

TEST_P(ScaleformFiles, AreListedWithTheirOwnSignatureAsTheyLie)
{
    SwfWriter w;
    if (GetParam().compressed)
        w.compressed();
    const QByteArray file = w.signature(GetParam().signature).frameRate(0, 30).showFrame().end().bytes();
    const RecordingSink sink = Scan(file);
    ASSERT_EQ(sink.listed.size(), 1);
    EXPECT_EQ(sink.listed[0].signature_bytes, GetParam().signature);
    EXPECT_EQ(sink.listed[0].info.frame_rate, 30);
    EXPECT_EQ(sink.files[0], file);
    // Only at the start: inside other bytes the signature means nothing.
    EXPECT_TRUE(Scan(RandomBytes(10, 1) + file).listed.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScaleformFiles,
                         ::testing::Values(ScaleformCase{"Gfx", "GFX", false}, ScaleformCase{"Cfx", "CFX", true}),
                         CaseName());

} // namespace

namespace {

struct LyingCase {
    const char *name;
    int64_t statedChange;  // added to the true uncompressed length
    bool endMarker;
    bool statesNoBody = false;  // the length of the header alone instead
};

class LyingLzmaLengths : public ::testing::TestWithParam<LyingCase> {};

// A movie the player plays although its header states another length.
TEST_P(LyingLzmaLengths, AreListedWithAWarningAndCopiedAsTheyLie)
{
    const QByteArray honest = SwfWriter().lzma(GetParam().endMarker).frameRate(0, 15).tag(kTagDefineShape,
                                  RandomBytes(6000, 9)).showFrame().end().bytes();
    const int64_t trueLength = SwfWriter().frameRate(0, 15).tag(kTagDefineShape, RandomBytes(6000, 9))
                                   .showFrame().end().bytes().size();
    const auto stated = static_cast<uint32_t>(GetParam().statesNoBody ? 8 : trueLength + GetParam().statedChange);
    const QByteArray lying = SwfWriter().lzma(GetParam().endMarker).declaredLength(stated).frameRate(0, 15)
                                 .tag(kTagDefineShape, RandomBytes(6000, 9)).showFrame().end().bytes();
    ASSERT_EQ(lying.mid(8), honest.mid(8));
    const RecordingSink sink = Scan(RandomBytes(50, 2) + lying + RandomBytes(50, 3));
    ASSERT_EQ(sink.listed.size(), 1);
    EXPECT_EQ(sink.files[0], lying);
    EXPECT_EQ(sink.listed[0].info.file_length, trueLength);
    ASSERT_EQ(sink.listed[0].warnings.size(), 1);
    EXPECT_TRUE(sink.listed[0].warnings[0].contains(QString::number(stated)));
    EXPECT_TRUE(Scan(honest).listed[0].warnings.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lengths, LyingLzmaLengths,
                         ::testing::Values(LyingCase{"StatedShorter", -1000, false},
                                           LyingCase{"StatedLonger", 5000, false},
                                           LyingCase{"StatedShorterWithEndMarker", -3000, true},
                                           LyingCase{"StatedNoBodyAtAll", 0, false, true}),
                         CaseName());

} // namespace
