// Chromium's block-file cache: the index is told by its magic, each entry's
// body is found through the table, decoded by its Content-Encoding and
// named by its key's address; bodies stored as they are are searched where
// they lie; the folder walk leaves the block and external files to the
// index; lying tables, chains and fields are refused or bounded.

#include "containers/BlockFileCacheContainer.h"
#include "containers/ContainerFinder.h"
#include "containers/ContainerWalk.h"
#include "discovery/SourceWalk.h"

#include "support/BlockFileCacheWriter.h"
#include "support/ByteWriting.h"
#include "support/CaseName.h"
#include "support/SwfWriter.h"
#include "support/WebCacheWriters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

using Folder = QMap<QString, QByteArray>;

const QByteArray kUrl = "https://games.example.com/flash/orbit.swf";
// Three addresses separated by spaces. The last one is the address of the stored resource and
// gives the member its name and url; the two before it must be passed over.
const QByteArray kKey = "1/0/_dk_https://example.com https://example.com " + kUrl;

// A movie of about `padding` bytes more than an empty one, that compresses
// to about half.
QByteArray Movie(qsizetype padding = 0, uint32_t seed = 1)
{
    return SwfWriter().setBackgroundColor({0, 200, 0}).defineBinaryData(1, NoiseBytes(padding, seed)).showFrame().end().bytes();
}

QByteArray Head(const QByteArray &encoding)
{
    // An empty encoding leaves the Content-Encoding line out altogether, which marks the body as
    // stored as it is. The blank line added at the end closes the head.
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/x-shockwave-flash\r\n";
    if (!encoding.isEmpty())
        head += "Content-Encoding: " + encoding + "\r\n";
    return head + "\r\n";
}

std::unique_ptr<BlockFileCacheContainer> OpenInMemory(const Folder &files)
{
    auto container = std::make_unique<BlockFileCacheContainer>(std::make_unique<CacheFilesInMemory>(files));
    // A cache that does not open comes back as null. The tests of broken caches take that as the
    // refusal; the container's error text is lost with it.
    if (!container->open())
        return nullptr;
    return container;
}

void WriteFolder(const QString &path, const Folder &files)
{
    // mkpath also succeeds when the folder exists, so a second call adds files to a folder already
    // written, as the fixture below does with notes.txt.
    QDir().mkpath(path);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(path + u'/' + it.key());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(it.value()), it.value().size());
    }
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with a movie's bytes fails
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where an entry's field lies in data_1.
qsizetype EntryField(uint32_t entry, qsizetype field)
{
    // data_1 starts with a header of 8192 bytes, followed by blocks of 256. The low 16 bits of an
    // entry's address are its block number: for block 3 and field 44 the result is 8192 + 768 + 44
    // = 9004.
    return 8192 + static_cast<qsizetype>(entry & 0xFFFF) * 256 + field;
}

QStringList MemberNames(const Container &container)
{
    QStringList names;
    for (const ContainerMember &member : container.members())
        names.push_back(member.name);
    // Sorting makes comparisons independent of the order in which entries are found. Expected
    // lists have to be written in the same order: "f_000001" comes before "first.swf" because '_'
    // sorts before 'i'.
    names.sort();
    return names;
}

struct BodyCase {
    const char *name;
    qsizetype padding;
    const char *contentEncoding;
    // Has to match contentEncoding: the head only announces the encoding, and this function
    // applies it to the movie before it is stored.
    std::function<QByteArray(const QByteArray &)> encode;
    // True forces the body into an external file whatever its size. With false the size decides,
    // so a large body still ends up in one.
    bool external;
    const char *storedIn;  // the file the stored body lies in
};

QByteArray AsItIs(const QByteArray &bytes)
{
    return bytes;
}

class BlockFileCacheBodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BlockFileCacheBodies, BodyIsDecodedByteForByteAndNamedByItsAddress)
{
    const BodyCase &c = GetParam();
    const QByteArray movie = Movie(c.padding);
    BlockFileCacheWriter writer;
    writer.add({kKey, c.encode(movie), Head(c.contentEncoding), c.external});
    const Folder files = writer.files();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFolder(dir.path(), files);
    const QString index = dir.path() + "/index";
    // The container is opened on the index alone and reaches the block and external files through
    // the index's path, so the whole folder has to be on disk first.
    BlockFileCacheContainer container(ContainerBytes::InFile(index, 0, files["index"].size()));
    ASSERT_TRUE(container.open()) << container.lastError().toStdString();
    ASSERT_EQ(container.members().size(), 1);
    const ContainerMember member = container.members().first();
    EXPECT_EQ(member.name, "orbit.swf");
    EXPECT_EQ(member.url, QString::fromUtf8(kUrl));
    EXPECT_EQ(container.unpack(member, 1 << 20), movie) << container.lastError().toStdString();
    // Stored as it is, the body is searched in its own file, where it lies.
    const std::optional<MemberFile> file = container.unpackedFile(member, 1 << 20);
    // A decoded body exists nowhere on disk, so a file and range may be given exactly when there
    // is no Content-Encoding.
    ASSERT_EQ(file.has_value(), QByteArray(c.contentEncoding).isEmpty());
    // An encoded body's size after decoding is not known from the listing and is given as -1.
    EXPECT_EQ(member.size, file ? movie.size() : -1);
    if (file) {
        EXPECT_EQ(QFileInfo(file->path).fileName(), c.storedIn);
        EXPECT_EQ(ReadAll(file->path).mid(file->offset, file->length), movie);
        // The size limit holds for bodies searched in place too: one byte less than the movie's
        // length and no file is given.
        EXPECT_FALSE(container.unpackedFile(member, movie.size() - 1));
    }
}

// The padding steers where the body lands. Plain bodies go to data_1 at 100, data_2 at 2000,
// data_3 at 10000 and an external file at 30000. Encoded ones shrink to about half first, so 20000
// still fits 4 KiB blocks and 50000 does not. The encoded rows leave storedIn empty because it is
// compared for plain bodies only.
INSTANTIATE_TEST_SUITE_P(
    , BlockFileCacheBodies,
    ::testing::Values(BodyCase{"plain_in_256_byte_blocks", 100, "", AsItIs, false, "data_1"},
                      BodyCase{"plain_in_1k_blocks", 2000, "", AsItIs, false, "data_2"},
                      BodyCase{"plain_in_4k_blocks", 10000, "", AsItIs, false, "data_3"},
                      BodyCase{"plain_in_an_external_file", 30000, "", AsItIs, false, "f_000001"},
                      BodyCase{"small_plain_in_an_external_file", 0, "", AsItIs, true, "f_000001"},
                      BodyCase{"gzip_in_blocks", 100, "gzip", GzipBody, false, ""},
                      BodyCase{"deflate_in_4k_blocks", 20000, "deflate", ZlibBody, false, ""},
                      BodyCase{"brotli_in_an_external_file", 50000, "br", BrotliBody, false, ""}),
    CaseName());

struct KeyCase {
    const char *name;
    QByteArray key;
    QString member;
    QString url;
};

class BlockFileCacheKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BlockFileCacheKeys, MemberIsNamedByTheKeysAddress)
{
    const KeyCase &c = GetParam();
    BlockFileCacheWriter writer;
    writer.add({c.key, Movie(), Head("")});
    auto container = OpenInMemory(writer.files());
    ASSERT_TRUE(container);
    ASSERT_EQ(container->members().size(), 1);
    EXPECT_EQ(container->members().first().name, c.member);
    EXPECT_EQ(container->members().first().url, c.url);
    EXPECT_EQ(container->unpack(container->members().first(), 1 << 20), Movie());
}

// This key has 29 + 600 = 629 bytes: too long for one 256-byte block, but within the 1024 bytes of
// an entry of four blocks.
const QByteArray kLongQuery = "https://a.example/long.swf?q=" + QByteArray(600, 'q');
// With 31 + 3000 = 3031 bytes this key exceeds the four blocks an entry can span, so it is stored
// apart from the entry and found through an address in it.
const QByteArray kVeryLongQuery = "https://a.example/longer.swf?q=" + QByteArray(3000, 'q');

// The name is the last part of the path without the query, while the url keeps the query. A path
// ending in a slash has no last part and becomes "index". A key without an address gives a
// numbered name and an empty url.
INSTANTIATE_TEST_SUITE_P(
    , BlockFileCacheKeys,
    ::testing::Values(KeyCase{"partitioned", kKey, "orbit.swf", QString::fromUtf8(kUrl)},
                      KeyCase{"plain", "http://a.example/b/c.swf", "c.swf", "http://a.example/b/c.swf"},
                      KeyCase{"over_several_entry_blocks", kLongQuery, "long.swf", QString::fromUtf8(kLongQuery)},
                      KeyCase{"stored_as_a_stream", kVeryLongQuery, "longer.swf", QString::fromUtf8(kVeryLongQuery)},
                      KeyCase{"path_ending_in_a_slash", "http://a.example/games/", "index", "http://a.example/games/"},
                      KeyCase{"no_address", "a0b1c2d3e4f5a6b7", "entry 1", ""}),
    CaseName());

TEST(BlockFileCacheListing, ChainedEntriesAndExternalFilesNoEntryNamesAreEachListedOnce)
{
    BlockFileCacheWriter writer;
    writer.add({"http://a.example/one.swf", Movie(0, 1), Head("")});
    // Two more in the first one's bucket, one of them in an external file.
    writer.add({"http://a.example/two.swf", Movie(30000, 2), Head("")}, 0);
    writer.add({"http://a.example/three.swf", GzipBody(Movie(0, 3)), Head("gzip")}, 0);
    // A sparse entry's child holds a range of another's data: no member.
    const uint32_t child = writer.add({"Range_http://a.example/v.flv:0:0", Movie(0, 4), Head("")});
    Folder files = writer.files();
    // The 2 written at offset 72 is what makes the entry a child. It is patched into the finished
    // files, so it has to come after writer.files().
    PutLe32(files["data_1"], EntryField(child, 72), 2);
    files["f_00000a"] = Movie(0, 5);  // an evicted entry's body
    auto container = OpenInMemory(files);
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->lastError().isEmpty()) << container->lastError().toStdString();
    // f_000001 is absent from the list because it is the body of two.swf. An external file is
    // listed under its own name only when no entry leads to it, and the child entry is not listed
    // at all.
    EXPECT_EQ(MemberNames(*container), (QStringList{"f_00000a", "one.swf", "three.swf", "two.swf"}));
    const QMap<QString, QByteArray> movies{
        {"one.swf", Movie(0, 1)}, {"two.swf", Movie(30000, 2)}, {"three.swf", Movie(0, 3)}, {"f_00000a", Movie(0, 5)}};
    for (const ContainerMember &member : container->members()) {
        EXPECT_EQ(container->unpack(member, 1 << 20), movies.value(member.name)) << member.name.toStdString();
        // The url comes from an entry's key, so the file without an entry is the one member that
        // has none.
        EXPECT_EQ(member.url.isEmpty(), member.name == "f_00000a");
    }
}

// Keeps what a walk hands over, keyed by the member's path with its levels joined by slashes.
// Bodies searched in place are noted in storedIn as well, so a test can tell them from decoded
// ones.
class Recorder : public ContainerVisitor {
public:
    void visitMember(const QStringList &inside, const QString &url, const QByteArray &bytes,
                     const ContainerSpot &) override
    {
        visits.insert(inside.join('/'), bytes);
        urls.insert(inside.join('/'), url);
    }
    QList<ContainerSpot> visitStoredMember(const QStringList &inside, const QString &url, const QString &path,
                                           const ByteRange &range, const ContainerSpot &container) override
    {
        storedIn.insert(inside.join('/'), QFileInfo(path).fileName());
        // The base method still has to run: it passes the stored bytes on to visitMember, and
        // without it large.swf would be missing from visits and urls.
        return ContainerVisitor::visitStoredMember(inside, url, path, range, container);
    }
    QMap<QString, QByteArray> visits;
    QMap<QString, QString> urls;
    QMap<QString, QString> storedIn;
};

class BlockFileCacheFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        cache = m_dir.path() + "/Cache";
        BlockFileCacheWriter writer;
        // One body of each kind: the compressed one has to be decoded, the plain one is large
        // enough for an external file and can be searched there.
        writer.add({"http://a.example/small.swf", GzipBody(small), Head("gzip")});
        writer.add({"http://a.example/large.swf", large, Head("")});
        files = writer.files();
        WriteFolder(cache, files);
        // A file that is not part of the cache, placed in the same folder, which the folder walk
        // must still list.
        WriteFolder(cache, {{"notes.txt", "not the cache's"}});
    }

    QTemporaryDir m_dir;
    QString cache;
    Folder files;
    // The member initializers run before SetUp, so both movies are ready when it writes the cache.
    QByteArray small = Movie(0, 1);
    QByteArray large = Movie(30000, 2);
};

TEST_F(BlockFileCacheFolder, IndexIsToldByItsMagicAndTheWalkGivesEachMovieOnce)
{
    const QByteArray index = files["index"];
    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(index)));
    ASSERT_FALSE(spots.isEmpty());
    // The spot covers the whole index from offset 0. The other files of the cache are not part of
    // it.
    EXPECT_EQ(spots.first(), (ContainerSpot{ContainerFormat::ChromiumBlockFileCache, 0, index.size()}));
    QByteArray otherVersion = index;
    // The version stands at offset 4, behind the magic. With a version that is not supported the
    // magic alone must not make the file a cache index.
    PutLe32(otherVersion, 4, 0x40000);
    for (const ContainerSpot &spot : FindContainers(ByteView(QByteArrayView(otherVersion))))
        EXPECT_NE(spot.format, ContainerFormat::ChromiumBlockFileCache);

    Recorder recorder;
    // The bytes are in memory, but the path is needed as well: the walk finds the block and
    // external files beside it.
    const ContainerWalkReport report = WalkContainers(ByteView(QByteArrayView(index)), cache + "/index", recorder);
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join('\n').toStdString();
    EXPECT_EQ(recorder.visits.keys(), (QStringList{"large.swf", "small.swf"}));
    EXPECT_EQ(recorder.visits["small.swf"], small);
    EXPECT_EQ(recorder.visits["large.swf"], large);
    EXPECT_EQ(recorder.urls["large.swf"], "http://a.example/large.swf");
    // The plain body was searched in its external file, not copied.
    EXPECT_EQ(recorder.storedIn, (QMap<QString, QString>{{"large.swf", "f_000001"}}));
}

TEST_F(BlockFileCacheFolder, FolderWalkLeavesTheBlockAndExternalFilesToTheIndex)
{
    EXPECT_EQ(ChromiumBlockFileCacheFiles(cache + "/index"),
              (QStringList{"data_0", "data_1", "data_2", "data_3", "f_000001"}));
    // Walks the whole temporary folder anew at each call and gives paths relative to it, so the
    // same lambda serves before and after data_1 is removed.
    auto walked = [&] {
        QStringList paths;
        for (const WalkedSource &source : WalkSources({m_dir.path()}).sources)
            paths.push_back(QDir(m_dir.path()).relativeFilePath(source.path));
        return paths;
    };
    EXPECT_EQ(walked(), (QStringList{"Cache/index", "Cache/notes.txt"}));
    // Without the entries' block file, the folder is no cache: every file is walked.
    ASSERT_TRUE(QFile::remove(cache + "/data_1"));
    // Leaving files to the index is right only while the index can be read as a cache. Otherwise
    // their movies would be found neither through it nor by the walk.
    EXPECT_TRUE(ChromiumBlockFileCacheFiles(cache + "/index").isEmpty());
    EXPECT_EQ(walked(), (QStringList{"Cache/data_0", "Cache/data_2", "Cache/data_3", "Cache/f_000001", "Cache/index",
                                     "Cache/notes.txt"}));
}

TEST_F(BlockFileCacheFolder, AnIndexInMemoryOpensNothing)
{
    // Bytes in memory have no folder around them in which to look for data_1, so opening must fail
    // with a reason, even though the index itself is intact.
    BlockFileCacheContainer inMemory(ContainerBytes::InMemory(files["index"], 0, files["index"].size()));
    EXPECT_FALSE(inMemory.open());
    EXPECT_TRUE(inMemory.lastError().contains("file of its own")) << inMemory.lastError().toStdString();
}

// Two entries, the first in the block files, the second in an external
// file, each in its own bucket; a row breaks something about them.
struct Cache {
    // Kept beside the files so that a row can change links or buckets and build the files again.
    BlockFileCacheWriter writer;
    uint32_t first = 0;
    uint32_t second = 0;
    Folder files;
};

struct HostileCase {
    const char *name;
    // Works in one of two ways: it changes the writer and then calls Rewrite, or it patches files
    // directly.
    std::function<void(Cache &)> breakIt;
    QStringList members;  // empty: the cache does not open
};

class BlockFileCacheLies : public ::testing::TestWithParam<HostileCase> {};

TEST_P(BlockFileCacheLies, AreRefusedOrSkippedWithoutACrash)
{
    const HostileCase &c = GetParam();
    Cache cache;
    // The first entry gets bucket 0 and the second bucket 1. Rows that overwrite buckets count on
    // this.
    cache.first = cache.writer.add({"http://a.example/first.swf", Movie(0, 1), Head("")});
    cache.second = cache.writer.add({"http://a.example/second.swf", Movie(30000, 2), Head("")});
    cache.files = cache.writer.files();
    c.breakIt(cache);
    auto container = OpenInMemory(cache.files);
    if (c.members.isEmpty()) {
        EXPECT_FALSE(container);
        return;
    }
    ASSERT_TRUE(container);
    EXPECT_EQ(MemberNames(*container), c.members);
    // What is still listed must also unpack: a damaged entry is to be dropped from the listing,
    // not offered and then refused.
    for (const ContainerMember &member : container->members())
        EXPECT_TRUE(container->unpack(member, 1 << 20)) << member.name.toStdString();
}

void Rewrite(Cache &cache)
{
    // Replaces all the files, so a patch or removal made before this call is lost. Rows that need
    // both have to patch afterwards.
    cache.files = cache.writer.files();
}

void PutEntry(Cache &cache, uint32_t entry, qsizetype field, uint32_t value)
{
    PutLe32(cache.files["data_1"], EntryField(entry, field), value);
}

const QStringList kBoth{"first.swf", "second.swf"};

// The patched offsets are, in an entry, 32 for the key's length, 36 for the address of a long key,
// 44 for the body's size and 60 for its address; in the index, 28 for the table's length. A size
// of 257 is one byte more than a single 256-byte block holds. Damage to one entry costs that entry
// alone, while damage to the index or to data_1 keeps the cache from opening.
INSTANTIATE_TEST_SUITE_P(
    , BlockFileCacheLies,
    ::testing::Values(
        HostileCase{"chain_looping_on_itself",
                    [](Cache &c) {
                        // The entry names itself as the next in its chain. Following must stop at
                        // an address already seen, or it would not end.
                        c.writer.setNext(c.first, c.first);
                        Rewrite(c);
                    },
                    kBoth},
        HostileCase{"chain_looping_through_two",
                    [](Cache &c) {
                        // The second entry is reached twice, through the first one's chain and
                        // from its own bucket, and still has to be listed once.
                        c.writer.setNext(c.first, c.second);
                        c.writer.setNext(c.second, c.first);
                        Rewrite(c);
                    },
                    kBoth},
        HostileCase{"every_bucket_the_same_entry",
                    [](Cache &c) {
                        // The step of 2 fills the even buckets only. Bucket 1 keeps the second
                        // entry, which is why both members are still expected.
                        for (uint32_t bucket = 0; bucket < 0x10000; bucket += 2)
                            c.writer.setBucket(bucket, c.first);
                        Rewrite(c);
                    },
                    kBoth},
        HostileCase{"buckets_past_the_block_file_or_in_none",
                    [](Cache &c) {
                        // The arguments are the block type, the number of blocks, the file number
                        // and the first block. Here the block lies past the end of data_1.
                        c.writer.setBucket(7, BlockFileCacheWriter::BlockAddress(2, 1, 1, 60000));
                        // Four blocks starting at 65535, the highest number 16 bits can hold, so
                        // the run also passes the end of the numbering.
                        c.writer.setBucket(8, BlockFileCacheWriter::BlockAddress(2, 4, 1, 0xFFFF));
                        // Names block file 77, which the cache does not have.
                        c.writer.setBucket(9, BlockFileCacheWriter::BlockAddress(2, 1, 77, 0));
                        c.writer.setBucket(10, BlockFileCacheWriter::BlockAddress(3, 1, 2, 0));  // no entry's type
                        c.writer.setBucket(11, 0x80000007u);                                   // an external file
                        c.writer.setBucket(12, 0x8C010000u);                                   // reserved bits
                        Rewrite(c);
                    },
                    kBoth},
        HostileCase{"body_larger_than_its_blocks",
                    [](Cache &c) { PutEntry(c, c.first, 44, 257); }, {"second.swf"}},
        HostileCase{"body_size_negative", [](Cache &c) { PutEntry(c, c.first, 44, 0x80000000u); }, {"second.swf"}},
        HostileCase{"body_address_of_another_block_size",
                    [](Cache &c) { PutEntry(c, c.first, 60, BlockFileCacheWriter::BlockAddress(3, 1, 1, 0)); },
                    {"second.swf"}},
        HostileCase{"external_body_missing", [](Cache &c) { c.files.remove("f_000001"); }, {"first.swf"}},
        // The cut file is no entry's body, yet searched as it is.
        HostileCase{"external_body_cut_short", [](Cache &c) { c.files["f_000001"].chop(1); },
                    {"f_000001", "first.swf"}},
        HostileCase{"key_length_past_the_entry", [](Cache &c) { PutEntry(c, c.first, 32, 900); }, {"second.swf"}},
        HostileCase{"key_length_huge", [](Cache &c) { PutEntry(c, c.first, 32, 0x7FFFFFFF); }, {"second.swf"}},
        HostileCase{"long_key_nowhere", [](Cache &c) { PutEntry(c, c.first, 32, 2000); }, {"second.swf"}},
        HostileCase{"long_key_in_a_missing_file",
                    [](Cache &c) {
                        // A key of 2000 bytes cannot lie in the entry, so it is looked for at the
                        // address in field 36. The address set next means external file f_000099,
                        // which is not there.
                        PutEntry(c, c.first, 32, 2000);
                        PutEntry(c, c.first, 36, 0x80000099u);
                    },
                    {"second.swf"}},
        HostileCase{"table_longer_than_the_index", [](Cache &c) { PutLe32(c.files["index"], 28, 0x20000); }, {}},
        HostileCase{"table_over_the_largest", [](Cache &c) { PutLe32(c.files["index"], 28, 0x7FFFFFFF); }, {}},
        HostileCase{"index_cut_short", [](Cache &c) { c.files["index"].truncate(300); }, {}},
        HostileCase{"entries_file_of_another_block_size", [](Cache &c) { PutLe32(c.files["data_1"], 12, 1024); }, {}},
        HostileCase{"entries_file_missing", [](Cache &c) { c.files.remove("data_1"); }, {}},
        HostileCase{"no_entry_at_all",
                    [](Cache &c) {
                        c.writer.setBucket(0, 0);
                        c.writer.setBucket(1, 0);
                        Rewrite(c);
                        // An external file that no entry names is listed as a member, so it has to
                        // go too for the cache to count as empty. The removal follows Rewrite,
                        // which would bring the file back.
                        c.files.remove("f_000001");
                    },
                    {}}),
    CaseName());

// The low 16 bits of i give the first block and the next two bits the number of blocks, less one:
// i = 0x10005 asks for two blocks from block 5. Higher bits are ignored, so the table leads to
// 262,144 different addresses, each in several buckets.
TEST(BlockFileCacheBounds, AMillionBucketsStopAtTheBoundAndSaySo)
{
    BlockFileCacheWriter writer(0x30000, 0x100000);
    // Lands in bucket 0. The loop starts at 1 and leaves it there, so the one real entry is found
    // before the bound is reached.
    writer.add({"http://a.example/first.swf", Movie(), Head("")});
    // Every other bucket leads to a different block, nearly all past the
    // end of the entries' file.
    for (uint32_t i = 1; i < 0x100000; ++i)
        writer.setBucket(i, BlockFileCacheWriter::BlockAddress(2, static_cast<int>((i >> 16) & 3) + 1, 1,
                                                              static_cast<int>(i & 0xFFFF)));
    auto container = OpenInMemory(writer.files());
    ASSERT_TRUE(container);
    EXPECT_EQ(MemberNames(*container), QStringList{"first.swf"});
    // Here lastError is set although the container opened: it tells that the listing was cut
    // short, so an open container alone does not mean a complete one.
    EXPECT_TRUE(container->lastError().contains("more entries than are read")) << container->lastError().toStdString();
}

TEST(BlockFileCacheBounds, EachBoundCutsTheListingShort)
{
    BlockFileCacheWriter writer;
    for (int i = 0; i < 5; ++i)
        writer.add({"http://a.example/" + QByteArray::number(i) + ".swf", Movie(0, static_cast<uint32_t>(i)), Head("")});
    const Folder files = writer.files();
    struct Row {
        const char *name;
        BlockFileCacheBounds bounds;
        qsizetype entries;
    };
    // Each row tightens one bound and leaves the others wide. In the last, an entry costs at least
    // its 256-byte record and a head of 64 bytes, 320 together. The limit is 612, so one entry
    // fits, and a second would need at least 640.
    const Row rows[] = {
        {"entries listed", {2, 1000, 1 << 20}, 2},
        {"addresses followed", {1000, 3, 1 << 20}, 3},
        // Each entry reads its record and its response head.
        {"bytes read", {1000, 1000, 2 * 256 + 100}, 1},
    };
    for (const Row &row : rows) {
        // A reader of its own for each row, so that nothing read under one bound can carry over to
        // the next.
        CacheFilesInMemory inMemory(files);
        const auto listing = ReadBlockFileCache(inMemory, row.bounds);
        ASSERT_TRUE(listing) << row.name;
        // Reaching a bound still returns the entries found so far. The cut flag is what tells such
        // a listing from a complete one.
        EXPECT_TRUE(listing->cut) << row.name;
        EXPECT_EQ(listing->entries.size(), row.entries) << row.name;
    }
    CacheFilesInMemory inMemory(files);
    // The same files under the default bounds give all five entries, which shows that the short
    // listings above came from the bounds and not from the files.
    const auto all = ReadBlockFileCache(inMemory);
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->cut);
    EXPECT_EQ(all->entries.size(), 5);
}

} // namespace
