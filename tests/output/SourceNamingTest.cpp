// Entry names and the proposed destination derived from a source's path.

#include "output/SourceNaming.h"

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

TEST(SourceNaming, IndexIsDecimalWithoutGrouping)
{
    EXPECT_EQ(MovieEntryName(QStringLiteral("g"), 1234), QStringLiteral("g[1234].swf"));
}

} // namespace
