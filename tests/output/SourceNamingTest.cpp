// Entry names and the proposed destination derived from a source's path.
// Both front ends name through these functions: the window with the paths
// its file dialog and drops give (absolute), the CLI with what was typed
// (also relative, and non-ASCII as the shell passed it).

#include "output/SourceNaming.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

struct NamingCase {
    const char *name;
    const char *path;
    const char *baseName;
    const char *entry0;       // the list entry and file name of movie 0
    const char *destination;  // proposed beside the source
};

void PrintTo(const NamingCase &c, std::ostream *os)
{
    *os << c.path;
}

class SourceNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(SourceNaming, NamesEntriesAndDestinationAfterTheLastComponent)
{
    const NamingCase &c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(SourceBaseName(path), QString::fromUtf8(c.baseName));
    EXPECT_EQ(MovieEntryName(SourceBaseName(path), 0), QString::fromUtf8(c.entry0));
    EXPECT_EQ(RemoveExtension(path), QString::fromUtf8(c.destination));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SourceNaming,
    testing::Values(
        // Shared by both front ends.
        NamingCase{.name = "SpaceInTheName", .path = "/games/Space Game.exe", .baseName = "Space Game",
                   .entry0 = "Space Game[0].swf", .destination = "/games/Space Game"},
        NamingCase{.name = "OnlyTheLastExtension", .path = "/games/a.b.exe", .baseName = "a.b",
                   .entry0 = "a.b[0].swf", .destination = "/games/a.b"},
        NamingCase{.name = "NoExtension", .path = "/games/projector", .baseName = "projector",
                   .entry0 = "projector[0].swf", .destination = "/games/projector"},
        NamingCase{.name = "FullStopInAFolderOnly", .path = "/games.old/projector", .baseName = "projector",
                   .entry0 = "projector[0].swf", .destination = "/games.old/projector"},
        // The window: a dialog gives any name a file system holds.
        NamingCase{.name = "WindowTrailingFullStop", .path = "/games/trailing.", .baseName = "trailing",
                   .entry0 = "trailing[0].swf", .destination = "/games/trailing"},
        NamingCase{.name = "WindowPercentSignsStayText", .path = "/games/100%2 fun.exe",
                   .baseName = "100%2 fun",
                   .entry0 = "100%2 fun[0].swf", .destination = "/games/100%2 fun"},
        // The CLI: a name as typed, relative or not ASCII.
        NamingCase{.name = "CliRelativeName", .path = "game.exe", .baseName = "game", .entry0 = "game[0].swf",
                   .destination = "game"},
        NamingCase{.name = "CliNonAsciiAndPercentSigns", .path = "/games/100%2 \xc3\xbc.exe",
                   .baseName = "100%2 \xc3\xbc", .entry0 = "100%2 \xc3\xbc[0].swf",
                   .destination = "/games/100%2 \xc3\xbc"}),
    torvane::test::CaseName());

struct DestinationCase {
    const char *name;
    const char *path;
    const char *destination;
};

class DefaultDestinationOf : public testing::TestWithParam<DestinationCase> {};

TEST_P(DefaultDestinationOf, IsNeitherTheSourceNorItsParent)
{
    const QString path = QString::fromUtf8(GetParam().path);
    const QString destination = DefaultDestination(path);
    EXPECT_EQ(destination, QString::fromUtf8(GetParam().destination));
    EXPECT_NE(destination, path);
    EXPECT_NE(destination, path.left(path.lastIndexOf(u'/')));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DefaultDestinationOf,
    testing::Values(
        DestinationCase{.name = "Extension", .path = "/games/Space Game.exe", .destination = "/games/Space Game"},
        DestinationCase{.name = "NoExtension", .path = "/games/noext", .destination = "/games/noext movies"},
        DestinationCase{.name = "NoExtensionInADottedFolder", .path = "/dir.d/noext", .destination = "/dir.d/noext movies"},
        DestinationCase{.name = "NothingBeforeTheExtension", .path = "/games/.exe", .destination = "/games/.exe movies"},
        DestinationCase{.name = "RelativeNothingBefore", .path = ".exe", .destination = ".exe movies"},
        DestinationCase{.name = "TrailingFullStop", .path = "/games/trailing.", .destination = "/games/trailing"}),
    torvane::test::CaseName());

TEST(SourceNaming, IndexIsDecimalWithoutGroupingAndTheNameIsNoFormat)
{
    EXPECT_EQ(MovieEntryName(QStringLiteral("g"), 1234), QStringLiteral("g[1234].swf"));
    EXPECT_EQ(MovieEntryName(QStringLiteral("a%2b%1"), 12), QStringLiteral("a%2b%1[12].swf"));
}

// Several sources extracted at once: each its own folder, the same name
// twice numbered, one source with -o straight into the folder given.
struct BatchCase {
    const char *name;
    QStringList sources;
    const char *outputDir;
    bool inBatch;
    QStringList destinations;
};

class BatchDestinationsOf : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchDestinationsOf, AreDistinctFoldersNamedAfterTheSources)
{
    const BatchCase &c = GetParam();
    EXPECT_EQ(BatchDestinations(c.sources, QString::fromUtf8(c.outputDir), c.inBatch), c.destinations);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BatchDestinationsOf,
    testing::Values(
        BatchCase{"BesideEachSource", {"/a/game.exe", "/b/game.exe"}, "", true, {"/a/game", "/b/game"}},
        BatchCase{"OneSourceIntoTheFolderGiven", {"/a/game.exe"}, "/out", false, {"/out"}},
        BatchCase{"SeveralIntoTheFolderGiven", {"/a/game.exe", "/b/other.exe"}, "/out", true,
                  {"/out/game", "/out/other"}},
        BatchCase{"SameNameTwiceIsNumbered", {"/a/game.exe", "/b/game.exe", "/c/game.swf"}, "/out", true,
                  {"/out/game", "/out/game (2)", "/out/game (3)"}},
        // A folder named with a control character could not be made.
        BatchCase{"ControlCharactersInTheNameBecomeUnderscores",
                  {"/a/new\nline.exe", "/b/\x1b[31mred\x7f.exe", "/c/ok\xc2\x85.exe"}, "", true,
                  {"/a/new_line", "/b/_[31mred_", "/c/ok_"}},
        BatchCase{"SafeNamesUnderTheFolderGiven", {"/a/x\ty.exe", "/b/x\ny.exe"}, "/out", true,
                  {"/out/x_y", "/out/x_y (2)"}},
        BatchCase{"OrdinaryNamesUnchanged", {"/a/Größe – 2.exe", "/b/noext"}, "", true,
                  {"/a/Größe – 2", "/b/noext movies"}}),
    torvane::test::CaseName());

} // namespace
