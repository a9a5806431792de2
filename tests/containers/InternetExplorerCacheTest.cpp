// Internet Explorer's cache: the index names each file of its cache
// folders with its address; the folder walk reads those folders through
// the index alone, so each movie is listed once.

#include "containers/ContainerFinder.h"
#include "containers/InternetExplorerCache.h"
#include "discovery/SourceWalk.h"

#include "support/IeCacheWriter.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// Checks the reading of an Internet Explorer cache against a small one laid out in a temporary
// folder. The fixture writes an index that names two folders, the files in them, and a third
// folder the index leaves out. The tests then open the index as a container, walk the whole tree,
// or overwrite the index with cut and altered copies. The helper that writes the files replaces
// what is there, and its assertions end the helper, not the calling test.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class InternetExplorerCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        cache = m_folder.path() + "/Content.IE5";
        // The number in each entry picks its folder by position: 0 is Q1W2E3R4, 1 is ZXCVBNM0. The
        // second folder is written in lower case on disk, so the index and the disk agree only
        // when case is ignored.
        Write(cache + "/index.dat",
              IeCacheIndex({"Q1W2E3R4", "ZXCVBNM0"}, {{"http://games.example.com/orbit.swf", 0, "orbit[1].swf"},
                                                      {"http://games.example.com/a/b/", 1, "index[1].htm"}}));
        Write(cache + "/Q1W2E3R4/orbit[1].swf", orbit);
        Write(cache + "/zxcvbnm0/index[1].htm", "<html></html>");
        // Lies in an indexed folder but has no entry in the index, so it can be found only by
        // listing the folder itself.
        Write(cache + "/zxcvbnm0/stray.swf", stray);
        // A folder the index does not name is walked as any other.
        Write(cache + "/Elsewhere/other.swf", stray);
    }

    QTemporaryDir m_folder;
    QString cache;
    QByteArray orbit = ColouredRectangleMovie({0, 4000, 0, 3000}, {0, 0, 0}, {0, 200, 0}, 24, false);
    // Differs from the other movie only in its last colour, so unpacking the wrong file of the two
    // would show.
    QByteArray stray = ColouredRectangleMovie({0, 4000, 0, 3000}, {0, 0, 0}, {0, 0, 200}, 24, false);
};

TEST_F(InternetExplorerCache, IndexListsEveryFileOfItsFoldersWithTheAddressItGives)
{
    const QString index = cache + "/index.dat";
    // The second name comes back as the disk spells it, not in the capitals of the index.
    EXPECT_EQ(InternetExplorerCacheFolders(index), (QStringList{"Q1W2E3R4", "zxcvbnm0"}));
    const QByteArray bytes = [&] {
        QFile file(index);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(bytes)));
    ASSERT_FALSE(spots.isEmpty());
    EXPECT_EQ(spots.first().format, ContainerFormat::InternetExplorerCache);

    InternetExplorerCacheContainer container(ContainerBytes::InFile(index, 0, bytes.size()));
    ASSERT_TRUE(container.open()) << container.lastError().toStdString();
    QHash<QString, ContainerMember> byName;
    for (const ContainerMember &member : container.members())
        byName.insert(member.name, member);
    // Two files with entries plus the stray one; the movie in the folder the index does not name
    // must not be among them.
    ASSERT_EQ(byName.size(), 3);
    EXPECT_EQ(byName["orbit[1].swf"].url, "http://games.example.com/orbit.swf");
    EXPECT_EQ(byName["index[1].htm"].url, "http://games.example.com/a/b/");
    EXPECT_EQ(byName["stray.swf"].url, "");
    EXPECT_EQ(container.unpack(byName["orbit[1].swf"], 1 << 20), orbit);
    EXPECT_EQ(container.unpack(byName["stray.swf"], 1 << 20), stray);
}

TEST_F(InternetExplorerCache, FolderWalkLeavesTheIndexedFoldersToTheIndex)
{
    QStringList walked;
    for (const WalkedSource &source : WalkSources({m_folder.path()}).sources)
        walked.push_back(QDir(m_folder.path()).relativeFilePath(source.path));
    // The order counts too. The index stands for the two folders it names, so neither the orbit
    // movie nor the stray one appears as a source of its own.
    EXPECT_EQ(walked, (QStringList{"Content.IE5/Elsewhere/other.swf", "Content.IE5/index.dat"}));
}

TEST_F(InternetExplorerCache, AnIndexInMemoryOrBrokenOpensNothing)
{
    const QByteArray index = [&] {
        QFile file(cache + "/index.dat");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Inside another container: no folders beside it.
    InternetExplorerCacheContainer inMemory(ContainerBytes::InMemory(index, 0, index.size()));
    // The same bytes open from disk in the test above, so the refusal comes from where they lie,
    // not from what they hold.
    EXPECT_FALSE(inMemory.open());
    EXPECT_FALSE(inMemory.lastError().isEmpty());
    // Cut and lying indexes: libmsiecf refuses them or lists what it can.
    for (const qsizetype keep : {qsizetype(30), qsizetype(0x300), qsizetype(0x4010), index.size() - 100}) {
        Write(cache + "/index.dat", index.left(keep));
        // The result is not checked: on a cut index the call just has to return.
        InternetExplorerCacheFolders(cache + "/index.dat");
        InternetExplorerCacheContainer cut(ContainerBytes::InFile(cache + "/index.dat", 0, keep));
        // A cut index may open or be refused; if it opens, an address may stand only beside a name
        // that the whole index pairs with one.
        if (cut.open()) {
            for (const ContainerMember &member : cut.members())
                EXPECT_TRUE(member.url.isEmpty() || member.name == "orbit[1].swf" || member.name == "index[1].htm");
        }
    }
    QByteArray lying = index;
    // Stored low byte first, these four bytes read as 0x7FFFFFFF, or 2,147,483,647.
    lying.replace(72, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));  // folders
    lying.replace(28, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));  // file size
    Write(cache + "/index.dat", lying);
    InternetExplorerCacheContainer liar(ContainerBytes::InFile(cache + "/index.dat", 0, lying.size()));
    // Refused before libmsiecf sizes a table of two billion folders.
    EXPECT_FALSE(liar.open());
}

} // namespace
