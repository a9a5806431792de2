// The source path taken from the command line.

#include "app/core/CommandLine.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

struct ArgumentsCase {
    const char *name;
    QStringList arguments;
    QString expected;
};

std::ostream &operator<<(std::ostream &os, const ArgumentsCase &c)
{
    return os << c.name;
}

class SourcePath : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(SourcePath, IsTakenFromTheArguments)
{
    EXPECT_EQ(SourcePathFromArguments(GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SourcePath,
    testing::Values(
        ArgumentsCase{"none", {}, {}},
        ArgumentsCase{"plain path", {"/games/space.exe"}, "/games/space.exe"},
        ArgumentsCase{"escaped spaces become spaces", {"/my%x20games/space%x20game.exe"},
                      "/my games/space game.exe"},
        ArgumentsCase{"real spaces stay", {"/my games/space game.exe"}, "/my games/space game.exe"},
        ArgumentsCase{"only the lower-case escape counts", {"/a%X20b"}, "/a%X20b"},
        ArgumentsCase{"only the first path is used", {"/a.exe", "/b.exe"}, "/a.exe"},
        ArgumentsCase{"only an option", {"-p"}, {}},
        ArgumentsCase{"option before a path", {"-p", "/a.exe"}, {}},
        ArgumentsCase{"option after a path", {"/a.exe", "-pt"}, {}},
        ArgumentsCase{"a root path stays", {"/"}, "/"}));

struct RelativeCase {
    const char *name;
    QString argument;
    QString underCurrentFolder;  // what follows the current folder and "/"
};

std::ostream &operator<<(std::ostream &os, const RelativeCase &c)
{
    return os << c.name;
}

class RelativeSourcePath : public testing::TestWithParam<RelativeCase> {};

// A relative path proposed "build/demo/Game" as the destination, which the
// folder creation then refused.
TEST_P(RelativeSourcePath, IsMadeAbsoluteAgainstTheCurrentFolder)
{
    const QString path = SourcePathFromArguments({GetParam().argument});
    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << qPrintable(path);
    EXPECT_EQ(path, QDir::currentPath() + "/" + GetParam().underCurrentFolder);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, RelativeSourcePath,
    testing::Values(
        RelativeCase{"plain name", "Game.exe", "Game.exe"},
        RelativeCase{"in a sub-folder with spaces", "build/demo/Demo Projector.exe",
                     "build/demo/Demo Projector.exe"},
        RelativeCase{"escaped spaces", "my%x20games/a.exe", "my games/a.exe"},
        RelativeCase{"dot segments are resolved", "./x/../Game.exe", "Game.exe"}));

} // namespace
