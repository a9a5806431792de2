// A movie stored as it lies in a container is found twice: in the source's
// own bytes and in the member's (an image's files are searched as members
// only, the scan of the image's own bytes passing over them). It is
// listed once, with the member's provenance: the members that lead to it,
// its offset in the innermost one and the projector layout that places it.

#include "containers/ContainerSources.h"
#include "discovery/SourcePipeline.h"
#include "discovery/MovieSink.h"
#include "discovery/ScanProgress.h"
#include "support/HostileMovies.h"
#include "support/ProjectorWriter.h"
#include "support/RarWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <zlib.h>

namespace {

using namespace torvane;
using namespace torvane::test;

QByteArray Projector(const QByteArray &movie, uint32_t seed, qsizetype *movieOffset = nullptr)
{
    ProjectorWriter projector;
    projector.prefix(FakeProgramBytes(20000 + seed, seed)).movie(movie);
    if (movieOffset)
        *movieOffset = projector.movieOffset(0);
    return projector.bytes();
}

class StoredMovieProvenance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkdir("cd"));
    }

    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath("cd/" + name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    MovieList list(const QString &source)
    {
        MovieList movies;
        HeaderFactsMovieSink sink(movies);
        RunSourcePipeline(source, sink, m_report);
        return movies;
    }

    SourceReport m_report;

    QTemporaryDir m_folder;
};

TEST_F(StoredMovieProvenance, ProjectorsOnADiscEachNameTheirOwnMember)
{
    if (!HaveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed (Debian package xorriso)";
    // Two projectors with the same movie, and one with another: each listed
    // movie moves to its own member, none twice.
    const QByteArray movie = Movie();
    const QByteArray other = SwfWriter().setBackgroundColor({1, 2, 3}).showFrame().end().bytes();
    qsizetype offsets[3] = {};
    put("a.exe", Projector(movie, 1, &offsets[0]));
    put("b.exe", Projector(movie, 2, &offsets[1]));
    put("c.exe", Projector(other, 3, &offsets[2]));
    ASSERT_TRUE(RunTool(m_folder.path(), "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "disc.iso", "cd"}));

    const MovieList movies = list(m_folder.filePath("disc.iso"));
    ASSERT_EQ(movies.size(), 3);
    QStringList members;
    for (const embed_headinf &record : movies) {
        ASSERT_EQ(record.members.size(), 1);
        members << record.members.first();
        const qsizetype which = QStringLiteral("abc").indexOf(record.members.first().at(0));
        EXPECT_EQ(record.source_offset, offsets[which]) << qPrintable(record.members.first());
        EXPECT_EQ(record.projector, ProjectorKind::Windows);
    }
    members.sort();
    EXPECT_EQ(members, (QStringList{"a.exe", "b.exe", "c.exe"}));
}

// An image's files are read before the bytes around them: the progress the
// front end sees climbs with the files and never goes back.
TEST_F(StoredMovieProvenance, ProgressThroughAnImageOnlyMovesForward)
{
    if (!HaveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed (Debian package xorriso)";
    for (uint32_t i = 1; i <= 4; ++i)
        put(QStringLiteral("game%1.exe").arg(i), Projector(Movie(), i) + FakeProgramBytes(3 << 20, i));
    ASSERT_TRUE(RunTool(m_folder.path(), "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "disc.iso", "cd"}));
    const QString image = m_folder.filePath("disc.iso");

    MovieList movies;
    HeaderFactsMovieSink sink(movies);
    class Recorded final : public ScanProgress {
    public:
        explicit Recorded(const MovieList &listed) : m_listed(listed) {}
        void advanced(int64_t done, int64_t total) override
        {
            values.push_back(done);
            listedThen.push_back(m_listed.size());
            length = total;
        }
        QList<int64_t> values;
        QList<qsizetype> listedThen;  // movies listed at each report
        int64_t length = 0;

    private:
        const MovieList &m_listed;
    } recorded(movies);
    ScanProgress *previous = SetThreadScanProgress(&recorded);
    RunSourcePipeline(image, sink, m_report);
    SetThreadScanProgress(previous);

    EXPECT_EQ(movies.size(), 4);
    ASSERT_GE(recorded.values.size(), 4);
    EXPECT_TRUE(std::is_sorted(recorded.values.begin(), recorded.values.end()));
    EXPECT_LT(recorded.listedThen.first(), 4) << "the files tell how far the image has come as they are read";
    EXPECT_EQ(recorded.length, QFileInfo(image).size());
    EXPECT_GT(recorded.values.last(), recorded.length * 3 / 4);
}

// A file of an image whose own search met the work bound is not searched
// again as the image's bytes: what the file gave is listed once, under it,
// and the bound is told.
TEST_F(StoredMovieProvenance, AnImageFileWhoseSearchMetTheBoundIsListedOnce)
{
    if (!HaveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed (Debian package xorriso)";
    put("nested.bin", NestedPlainMovies(20000));
    ASSERT_TRUE(RunTool(m_folder.path(), "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "disc.iso", "cd"}));

    const MovieList movies = list(m_folder.filePath("disc.iso"));
    ASSERT_FALSE(movies.isEmpty());
    EXPECT_LT(movies.size(), 20000);
    for (const embed_headinf &record : movies)
        ASSERT_EQ(record.members, QStringList{"nested.bin"}) << record.source_offset;
    ASSERT_FALSE(m_report.problems().isEmpty());
    EXPECT_TRUE(m_report.problems()[0].describe().contains(QStringLiteral("stopped early")))
        << qPrintable(m_report.describe());
}

TEST_F(StoredMovieProvenance, AStoredZipInsideAStoredZipGivesTheInnermostMember)
{
    if (!HaveTool("zip"))
        GTEST_SKIP() << "zip is not installed (Debian package zip)";
    qsizetype offset = 0;
    put("game.exe", Projector(Movie(), 7, &offset));
    const QString cd = m_folder.filePath("cd");
    ASSERT_TRUE(RunTool(cd, "zip", {"-q", "-0", "inner.zip", "game.exe"}));
    ASSERT_TRUE(RunTool(cd, "zip", {"-q", "-0", "outer.zip", "inner.zip"}));

    const MovieList movies = list(cd + "/outer.zip");
    ASSERT_EQ(movies.size(), 1);
    EXPECT_EQ(movies[0].members, (QStringList{"inner.zip", "game.exe"}));
    EXPECT_EQ(movies[0].source_offset, offset);
    EXPECT_EQ(movies[0].projector, ProjectorKind::Windows);
}

// No member is too large to be searched: a movie deep in a 300 MiB file of
// an image (written sparse, so the test holds none of it) is listed as the
// member's.
TEST_F(StoredMovieProvenance, AMovieInAThreeHundredMebibyteMemberIsListedAsItsOwn)
{
    if (!HaveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed (Debian package xorriso)";
    const QByteArray movie = Movie();
    const int64_t at = int64_t{290} << 20;
    {
        QFile big(m_folder.filePath("cd/big.dat"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(int64_t{300} << 20));
        ASSERT_TRUE(big.seek(at));
        ASSERT_EQ(big.write(movie), movie.size());
    }
    ASSERT_TRUE(RunTool(m_folder.path(), "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "disc.iso", "cd"}));
    QFile::remove(m_folder.filePath("cd/big.dat"));

    const MovieList movies = list(m_folder.filePath("disc.iso"));
    QFile::remove(m_folder.filePath("disc.iso"));
    ASSERT_EQ(movies.size(), 1) << qPrintable(m_report.describe());
    EXPECT_EQ(movies[0].members, QStringList{"big.dat"});
    EXPECT_EQ(movies[0].source_offset, at);
}

// The same in a RAR member, which its back end hands over in pieces: the
// member streams through to a file whose zeros stay holes, whatever its
// size.
TEST_F(StoredMovieProvenance, AMovieInAThreeHundredMebibyteRarMemberIsListedAsItsOwn)
{
    const QByteArray movie = Movie();
    const int64_t at = int64_t{290} << 20;
    const int64_t size = int64_t{300} << 20;
    const QByteArray zeros(1 << 20, '\0');
    uLong crc = crc32(0L, Z_NULL, 0);
    for (int64_t done = 0; done < size;) {
        const bool movieHere = done == at;
        const QByteArray &piece = movieHere ? movie : zeros;
        const int64_t n = movieHere ? movie.size() : std::min<int64_t>(zeros.size(), (done < at ? at : size) - done);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.constData()), static_cast<uInt>(n));
        done += n;
    }
    RarWriterMember member;
    member.name = "big.dat";
    member.unpackVersion = 29;
    member.crc = static_cast<uint32_t>(crc);
    member.packedSize = static_cast<uint32_t>(size);
    member.unpackedSize = static_cast<uint64_t>(size);
    const QByteArray head = WriteStoredRar({member}, {.solid = false, .endBlock = false});
    const QString path = m_folder.filePath("big.rar");
    {
        QFile rar(path);
        ASSERT_TRUE(rar.open(QIODevice::WriteOnly));
        ASSERT_EQ(rar.write(head), head.size());
        ASSERT_TRUE(rar.resize(head.size() + size));
        ASSERT_TRUE(rar.seek(head.size() + at));
        ASSERT_EQ(rar.write(movie), movie.size());
    }

    const MovieList movies = list(path);
    QFile::remove(path);
    ASSERT_EQ(movies.size(), 1) << qPrintable(m_report.describe());
    EXPECT_EQ(movies[0].members, QStringList{"big.dat"});
    EXPECT_EQ(movies[0].source_offset, at);
}

} // namespace
