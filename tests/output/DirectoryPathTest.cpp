/*
 * Checks the rules for directory paths as pure string work, without touching a disk. The Windows
 * and POSIX rules are called by name or chosen by a style argument, so both sets run on whichever
 * platform builds the tests; only the native check depends on the platform. Tables of cases feed
 * one small test body each, first for validity and then for how a path is split into the levels of
 * its tree.
 */
#include "output/DirectoryPath.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace torvane {
namespace {

// Paths are zero-terminated UTF-16 literals, so one with a zero character inside cannot be a row
// here; it would be cut at that point.
struct PathCase {
    const char *name;
    const char16_t *path;
    bool valid;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase. Failures then show the path instead of the struct's raw bytes.
void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.path).toStdString() << '"';
}

class WindowsPathRules : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsPathRules, JudgesPath)
{
    EXPECT_EQ(IsValidWindowsDirectoryPath(QString::fromUtf16(GetParam().path)), GetParam().valid);
}

// Each backslash is doubled in the source: the shortest share is really \\a\b. A path must start
// with a letter and colon, or with two backslashes, a server and a share, so \\ab fails for lack
// of a share. One final separator is accepted, but two in a row after the start make an empty
// level and fail. The colon is allowed only after the drive letter. The final dot and space pass,
// so validity here does not mean that Windows would keep the name unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, WindowsPathRules, ::testing::Values(
    PathCase{.name = "DriveAlone", .path = u"C:", .valid = true},
    PathCase{.name = "LowerCaseDrive", .path = u"c:\\out\\movies", .valid = true},
    PathCase{.name = "TrailingSeparator", .path = u"C:\\out\\movies\\", .valid = true},
    PathCase{.name = "DriveRoot", .path = u"C:\\", .valid = true},
    PathCase{.name = "ShortestShare", .path = u"\\\\a\\b", .valid = true},
    PathCase{.name = "FolderOnAShare", .path = u"\\\\host\\share\\out", .valid = true},
    PathCase{.name = "ServerWithoutShare", .path = u"\\\\ab", .valid = false},
    PathCase{.name = "Empty", .path = u"", .valid = false},
    PathCase{.name = "LetterWithoutColon", .path = u"C", .valid = false},
    PathCase{.name = "RelativeName", .path = u"out", .valid = false},
    PathCase{.name = "RelativePath", .path = u"movies\\new", .valid = false},
    PathCase{.name = "DigitForDrive", .path = u"1:\\out", .valid = false},
    PathCase{.name = "RootWithoutDrive", .path = u"\\out\\movies", .valid = false},
    PathCase{.name = "EmptyLevel", .path = u"C:\\a\\\\b", .valid = false},
    PathCase{.name = "DoubleSeparatorAfterDrive", .path = u"C:\\\\", .valid = false},
    PathCase{.name = "FourSeparators", .path = u"\\\\\\\\a", .valid = false},
    PathCase{.name = "Tab", .path = u"C:\\a\tb", .valid = false},
    PathCase{.name = "ControlCharacter", .path = u"C:\\a\x1f", .valid = false},
    PathCase{.name = "Slash", .path = u"C:\\a/b", .valid = false},
    PathCase{.name = "ColonInAName", .path = u"C:\\a:b", .valid = false},
    PathCase{.name = "Asterisk", .path = u"C:\\a*b", .valid = false},
    PathCase{.name = "QuestionMark", .path = u"C:\\a?b", .valid = false},
    PathCase{.name = "Quote", .path = u"C:\\a\"b", .valid = false},
    PathCase{.name = "LessThan", .path = u"C:\\a<b", .valid = false},
    PathCase{.name = "GreaterThan", .path = u"C:\\a>b", .valid = false},
    PathCase{.name = "Bar", .path = u"C:\\a|b", .valid = false},
    PathCase{.name = "NonAsciiLetters", .path = u"C:\\Spiele \u00e4 \u4e2d", .valid = true},
    PathCase{.name = "TrailingDotAndSpace", .path = u"C:\\trailing dot. ", .valid = true}),
    torvane::test::CaseName());

class PosixPathRules : public ::testing::TestWithParam<PathCase> {};

TEST_P(PosixPathRules, JudgesPath)
{
    EXPECT_EQ(IsValidPosixDirectoryPath(QString::fromUtf16(GetParam().path)), GetParam().valid);
}

// The path must start with exactly one slash, and a doubled slash fails at the start, in the
// middle or at the end. Characters reserved on Windows are ordinary here, backslash included. Tab
// and line break are refused, yet 0x7F is accepted. That literal is split in two because a hex
// escape takes in as many hex digits as follow: joined, the b would make it the single character
// 0x7FB.
INSTANTIATE_TEST_SUITE_P(Cases, PosixPathRules, ::testing::Values(
    PathCase{.name = "Root", .path = u"/", .valid = true},
    PathCase{.name = "Spaces", .path = u"/home/user/Space Game", .valid = true},
    PathCase{.name = "TrailingSlash", .path = u"/tmp/out/", .valid = true},
    PathCase{.name = "WindowsReservedCharacters", .path = u"/media/usb/a:b*c?d\"e<f>g|h\\i", .valid = true},
    PathCase{.name = "NonAsciiLetters", .path = u"/home/\u00fcber/\u4e2d", .valid = true},
    PathCase{.name = "Empty", .path = u"", .valid = false},
    PathCase{.name = "RelativeName", .path = u"out", .valid = false},
    PathCase{.name = "RelativePath", .path = u"movies/new", .valid = false},
    PathCase{.name = "DotRelative", .path = u"./out", .valid = false},
    PathCase{.name = "WindowsPath", .path = u"C:\\out", .valid = false},
    PathCase{.name = "DoubleSlashAtTheStart", .path = u"//server/share", .valid = false},
    PathCase{.name = "EmptyLevel", .path = u"/a//b", .valid = false},
    PathCase{.name = "DoubleTrailingSlash", .path = u"/a/b//", .valid = false},
    PathCase{.name = "Tab", .path = u"/a\tb", .valid = false},
    PathCase{.name = "LineBreak", .path = u"/a\nb", .valid = false},
    PathCase{.name = "DeleteCharacter", .path = u"/a\x7f" u"b", .valid = true}),
    torvane::test::CaseName());

TEST(PosixPathRules, RefusesNulInsideThePath)
{
    // The zero character is added as a QChar, so the string keeps its full length of four and the
    // check has to look beyond the zero.
    EXPECT_FALSE(IsValidPosixDirectoryPath(QStringLiteral("/a") + QChar(0) + QStringLiteral("b")));
}

TEST(PathRules, NativeRulesAreThePlatformsOwn)
{
    // Comparing with the native style lets one test serve both platforms: each path must be
    // accepted where its style is native and refused elsewhere, with no conditional compilation.
    EXPECT_EQ(IsValidDirectoryPath(QStringLiteral("/tmp")), kNativePathStyle == PathStyle::Posix);
    EXPECT_EQ(IsValidDirectoryPath(QStringLiteral("C:\\tmp")), kNativePathStyle == PathStyle::Windows);
}

// The levels are full paths from the root down, not single names, and are listed in the order
// expected.
struct LevelsCase {
    const char *name;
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
    // Whole lists are compared, so a missing, extra or misplaced level fails as well as a wrong
    // one. Order matters because a folder can be created only once its parent exists.
    EXPECT_EQ(DirectoryTreeLevels(QString::fromUtf16(GetParam().path), GetParam().style), expected);
}

// Each level is the path cut off just before a separator, and the last is the path itself. A final
// separator therefore adds an entry: /a/b/ gives /a, /a/b and /a/b/, the last two naming the same
// folder, so code that creates the levels in turn must accept one that exists. The Windows drive
// is a level of its own, and so is a share's server, \\host, though it is no folder. The POSIX
// root is left out unless it is the whole path, so no empty string stands before the first slash.
INSTANTIATE_TEST_SUITE_P(Cases, DirectoryLevels, ::testing::Values(
    LevelsCase{.name = "WindowsDrive", .style = PathStyle::Windows, .path = u"C:", .levels = {u"C:"}},
    LevelsCase{.name = "WindowsFolders", .style = PathStyle::Windows, .path = u"C:\\out\\movies",
               .levels = {u"C:", u"C:\\out", u"C:\\out\\movies"}},
    LevelsCase{.name = "WindowsTrailingSeparator", .style = PathStyle::Windows, .path = u"C:\\out\\movies\\",
               .levels = {u"C:", u"C:\\out", u"C:\\out\\movies", u"C:\\out\\movies\\"}},
    LevelsCase{.name = "WindowsShare", .style = PathStyle::Windows, .path = u"\\\\host\\share\\out",
               .levels = {u"\\\\host", u"\\\\host\\share", u"\\\\host\\share\\out"}},
    LevelsCase{.name = "PosixRoot", .style = PathStyle::Posix, .path = u"/", .levels = {u"/"}},
    LevelsCase{.name = "PosixFolders", .style = PathStyle::Posix, .path = u"/a/b/c",
               .levels = {u"/a", u"/a/b", u"/a/b/c"}},
    LevelsCase{.name = "PosixTrailingSlash", .style = PathStyle::Posix, .path = u"/a/b/",
               .levels = {u"/a", u"/a/b", u"/a/b/"}}),
    torvane::test::CaseName());

} // namespace
} // namespace torvane
