// Where projectors of each platform keep their movie: the Windows trailer,
// the two Linux layouts, the Mac bundle's movie name; and lengths that the
// bytes cannot hold.

#include "movies/ProjectorLayout.h"

#include "support/CaseName.h"
#include "support/LinuxProjectorWriter.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

ByteView View(const QByteArray &bytes)
{
    return ByteView(QByteArrayView(bytes));
}

QByteArray Movie(bool compressed = false)
{
    return ColouredRectangleMovie({0, 3000, 0, 2000}, {0, 0, 255}, {255, 255, 0}, 30, compressed);
}

struct LayoutCase {
    std::string name;
    std::function<QByteArray()> bytes;
    QList<ProjectorMovie> expected;
};

void PrintTo(const LayoutCase &row, std::ostream *os)
{
    *os << row.name;
}

class ProjectorLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ProjectorLayouts, PlaceTheMoviesTheirLayoutNames)
{
    const QByteArray bytes = GetParam().bytes();
    EXPECT_EQ(FindProjectorMovies(View(bytes)), GetParam().expected);
    // Asked at one offset, the same layouts answer, and nothing else does.
    for (const ProjectorMovie &movie : GetParam().expected)
        EXPECT_EQ(ProjectorMovieAt(View(bytes), movie.offset), movie);
    EXPECT_FALSE(ProjectorMovieAt(View(bytes), 1));
}

const qsizetype kPrefix = 5000;

INSTANTIATE_TEST_SUITE_P(
    Platforms, ProjectorLayouts,
    ::testing::Values(
        LayoutCase{.name = "WindowsTrailerAfterTheMovie",
                   .bytes = [] { return ProjectorWriter().prefix(FakeProgramBytes(kPrefix)).movie(Movie()).bytes(); },
                   .expected = {{ProjectorKind::Windows, kPrefix, Movie().size()}}},
        LayoutCase{.name = "WindowsTrailerWithACompressedMovieStatesItsStoredLength",
                   .bytes = [] { return ProjectorWriter().prefix(FakeProgramBytes(kPrefix)).movie(Movie(true)).bytes(); },
                   .expected = {{ProjectorKind::Windows, kPrefix, Movie(true).size()}}},
        LayoutCase{.name = "WindowsTrailerLongerThanTheFileIsNoLayout",
                   .bytes = [] { return FakeProgramBytes(100) + Movie() + ProjectorTrailer(0x7FFFFFF0); }, .expected = {}},
        LayoutCase{.name = "WindowsTrailerPointingAtNoMovieIsNoLayout",
                   .bytes = [] { return FakeProgramBytes(kPrefix) + ProjectorTrailer(1000); }, .expected = {}},
        LayoutCase{.name = "Linux32BitLengthAndMagicBeforeTheMovie",
                   .bytes = [] { return LinuxProjector(Movie(), false); },
                   .expected = {{ProjectorKind::Linux, LinuxProjectorMovieOffset(false), Movie().size()}}},
        LayoutCase{.name = "Linux64BitLengthMagicAndOnesBeforeTheMovie",
                   .bytes = [] { return LinuxProjector(Movie(true), true); },
                   .expected = {{ProjectorKind::Linux, LinuxProjectorMovieOffset(true), Movie(true).size()}}},
        LayoutCase{.name = "LinuxLengthPastTheEndIsNoLayout",
                   .bytes = [] { return LinuxProjector(Movie(), true, qint64{1} << 40); }, .expected = {}},
        LayoutCase{.name = "LinuxLengthShorterThanAMovieHeaderIsNoLayout",
                   .bytes = [] { return LinuxProjector(Movie(), false, 4); }, .expected = {}},
        LayoutCase{.name = "MagicWithoutAMovieBehindItIsNoLayout",
                   .bytes = [] { return ElfStub(false) + QByteArray("\x10\x00\x00\x00\x56\x34\x12\xFA", 8) + QByteArray(64, 'x'); },
                   .expected = {}}),
    CaseName{});

TEST(ProjectorLayouts, OnlyTheLastTrailerOfAWindowsProjectorCounts)
{
    const QByteArray bytes = ProjectorWriter().prefix(FakeProgramBytes(kPrefix)).movie(Movie()).bytes();
    const auto movie = WindowsProjectorMovie(View(bytes));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->offset, kPrefix);
    EXPECT_FALSE(WindowsProjectorMovie(View(bytes.chopped(1))));
}

TEST(ProjectorLayouts, MacBundleMovieIsNamedByItsLastThreeParts)
{
    EXPECT_TRUE(IsMacProjectorMovieName("Game.app/Contents/Resources/movie.swf"));
    EXPECT_TRUE(IsMacProjectorMovieName("disc\\Game.app\\contents\\resources\\Movie.SWF"));
    EXPECT_FALSE(IsMacProjectorMovieName("Contents/Resources/intro.swf"));
    EXPECT_FALSE(IsMacProjectorMovieName("Resources/movie.swf"));
    EXPECT_FALSE(IsMacProjectorMovieName("movie.swf"));
}

} // namespace
