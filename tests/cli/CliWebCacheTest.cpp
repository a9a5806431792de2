// A browser profile's cache folder given as a source: torvane-cli lists
// every movie in it once with the address it was served from, and
// extract --by-url writes each byte for byte under its host and path.

#include "CliRunner.h"
#include "support/BlockFileCacheWriter.h"
#include "support/IeCacheWriter.h"
#include "support/ByteWriting.h"
#include "support/SwfWriter.h"
#include "support/WebCacheWriters.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace torvane::test;

// The one thing that varies between the four small movies is the red value, so a movie written
// under another one's address fails the byte comparison.
QByteArray Movie(uint8_t red)
{
    return ColouredRectangleMovie({0, 4000, 0, 3000}, {0, 0, 0}, {red, 100, 0}, 24, false);
}

// Each test gets a fresh fixture, and with it its own temporary and working folders from
// CliRunner. The movies below are initialised before SetUp() wraps them into the caches, and the
// tests later compare the extracted files with these same members.
class CliWebCache : public ::testing::Test, protected CliRunner {
protected:
    void SetUp() override
    {
        // writeFile() only opens the file and creates no folders, so each cache folder has to
        // exist before anything is written into it.
        QDir().mkpath(workPath("profile/cache2/entries"));
        QDir().mkpath(workPath("profile/Content.IE5/AB12CD34"));
        writeFile("profile/cache2/entries/0A1B2C3D4E",
                  FirefoxCacheEntry("O^partitionKey=%28https%2Cexample.com%29,a,:https://games.example.com/flash/orbit.swf",
                                    GzipBody(firefox), "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n"));
        // Here the key holds two sites before the address, parted by spaces. Only the last of the
        // three, the moon.swf one, is expected as the movie's address.
        writeFile("profile/cache2/entries/7f6e5d4c3b2a1908_0",
                  ChromiumSimpleCacheEntry("1/0/_dk_https://example.com https://example.com https://cdn.example.net/g/moon.swf",
                                           BrotliBody(chromium), "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\n\r\n"));
        // The movie file written next is the bare movie and carries no address. Only this index
        // ties sun[1].swf to its address and to the name sun.swf.
        writeFile("profile/Content.IE5/index.dat",
                  IeCacheIndex({"AB12CD34"}, {{"http://old.example.org/arcade/sun.swf", 0, "sun[1].swf"}}));
        writeFile("profile/Content.IE5/AB12CD34/sun[1].swf", explorer);
        // Chromium's older cache: a gzip body in its blocks, a plain one
        // over 16 KiB in an external file.
        BlockFileCacheWriter blockFiles;
        blockFiles.add({"1/0/_dk_https://example.com https://example.com https://cdn.example.net/old/comet.swf",
                        GzipBody(blockGzip), "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n"});
        // This key is the bare address with no sites before it, so both forms of key occur in the
        // one cache.
        blockFiles.add({"http://www.example.org/games/star.swf", blockLarge, "HTTP/1.1 200 OK\r\n\r\n"});
        QDir().mkpath(workPath("profile/Cache"));
        // Held in a local so that both iterators of the loop come from the same map.
        const QMap<QString, QByteArray> files = blockFiles.files();
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile("profile/Cache/" + it.key(), it.value());
    }

    QByteArray firefox = Movie(10);
    QByteArray chromium = Movie(20);
    QByteArray explorer = Movie(30);
    QByteArray blockGzip = Movie(40);
    // The 30000 bytes of payload alone exceed 16 KiB (16384 bytes), which takes this entry down
    // the external file path.
    QByteArray blockLarge = SwfWriter().defineBinaryData(1, NoiseBytes(30000, 7)).showFrame().end().bytes();
};

TEST_F(CliWebCache, EveryMovieListedOnceWithItsAddress)
{
    const CliRun listed = run({"list", "--jsonl", workPath("profile")});
    ASSERT_FALSE(listed.crashed);
    QStringList urls;
    // With --jsonl each line is a JSON object of its own, so lines are parsed one by one.
    // SkipEmptyParts drops the empty piece after the last newline.
    for (const QString &line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
        for (const QJsonValue &movie : QJsonDocument::fromJson(line.toUtf8()).object()[u"movies"].toArray())
            urls.push_back(movie.toObject()[u"url"].toString());
    }
    // Sorting makes the check independent of the order in which the caches are read. Duplicates
    // stay in the list, so a movie listed twice still fails the comparison.
    urls.sort();
    EXPECT_EQ(urls, (QStringList{"http://old.example.org/arcade/sun.swf", "http://www.example.org/games/star.swf",
                                 "https://cdn.example.net/g/moon.swf", "https://cdn.example.net/old/comet.swf",
                                 "https://games.example.com/flash/orbit.swf"}))
        << listed.out.toStdString();
}

TEST_F(CliWebCache, ExtractByUrlWritesEachMovieUnderItsHostAndPath)
{
    const CliRun extracted = run({"extract", "--by-url", "-o", workPath("out"), workPath("profile")});
    ASSERT_FALSE(extracted.crashed);
    ASSERT_EQ(extracted.status, 0) << extracted.err.toStdString();
    QMap<QString, QByteArray> written;
    QDirIterator walk(workPath("out"), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        written.insert(path, readFile(path));
    }
    // The exact count catches extra files, which the search by suffix below would not notice.
    ASSERT_EQ(written.size(), 5) << QStringList(written.keys()).join('\n').toStdString();
    // The leading slash makes the host match as a whole folder name. What lies between the output
    // folder and the host is left open.
    const QList<QPair<QString, QByteArray>> expected{{"/games.example.com/flash/orbit.swf", firefox},
                                                     {"/cdn.example.net/g/moon.swf", chromium},
                                                     {"/old.example.org/arcade/sun.swf", explorer},
                                                     {"/cdn.example.net/old/comet.swf", blockGzip},
                                                     {"/www.example.org/games/star.swf", blockLarge}};
    for (const auto &[suffix, movie] : expected) {
        bool found = false;
        // Path and bytes must match in the same entry; the right movie under a wrong address does
        // not count.
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            found = found || (it.key().endsWith(suffix) && it.value() == movie);
        EXPECT_TRUE(found) << suffix.toStdString();
    }
}

} // namespace
