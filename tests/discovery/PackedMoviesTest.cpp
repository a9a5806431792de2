// Movies hidden from plain sight are opened in the scan: an AIR-encrypted
// movie is listed as the movie the player loads, and what a loader packs
// in its binary data is listed nested in it, each naming its scheme and
// copied as opened. Random binary data never yields a movie; when it looks
// packed and the loader hands data to loadBytes, the loader says so.

#include "discovery/FileScanBytes.h"
#include "discovery/SourceReport.h"
#include "discovery/SourceScan.h"

#include "support/CaseName.h"
#include "support/PackerWriters.h"
#include "support/SwfWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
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

namespace {

// A movie whose LZMA header lies about its uncompressed length, about the
// length of its compressed data (DoSWF-style protectors damage that one),
// about both, or about neither.
struct LyingHeaderCase {
    const char *name;
    int64_t lengthChange = 0;            // added to the true uncompressed length
    std::optional<int64_t> dataChange = std::nullopt;  // added to the true data length; none: all ones
    bool dataLies = false;
    bool dataZero = false;               // the data length field is 0
    bool endMarker = false;
    bool alone = false;                  // the movie is all of the source, else between other bytes
};

class LyingLzmaHeaders : public ::testing::TestWithParam<LyingHeaderCase> {
protected:
    static SwfWriter Movie(bool endMarker)
    {
        SwfWriter w;
        w.lzma(endMarker).frameRate(0, 25).tag(kTagDefineShape, RandomBytes(5000, 4)).showFrame();
        return w.end();
    }

    // Every scan of `source` (in memory, and from a file, the movie behind
    // more than the scan holds at once) lists `movie` alone, as it lies.
    void expectListedAsItLies(const QByteArray &source, const QByteArray &movie, uint32_t trueLength,
                              const QStringList &warned)
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("source.swf"));
        const QByteArray far = RandomBytes(3 << 20, 17) + source;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(GetParam().alone ? source : far) > 0);
        file.close();
        RecordingSink fromFile;
        SourceReport report;
        ASSERT_TRUE(ScanMoviesInFile(path, fromFile, report));
        for (const RecordingSink &sink : {Scan(source), fromFile}) {
            ASSERT_EQ(sink.listed.size(), 1);
            EXPECT_EQ(sink.files[0], movie);
            EXPECT_EQ(sink.listed[0].info.file_length, int32_t(trueLength));
            if (warned.isEmpty()) {
                EXPECT_TRUE(sink.listed[0].warnings.isEmpty());
                continue;
            }
            ASSERT_EQ(sink.listed[0].warnings.size(), 1);
            for (const QString &words : warned)
                EXPECT_TRUE(sink.listed[0].warnings[0].contains(words)) << qPrintable(sink.listed[0].warnings[0]);
        }
    }
};

TEST_P(LyingLzmaHeaders, AreListedWithAWarningNamingEachFieldAndCopiedAsTheyLie)
{
    const LyingHeaderCase &c = GetParam();
    const QByteArray honest = Movie(c.endMarker).bytes();
    const uint32_t trueData = static_cast<uint32_t>(honest.size() - 17);
    const uint32_t inflated = static_cast<uint32_t>(SwfWriter().frameRate(0, 25).tag(kTagDefineShape, RandomBytes(5000, 4))
                                                        .showFrame().end().bytes().size());
    const auto stated = static_cast<uint32_t>(inflated + c.lengthChange);
    const uint32_t statedData = !c.dataLies   ? trueData
                                : c.dataZero  ? 0
                                : c.dataChange ? static_cast<uint32_t>(trueData + *c.dataChange)
                                               : 0xFFFFFFFFu;
    const QByteArray lying = Movie(c.endMarker).declaredLength(stated).lzmaDataLength(statedData).bytes();
    ASSERT_EQ(lying.mid(12), honest.mid(12));
    QStringList warned;
    if (c.lengthChange != 0)
        warned << QStringLiteral("uncompressed length of %1 bytes").arg(stated) << QStringLiteral("decode to %1").arg(inflated);
    if (c.dataLies)
        warned << QStringLiteral("%1 bytes of LZMA data").arg(statedData)
               << QStringLiteral("end after %1 bytes").arg(trueData);
    const QByteArray source = c.alone ? lying : RandomBytes(50, 2) + lying + RandomBytes(300, 3);
    expectListedAsItLies(source, lying, inflated, warned);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LyingLzmaHeaders,
    ::testing::Values(
        LyingHeaderCase{.name = "Neither"},
        LyingHeaderCase{.name = "NeitherAlone", .alone = true},
        LyingHeaderCase{.name = "UncompressedLength", .lengthChange = -1000},
        LyingHeaderCase{.name = "DataLengthShorter", .dataChange = -2000, .dataLies = true},
        LyingHeaderCase{.name = "DataLengthZero", .dataLies = true, .dataZero = true},
        LyingHeaderCase{.name = "DataLengthLongerWithinTheSource", .dataChange = 120, .dataLies = true},
        LyingHeaderCase{.name = "DataLengthPastTheEnd", .dataLies = true},
        LyingHeaderCase{.name = "DataLengthShorterWithEndMarker", .dataChange = -100, .dataLies = true, .endMarker = true},
        LyingHeaderCase{.name = "BothAlone", .lengthChange = 3000, .dataLies = true, .alone = true},
        LyingHeaderCase{.name = "BothWithEndMarker", .lengthChange = -500, .dataChange = -1000, .dataLies = true,
                        .endMarker = true},
        LyingHeaderCase{.name = "BothPastTheEndWithEndMarker", .lengthChange = 7, .dataLies = true, .endMarker = true}),
    CaseName());

// Random bytes behind an LZMA header whose fields can be anything, its data
// starting as a real stream does, never yield a movie.
TEST(LyingLzmaHeaderGarbage, NeverYieldsAMovie)
{
    for (uint32_t seed = 1; seed <= 64; ++seed) {
        const QByteArray noise = RandomBytes(8192, seed);
        QByteArray header("ZWS\x0d", 4);
        header += noise.left(8);                         // both length fields
        header += QByteArray("\x5d\0\0\x10\0\0", 6);  // usual properties, then the stream's zero byte
        for (const QByteArray &source : {header + noise, RandomBytes(100, seed) + header + noise.left(seed * 64)})
            EXPECT_TRUE(Scan(source).listed.isEmpty()) << "seed " << seed;
    }
}

// A source's bytes, noting the most any one look asked for at once and
// how many looks the stretches held did not serve.
class WidestLook final : public ScanBytes {
public:
    explicit WidestLook(ScanBytes &bytes) : m_bytes(bytes) {}
    int64_t length() const override { return m_bytes.length(); }
    ScanSpan stretch(int64_t offset, int64_t *step) override { return m_bytes.stretch(offset, step); }
    ScanSpan bytesAt(int64_t offset, int64_t wanted) override
    {
        widest = std::max(widest, wanted);
        if (!m_bytes.holds(offset, wanted))
            ++readsOfTheirOwn;
        return m_bytes.bytesAt(offset, wanted);
    }
    bool holds(int64_t offset, int64_t wanted) const override { return m_bytes.holds(offset, wanted); }
    bool readInto(int64_t offset, int64_t n, uint8_t *to) override { return m_bytes.readInto(offset, n, to); }
    bool failed() const override { return m_bytes.failed(); }
    int64_t widest = 0;
    int readsOfTheirOwn = 0;

private:
    ScanBytes &m_bytes;
};

// What the scan of `source`, read from a file, asked of it.
struct LookedScan {
    bool finished = false;
    qsizetype listed = 0;
    int64_t widest = 0;
    int readsOfTheirOwn = 0;
};

LookedScan ScanThroughAFile(const QByteArray &source)
{
    LookedScan scan;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("program.bin"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
        return scan;
    file.close();
    FileScanBytes bytes;
    if (bytes.open(path) != FileScanBytes::Opened::Yes)
        return scan;
    WidestLook looked(bytes);
    RecordingSink sink;
    ScanMoviesInScanBytes(looked, sink, nullptr, &scan.finished);
    scan.listed = sink.listed.size();
    scan.widest = looked.widest;
    scan.readsOfTheirOwn = looked.readsOfTheirOwn;
    return scan;
}

// A program's own "ZWS" strings, with zeros after them where the length
// fields would be, are no LZMA movies whose data may reach far: none is
// read further than its header's worth.
TEST(LyingLzmaHeaderGarbage, SignatureStringsAmongZerosAreNotReadFar)
{
    QByteArray source(24 << 20, '\0');
    for (qsizetype at = 4096; at + 64 < source.size(); at += 1 << 20) {
        source.replace(at, 4, QByteArray("ZWS\x0a", 4));    // a version, no lengths
        source.replace(at + 4096, 4, QByteArray("ZWS\0", 4));  // a C string
    }
    const LookedScan scan = ScanThroughAFile(source);
    EXPECT_TRUE(scan.finished);
    EXPECT_EQ(scan.listed, 0);
    EXPECT_LT(scan.widest, int64_t{1} << 20);
}

// A program that names "CWS" in its strings thousands of times, each
// followed by what could be a version and a length: the zlib stream after
// each is refused on the bytes kept with its header, without a read of its
// own (4 KiB each, once).
TEST(CompressedSignatureStrings, AreRefusedOnTheBytesKeptWithThem)
{
    constexpr int kStrings = 4000;
    QByteArray source = RandomBytes(kStrings * 1024, 7);
    for (int i = 0; i < kStrings; ++i)
        source.replace(i * 1024 + 100, 8, QByteArray("CWS\x0a\x00\x10\x00\x00", 8));
    const LookedScan scan = ScanThroughAFile(source);
    EXPECT_TRUE(scan.finished);
    EXPECT_EQ(scan.listed, 0);
    // Random bytes pass zlib's header check about once in 500.
    EXPECT_LT(scan.readsOfTheirOwn, kStrings / 100);
}

} // namespace
