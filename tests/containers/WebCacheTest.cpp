// Browser cache entries: each recognised by its own fields wherever it
// lies, its body decoded by its Content-Encoding and named by the key's
// address, and broken or lying entries refused without a crash.

#include "containers/CacheEntryContainer.h"
#include "containers/CacheKeys.h"
#include "containers/ContainerFinder.h"
#include "containers/ContainerWalk.h"
#include "containers/ContentDecoding.h"

#include "support/CaseName.h"
#include "support/SwfWriter.h"
#include "support/WebCacheWriters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

QByteArray Movie()
{
    return ColouredRectangleMovie({0, 4000, 0, 3000}, {0, 0, 0}, {0, 200, 0}, 24, false);
}

// Has to stay above kBrowsers, whose keys are built from it during static initialisation, which
// runs in order of definition within a file.
const QByteArray kUrl = "https://games.example.com/flash/orbit.swf";

QByteArray Head(const QByteArray &encoding)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/x-shockwave-flash\r\n";
    // With no encoding the header is left out altogether, not written with an empty value, so the
    // identity case tests a response that names no encoding.
    if (!encoding.isEmpty())
        head += "Content-Encoding: " + encoding + "\r\n";
    // The empty line ends the head. For "gzip" the text closes with "Content-Encoding:
    // gzip\r\n\r\n".
    return head + "\r\n";
}

// Null means that open() refused the bytes, which is the verdict the recognition tests look for.
// The container is gone by then, and its lastError() with it.
std::unique_ptr<CacheEntryContainer> Open(ContainerFormat format, const QByteArray &entry)
{
    auto container = std::make_unique<CacheEntryContainer>(format, ContainerBytes::InMemory(entry, 0, entry.size()));
    if (!container->open())
        return nullptr;
    return container;
}

// Gathers what stream() hands out and can break it off. Give each stream a fresh one, since
// neither the bytes nor the count are ever reset.
class PieceCounter final : public MemberByteSink {
public:
    bool take(ByteView piece) override
    {
        bytes.append(piece.slice(0, piece.size()));
        ++pieces;
        // The piece is kept and counted before the comparison, so the one that reaches the limit
        // is still taken. With stopAfter = 2 the first call gives 1 < 2, true, and the second 2 <
        // 2, false.
        return pieces < stopAfter;
    }
    QByteArray bytes;
    int pieces = 0;
    // About a thousand million pieces, which a body of a few MiB cannot reach: by default the sink
    // takes everything.
    int stopAfter = 1 << 30;
};

// The header value and the function that packs the body have to agree, since the test puts both
// into one entry and expects the body back.
struct EncodingCase {
    const char *name;
    const char *contentEncoding;
    std::function<QByteArray(const QByteArray &)> encode;
};

// Both deflate cases send the same header value, with and without the zlib wrapper around the
// data, so the decoder has to tell them apart by the body's own bytes.
const EncodingCase kEncodings[] = {
    {"identity", "", [](const QByteArray &b) { return b; }},
    {"gzip", "gzip", GzipBody},
    {"zlib_deflate", "deflate", ZlibBody},
    {"bare_deflate", "deflate", RawDeflateBody},
    {"brotli", "br", BrotliBody},
    // Applied in the order listed: undone last one first.
    {"gzip_then_brotli", "gzip, br", [](const QByteArray &b) { return BrotliBody(GzipBody(b)); }},
};

struct Browser {
    const char *name;
    ContainerFormat format;
    QByteArray key;
    // Takes key, body and head in that order. All three are QByteArrays, so a swapped pair would
    // compile and write a wrong entry.
    std::function<QByteArray(const QByteArray &, const QByteArray &, const QByteArray &)> write;
};

const Browser kBrowsers[] = {
    {"firefox", ContainerFormat::FirefoxCacheEntry,
     "O^partitionKey=%28https%2Cexample.com%29,a,:" + kUrl,
     [](const QByteArray &k, const QByteArray &b, const QByteArray &h) { return FirefoxCacheEntry(k, b, h); }},
    {"chromium", ContainerFormat::ChromiumSimpleCacheEntry,
     "1/0/_dk_https://example.com https://example.com " + kUrl,
     [](const QByteArray &k, const QByteArray &b, const QByteArray &h) { return ChromiumSimpleCacheEntry(k, b, h); }},
};

class CacheEntryBodies : public ::testing::TestWithParam<std::tuple<Browser, EncodingCase>> {};

TEST_P(CacheEntryBodies, BodyIsDecodedByteForByteAndNamedByItsAddress)
{
    const auto &[browser, encoding] = GetParam();
    const QByteArray movie = Movie();
    // The body is packed before it is written into the entry, and the head comes from the same
    // case, so the entry describes its body truthfully.
    const QByteArray entry = browser.write(browser.key, encoding.encode(movie), Head(encoding.contentEncoding));
    auto container = Open(browser.format, entry);
    ASSERT_TRUE(container);
    ASSERT_EQ(container->members().size(), 1);
    const ContainerMember member = container->members().first();
    EXPECT_EQ(member.url, QString::fromUtf8(kUrl));
    EXPECT_EQ(member.name, "orbit.swf");
    // The cap of 1 MiB is on the decoded size and leaves ample room for this small movie.
    const auto bytes = container->unpack(member, 1 << 20);
    ASSERT_TRUE(bytes) << container->lastError().toStdString();
    EXPECT_EQ(*bytes, movie);
    // Stored as it is, the body lies in the entry's bytes: a search of
    // those finds the same movie.
    EXPECT_EQ(container->lastUnpackedAt().has_value(), QByteArray(encoding.contentEncoding).isEmpty());
    if (container->lastUnpackedAt()) {
        // The offset counts from the start of the entry, as Open() passes the bytes from 0.
        EXPECT_EQ(entry.mid(*container->lastUnpackedAt(), movie.size()), movie);
    }

    // Found by its own fields in the bytes, before the gzip its body
    // may start with, and walked to the movie once.
    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(entry)));
    ASSERT_FALSE(spots.isEmpty());
    // Only the first spot is compared, because a packed body may be listed as a further spot
    // behind it. The entry has to start at 0 and reach to the last byte.
    EXPECT_EQ(spots.first(), (ContainerSpot{browser.format, 0, entry.size()}));
}

INSTANTIATE_TEST_SUITE_P(, CacheEntryBodies, ::testing::Combine(::testing::ValuesIn(kBrowsers),
                                                               ::testing::ValuesIn(kEncodings)),
                         [](const auto &row) {
                             // Joins both names, giving for example "chromium_gzip_then_brotli".
                             // GoogleTest wants these unique and made of letters, digits and
                             // underscores.
                             return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

// Both lists grow by one for each visit, so the same index in visits and urls means the same
// member.
class Recorder : public ContainerVisitor {
public:
    void visitMember(const QStringList &inside, const QString &url, const QByteArray &bytes,
                     const ContainerSpot &) override
    {
        visits.push_back({inside, bytes});
        urls.push_back(url);
    }
    QList<QPair<QStringList, QByteArray>> visits;
    QStringList urls;
};

TEST(CacheEntryWalk, GzipFirefoxEntryGivesTheMovieOnceThroughTheEntry)
{
    const QByteArray movie = Movie();
    const QByteArray entry = FirefoxCacheEntry(":" + kUrl, GzipBody(movie), Head("gzip"));
    Recorder recorder;
    const ContainerWalkReport report = WalkContainers(ByteView(QByteArrayView(entry)), QString(), recorder);
    // Exactly one visit: if the gzip data were also opened as a container of its own, the movie
    // would arrive twice.
    ASSERT_EQ(recorder.visits.size(), 1) << report.problems.join('\n').toStdString();
    // A single name, so undoing the Content-Encoding adds no level of its own to the path.
    EXPECT_EQ(recorder.visits.first().first, QStringList{"orbit.swf"});
    EXPECT_EQ(recorder.visits.first().second, movie);
    EXPECT_EQ(recorder.urls.first(), QString::fromUtf8(kUrl));
}

TEST(CacheEntryWalk, BodyPiecesStopWhenTheSinkWantsNoMore)
{
    // Noise does not compress: many pieces come out of the decoder.
    QByteArray body(3 << 20, '\0');
    // Takes eight bits from the middle of the product. For i = 1 that is 2654435761 >> 13 =
    // 324027, whose low byte is 187. The largest product is about 8.3e15, which fits the 64-bit
    // qsizetype.
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 2654435761u) >> 13);
    const QByteArray entry = ChromiumSimpleCacheEntry(kUrl, BrotliBody(body), Head("br"));
    auto container = Open(ContainerFormat::ChromiumSimpleCacheEntry, entry);
    ASSERT_TRUE(container);
    PieceCounter all;
    // The cap of 4 MiB lies above the 3 MiB body, so only the sink can end a stream early here.
    ASSERT_TRUE(container->stream(container->members().first(), 4 << 20, all));
    EXPECT_EQ(all.bytes, body);
    EXPECT_GT(all.pieces, 1);
    PieceCounter two;
    two.stopAfter = 2;
    // A sink that wants no more is no failure, so stream() still returns true. This is also the
    // second stream from one container: the first must leave it ready for another.
    EXPECT_TRUE(container->stream(container->members().first(), 4 << 20, two));
    EXPECT_EQ(two.pieces, 2);
}

TEST(CacheEntryLimits, BodyDecodingPastTheCapFailsWithTheLimit)
{
    // Decodes to 8 MiB, eight times the cap given to unpack() below.
    const QByteArray bomb(8 << 20, 'A');
    const QByteArray entry = FirefoxCacheEntry(":" + kUrl, GzipBody(bomb), Head("gzip"));
    auto container = Open(ContainerFormat::FirefoxCacheEntry, entry);
    // Opening succeeds, since the decoded size is judged only when the body is unpacked.
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->unpack(container->members().first(), 1 << 20));
    EXPECT_TRUE(container->lastError().contains("limit")) << container->lastError().toStdString();
}

struct BrokenBody {
    const char *name;
    QByteArray encoding;
    QByteArray body;
    // A part of the expected lastError(), not the whole text.
    const char *error;
};

TEST(CacheEntryLimits, BrokenOrUnknownBodiesFailWithAReason)
{
    const QByteArray movie = Movie();
    // The cuts need packed movies longer than 40 and 20 bytes: left() returns a shorter array
    // whole, and it would then decode. The zstd case carries the plain movie, as its header value
    // alone must refuse it.
    const BrokenBody cases[] = {
        {"gzip cut short", "gzip", GzipBody(movie).left(40), "stops before its end"},
        {"brotli cut short", "br", BrotliBody(movie).left(20), "stops before its end"},
        {"gzip that is not", "gzip", "plainly not gzip data at all", "gzip data is broken"},
        {"brotli that is not", "br", QByteArray(64, '\xFF'), "Brotli data is broken"},
        {"zstd", "zstd", movie, "\"zstd\" is not one we read"},
    };
    for (const BrokenBody &c : cases) {
        auto container = Open(ContainerFormat::FirefoxCacheEntry, FirefoxCacheEntry(":" + kUrl, c.body, Head(c.encoding)));
        // The entry around a broken body is sound, so it has to open. The failure belongs to
        // unpack().
        ASSERT_TRUE(container) << c.name;
        EXPECT_FALSE(container->unpack(container->members().first(), 1 << 20)) << c.name;
        EXPECT_TRUE(container->lastError().contains(c.error)) << c.name << ": " << container->lastError().toStdString();
    }
}

TEST(CacheEntryRecognition, CutOrLyingEntriesAreNoEntries)
{
    const QByteArray movie = Movie();
    const QByteArray firefox = FirefoxCacheEntry(":" + kUrl, movie, Head(""));
    const QByteArray chromium = ChromiumSimpleCacheEntry(kUrl, movie, Head(""));
    QList<QPair<ContainerFormat, QByteArray>> broken;
    // Every cut of the end, where the fields the checks read lie.
    for (qsizetype cut = 1; cut < 200; ++cut) {
        broken.push_back({ContainerFormat::FirefoxCacheEntry, firefox.left(firefox.size() - cut)});
        broken.push_back({ContainerFormat::ChromiumSimpleCacheEntry, chromium.left(chromium.size() - cut)});
    }
    // The metadata's offset past the end, and on the entry's last bytes.
    QByteArray lying = firefox;
    // The last four bytes hold the offset, highest byte first: 0x7FFFFFFF is 2147483647. The
    // length 4 is passed explicitly because the zero bytes used further down would otherwise end
    // the string at once.
    lying.replace(lying.size() - 4, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    broken.push_back({ContainerFormat::FirefoxCacheEntry, lying});
    // Overwrites the same four bytes, as the first replacement kept the size. An offset of 0
    // points at the entry's first byte, where the body lies.
    lying.replace(lying.size() - 4, 4, QByteArray("\x00\x00\x00\x00", 4));
    broken.push_back({ContainerFormat::FirefoxCacheEntry, lying});
    // A key length past the end.
    QByteArray longKey = chromium;
    // The length is the four bytes at 12, lowest byte first: F0 FF 00 00 is 65520.
    longKey.replace(12, 4, QByteArray("\xF0\xFF\x00\x00", 4));
    broken.push_back({ContainerFormat::ChromiumSimpleCacheEntry, longKey});
    // A response head longer than the file.
    QByteArray longHead = chromium;
    // Also lowest byte first: 00 00 0F 00 is 0x0F0000, or 983040 bytes.
    longHead.replace(longHead.size() - 8, 4, QByteArray("\x00\x00\x0F\x00", 4));
    broken.push_back({ContainerFormat::ChromiumSimpleCacheEntry, longHead});
    for (const auto &[format, bytes] : broken) {
        EXPECT_FALSE(Open(format, bytes)) << bytes.size();
        // Opening and searching must refuse alike. Spots of other formats are allowed, and finding
        // none passes too.
        for (const ContainerSpot &spot : FindContainers(ByteView(QByteArrayView(bytes))))
            EXPECT_NE(spot.format, format) << bytes.size();
    }
}

TEST(CacheEntryRecognition, AKeyWithoutAnAddressIsNoEntry)
{
    // Body and head are well formed, so the key alone decides: no colon, nothing after the colon,
    // or text after it that is no address.
    for (const QByteArray &key : {QByteArray("no address here"), QByteArray("a,p,"), QByteArray(":"),
                                  QByteArray(":not a url")})
        EXPECT_FALSE(Open(ContainerFormat::FirefoxCacheEntry, FirefoxCacheEntry(key, Movie(), Head(""))))
            << key.constData();
}

TEST(CacheEntryRecognition, OlderFirefoxHeaderWithoutFlagsAndLargeBodiesWithManyChunkHashes)
{
    const QByteArray movie = Movie();
    auto v1 = Open(ContainerFormat::FirefoxCacheEntry, FirefoxCacheEntry(":" + kUrl, movie, Head(""), 1));
    ASSERT_TRUE(v1);
    // A failed unpack() gives an empty result, which equals no movie, so it fails here without a
    // check of its own.
    EXPECT_EQ(v1->unpack(v1->members().first(), 1 << 20), movie);
    // Three chunks of 256 KiB: three hashes before the header.
    const QByteArray large = movie + QByteArray(600 * 1024, 'x');
    auto chunked = Open(ContainerFormat::FirefoxCacheEntry, FirefoxCacheEntry(":" + kUrl, large, Head("")));
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->unpack(chunked->members().first(), 1 << 20), large);
}

struct KeyCase {
    const char *name;
    QByteArray key;
    bool firefox;
    // Empty where the key holds no address. A null QString compares equal to it.
    QString url;
};

class CacheKeyAddresses : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CacheKeyAddresses, PartitionPrefixesAreRemoved)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(c.firefox ? FirefoxKeyUrl(c.key) : ChromiumKeyUrl(c.key), c.url);
}

// Addresses contain colons themselves, so a Firefox key cannot simply be cut at its last one. In
// the double-keyed Chromium case the last of three addresses is the right one.
INSTANTIATE_TEST_SUITE_P(
    , CacheKeyAddresses,
    ::testing::Values(
        KeyCase{"firefox_plain", ":http://a.example/x.swf", true, "http://a.example/x.swf"},
        KeyCase{"firefox_anonymous", "a,:http://a.example/x.swf", true, "http://a.example/x.swf"},
        KeyCase{"firefox_origin_attributes", "O^partitionKey=%28https%2Cb.example%29&userContextId=2,a,~1577,:https://a.example/x.swf?v=1",
                true, "https://a.example/x.swf?v=1"},
        KeyCase{"firefox_no_colon", "a,p,", true, ""},
        KeyCase{"chromium_plain", "https://a.example/x.swf", false, "https://a.example/x.swf"},
        KeyCase{"chromium_double_keyed", "1/0/_dk_https://b.example https://b.example https://a.example/x.swf",
                false, "https://a.example/x.swf"},
        KeyCase{"chromium_credentials_prefix", "1/0/https://a.example/x.swf", false, "https://a.example/x.swf"},
        KeyCase{"chromium_no_url", "1/0/", false, ""}),
    CaseName());

TEST(ResponseHead, HeaderLinesAreFoundWithoutCaseInAnyLineEnding)
{
    // The spaces around the value are dropped as well: "  br " becomes "br".
    EXPECT_EQ(HttpHeaderValue("HTTP/1.1 200 OK\r\ncontent-ENCODING:  br \r\n\r\n", "Content-Encoding"), "br");
    // The length 40 is 15 for the status line, 1 for its zero byte, 22 for the header and 2 for
    // the closing zeros. Without it the array would end at the first zero.
    EXPECT_EQ(HttpHeaderValue(QByteArray("HTTP/1.1 200 OK\0Content-Encoding: gzip\0\0", 40), "Content-Encoding"),
              "gzip");
    // The name has to match from the start of the line. A longer name that ends in it does not
    // count, and a header that is absent gives an empty value.
    EXPECT_EQ(HttpHeaderValue("HTTP/1.1 200 OK\nX-Content-Encoding: br\n", "Content-Encoding"), "");
}

} // namespace
