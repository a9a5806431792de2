// Entry names and the proposed destination derived from a source's path.

#include "output/SourceNaming.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

struct NamingCase {
    const char *path;
    const char *entry0;
    const char *destination;
};

std::ostream &operator<<(std::ostream &os, const NamingCase &c)
{
    return os << c.path;
}

class SourceNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(SourceNaming, NamesEntriesAndDestination)
{
    const QString path = QString::fromUtf8(GetParam().path);
    EXPECT_EQ(MovieEntryName(SourceBaseName(path), 0), QString::fromUtf8(GetParam().entry0));
    EXPECT_EQ(RemoveExtension(path), QString::fromUtf8(GetParam().destination));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SourceNaming,
    testing::Values(NamingCase{"/games/Space Game.exe", "Space Game[0].swf", "/games/Space Game"},
                    NamingCase{"/games/a.b.exe", "a.b[0].swf", "/games/a.b"},
                    NamingCase{"/games/noext", "noext[0].swf", "/games/noext"},
                    NamingCase{"/dir.d/noext", "noext[0].swf", "/dir.d/noext"},
                    NamingCase{"relative.exe", "relative[0].swf", "relative"},
                    NamingCase{"/games/trailing.", "trailing[0].swf", "/games/trailing"},
                    NamingCase{"/games/100%2 fun.exe", "100%2 fun[0].swf", "/games/100%2 fun"}));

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

TEST(SourceNaming, IndexIsDecimalWithoutGrouping)
{
    EXPECT_EQ(MovieEntryName(QStringLiteral("g"), 1234), QStringLiteral("g[1234].swf"));
}

} // namespace
