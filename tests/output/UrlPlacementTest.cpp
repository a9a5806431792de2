/*
 * Checks how a movie's web address becomes a list of folder levels ending in a file name, or is
 * refused when it could lead outside the destination. The table drives UrlPlacement, which judges
 * one address by itself. The last test drives UrlPlacements, which remembers the places it has
 * given out and numbers repeats, so there the order of calls decides the result.
 */
#include "output/UrlPlacement.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace torvane {
namespace {

struct PlacementCase {
    const char *name;
    QString url;
    QStringList levels;  // empty: the address is not followed
};

class AddressPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(AddressPlacement, StaysInsideTheDestinationOrIsRefused)
{
    const PlacementCase &row = GetParam();
    const std::optional<QStringList> placed = UrlPlacement(row.url, QStringLiteral("page[0].swf"));
    // The streamed text is evaluated only on failure, when placed does hold a value, so the
    // dereference is valid. In the other branch value_or turns an unexpected refusal into an
    // ordinary mismatch.
    if (row.levels.isEmpty())
        EXPECT_FALSE(placed) << placed->join(u'/').toStdString();
    else
        EXPECT_EQ(placed.value_or(QStringList()), row.levels);
}

// One character more than the 255 bytes that common file systems allow for a name.
const QString kLong = QString(256, u'a');

// Levels are judged after decoding: \"a%2F..%2F..%2Fx.swf\" is one level in the address but would
// be several in a path, so it is refused. Empty and \".\" levels are dropped, whereas \"..\"
// refuses the whole address instead of being resolved. The row with too many levels has 40 folders
// and a file name below the host.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressPlacement,
    ::testing::Values(
        PlacementCase{"plain", QStringLiteral("http://www.example.com/games/fly.swf"),
                      {QStringLiteral("www.example.com"), QStringLiteral("games"), QStringLiteral("fly.swf")}},
        PlacementCase{"userPortAndCaseLeftOut", QStringLiteral("http://me:pw@Games.Example.COM:8080/a.swf?v=2#top"),
                      {QStringLiteral("games.example.com"), QStringLiteral("a.swf")}},
        PlacementCase{"decodedNames", QStringLiteral("https://example.com/my%20games/%C3%A9t%C3%A9.swf"),
                      {QStringLiteral("example.com"), QStringLiteral("my games"), QStringLiteral("été.swf")}},
        PlacementCase{"emptyAndDotLevelsDropped", QStringLiteral("http://example.com//a/./b.swf"),
                      {QStringLiteral("example.com"), QStringLiteral("a"), QStringLiteral("b.swf")}},
        PlacementCase{"folderKeepsTheListName", QStringLiteral("http://example.com/games/"),
                      {QStringLiteral("example.com"), QStringLiteral("games"), QStringLiteral("page[0].swf")}},
        PlacementCase{"hostAlone", QStringLiteral("http://example.com"),
                      {QStringLiteral("example.com"), QStringLiteral("page[0].swf")}},
        PlacementCase{"internationalHostInAscii", QStringLiteral("http://bücher.example/a.swf"),
                      {QStringLiteral("xn--bcher-kva.example"), QStringLiteral("a.swf")}},
        PlacementCase{"dotDot", QStringLiteral("http://example.com/a/../../../etc/x.swf"), {}},
        PlacementCase{"encodedDotDot", QStringLiteral("http://example.com/%2e%2e/%2E%2E/x.swf"), {}},
        PlacementCase{"encodedSlash", QStringLiteral("http://example.com/a%2F..%2F..%2Fx.swf"), {}},
        PlacementCase{"encodedBackslash", QStringLiteral("http://example.com/..%5C..%5Cx.swf"), {}},
        PlacementCase{"controlCharacter", QStringLiteral("http://example.com/a%0Ab.swf"), {}},
        PlacementCase{"nulByte", QStringLiteral("http://example.com/a%00.swf"), {}},
        PlacementCase{"c1Control", QStringLiteral("http://example.com/a%C2%9B.swf"), {}},
        PlacementCase{"relative", QStringLiteral("games/fly.swf"), {}},
        PlacementCase{"absolutePathOnly", QStringLiteral("/etc/passwd"), {}},
        PlacementCase{"fileScheme", QStringLiteral("file:///etc/passwd"), {}},
        PlacementCase{"ipv6Host", QStringLiteral("http://[::1]/a.swf"), {}},
        PlacementCase{"overLongName", QStringLiteral("http://example.com/") + kLong, {}},
        PlacementCase{"tooManyLevels", QStringLiteral("http://example.com/") + QStringLiteral("a/").repeated(40) + u'x',
                      {}},
        PlacementCase{"notAnAddress", QStringLiteral("http://exa mple.com/a.swf"), {}}),
    test::CaseName{});

TEST(AddressPlacements, RepeatedAddressIsNumberedBeforeTheExtension)
{
    UrlPlacements placements;
    const QStringList swf{QStringLiteral("h"), QStringLiteral("fly.swf")};
    const QStringList bare{QStringLiteral("h"), QStringLiteral("fly")};
    const QStringList hidden{QStringLiteral("h"), QStringLiteral(".swf")};
    // The first use of a place keeps its name and later ones count from 2. \"fly\" and \"fly.swf\"
    // are different places, so \"fly\" starts unnumbered even after three of the other. In
    // \".swf\" nothing precedes the full stop, so the whole name counts as the stem and the number
    // goes at its end.
    EXPECT_EQ(placements.place(swf), swf);
    EXPECT_EQ(placements.place(swf).last(), QStringLiteral("fly (2).swf"));
    EXPECT_EQ(placements.place(swf).last(), QStringLiteral("fly (3).swf"));
    EXPECT_EQ(placements.place(bare), bare);
    EXPECT_EQ(placements.place(bare).last(), QStringLiteral("fly (2)"));
    EXPECT_EQ(placements.place(hidden), hidden);
    EXPECT_EQ(placements.place(hidden).last(), QStringLiteral(".swf (2)"));
    // Another folder is another place.
    EXPECT_EQ(placements.place({QStringLiteral("g"), QStringLiteral("fly.swf")}).last(), QStringLiteral("fly.swf"));
}

} // namespace
} // namespace torvane
