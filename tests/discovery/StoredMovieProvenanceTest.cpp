// A movie stored as it lies in a container is found twice: in the source's
// own bytes and in the member's. It is listed once, from the first find,
// but with the member's provenance: the members that lead to it, its
// offset in the innermost one and the projector layout that places it.

#include "containers/ContainerSources.h"
#include "discovery/ContainerMovies.h"
#include "discovery/MovieSink.h"
#include "support/ProjectorWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        FindMoviesInSourceAndContainers(source, sink);
        return movies;
    }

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

} // namespace
