#include "output/DirectoryPath.h"

#include <gtest/gtest.h>

#include <ostream>

namespace torvane {
namespace {

struct PathCase {
    const char16_t *path;
    bool valid;
};

void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.path).toStdString() << '"';
}

class WindowsPathRules : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsPathRules, JudgesPath)
{
    EXPECT_EQ(IsValidWindowsDirectoryPath(QString::fromUtf16(GetParam().path)), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsPathRules, ::testing::Values(
    PathCase{u"C:", true},
    PathCase{u"c:\\out\\movies", true},
    PathCase{u"C:\\out\\movies\\", true},
    PathCase{u"C:\\", true},
    PathCase{u"\\\\a\\b", true},
    PathCase{u"\\\\host\\share\\out", true},
    PathCase{u"\\\\ab", false},
    PathCase{u"", false},
    PathCase{u"C", false},
    PathCase{u"out", false},
    PathCase{u"movies\\new", false},
    PathCase{u"1:\\out", false},
    PathCase{u"\\out\\movies", false},
    PathCase{u"C:\\a\\\\b", false},
    PathCase{u"C:\\\\", false},
    PathCase{u"\\\\\\\\a", false},
    PathCase{u"C:\\a\tb", false},
    PathCase{u"C:\\a\x1f", false},
    PathCase{u"C:\\a/b", false},
    PathCase{u"C:\\a:b", false},
    PathCase{u"C:\\a*b", false},
    PathCase{u"C:\\a?b", false},
    PathCase{u"C:\\a\"b", false},
    PathCase{u"C:\\a<b", false},
    PathCase{u"C:\\a>b", false},
    PathCase{u"C:\\a|b", false},
    PathCase{u"C:\\Spiele \u00e4 \u4e2d", true},
    PathCase{u"C:\\trailing dot. ", true}));

class PosixPathRules : public ::testing::TestWithParam<PathCase> {};

TEST_P(PosixPathRules, JudgesPath)
{
    EXPECT_EQ(IsValidPosixDirectoryPath(QString::fromUtf16(GetParam().path)), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, PosixPathRules, ::testing::Values(
    PathCase{u"/", true},
    PathCase{u"/home/user/Space Game", true},
    PathCase{u"/tmp/out/", true},
    PathCase{u"/media/usb/a:b*c?d\"e<f>g|h\\i", true},
    PathCase{u"/home/\u00fcber/\u4e2d", true},
    PathCase{u"", false},
    PathCase{u"out", false},
    PathCase{u"movies/new", false},
    PathCase{u"./out", false},
    PathCase{u"C:\\out", false},
    PathCase{u"//server/share", false},
    PathCase{u"/a//b", false},
    PathCase{u"/a/b//", false},
    PathCase{u"/a\tb", false},
    PathCase{u"/a\nb", false},
    PathCase{u"/a\x7f" u"b", true}));

TEST(PosixPathRules, RefusesNulInsideThePath)
{
    EXPECT_FALSE(IsValidPosixDirectoryPath(QStringLiteral("/a") + QChar(0) + QStringLiteral("b")));
}

TEST(PathRules, NativeRulesAreThePlatformsOwn)
{
    EXPECT_EQ(IsValidDirectoryPath(QStringLiteral("/tmp")), kNativePathStyle == PathStyle::Posix);
    EXPECT_EQ(IsValidDirectoryPath(QStringLiteral("C:\\tmp")), kNativePathStyle == PathStyle::Windows);
}

struct LevelsCase {
    PathStyle style;
    const char16_t *path;
    std::vector<const char16_t *> levels;
};

void PrintTo(const LevelsCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.path).toStdString() << '"';
}

class DirectoryLevels : public ::testing::TestWithParam<LevelsCase> {};

TEST_P(DirectoryLevels, AreTestedShallowestFirst)
{
    QStringList expected;
    for (const char16_t *level : GetParam().levels)
        expected.append(QString::fromUtf16(level));
    EXPECT_EQ(DirectoryTreeLevels(QString::fromUtf16(GetParam().path), GetParam().style), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryLevels, ::testing::Values(
    LevelsCase{PathStyle::Windows, u"C:", {u"C:"}},
    LevelsCase{PathStyle::Windows, u"C:\\out\\movies", {u"C:", u"C:\\out", u"C:\\out\\movies"}},
    LevelsCase{PathStyle::Windows, u"C:\\out\\movies\\",
               {u"C:", u"C:\\out", u"C:\\out\\movies", u"C:\\out\\movies\\"}},
    LevelsCase{PathStyle::Windows, u"\\\\host\\share\\out",
               {u"\\\\host", u"\\\\host\\share", u"\\\\host\\share\\out"}},
    LevelsCase{PathStyle::Posix, u"/", {u"/"}},
    LevelsCase{PathStyle::Posix, u"/a/b/c", {u"/a", u"/a/b", u"/a/b/c"}},
    LevelsCase{PathStyle::Posix, u"/a/b/", {u"/a", u"/a/b", u"/a/b/"}}));

} // namespace
} // namespace torvane
