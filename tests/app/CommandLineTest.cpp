// The source path taken from the command line.

#include "app/core/CommandLine.h"

#include "support/CaseName.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// One command line and the path it must yield. The cases compare text only; none of the files
// named is created.
struct ArgumentsCase {
    const char *name;
    // Holds no program name: the first string is already an argument.
    QStringList arguments;
    // Empty where no path may be taken: without arguments, and also when an option stands before
    // or after a path.
    QString expected;
};

// Found by gtest through the namespace of the case type, so a failure prints the case's name
// instead of the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const ArgumentsCase &c)
{
    return os << c.name;
}

class SourcePath : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(SourcePath, IsTakenFromTheArguments)
{
    EXPECT_EQ(SourcePathFromArguments(GetParam().arguments), GetParam().expected);
}

// The paths here are absolute, so each expected text can be written out in full; relative ones
// need the current folder and have their own suite below. The escape is "%x20", not the "%20" of
// addresses, and "%X20" passes through untouched.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SourcePath,
    testing::Values(
        ArgumentsCase{.name = "none", .arguments = {}, .expected = {}},
        ArgumentsCase{.name = "plain path", .arguments = {"/games/space.exe"},
                      .expected = "/games/space.exe"},
        ArgumentsCase{.name = "escaped spaces become spaces", .arguments = {"/my%x20games/space%x20game.exe"},
                      .expected = "/my games/space game.exe"},
        ArgumentsCase{.name = "real spaces stay", .arguments = {"/my games/space game.exe"},
                      .expected = "/my games/space game.exe"},
        ArgumentsCase{.name = "only the lower-case escape counts", .arguments = {"/a%X20b"},
                      .expected = "/a%X20b"},
        ArgumentsCase{.name = "only the first path is used", .arguments = {"/a.exe", "/b.exe"},
                      .expected = "/a.exe"},
        ArgumentsCase{.name = "only an option", .arguments = {"-p"}, .expected = {}},
        ArgumentsCase{.name = "option before a path", .arguments = {"-p", "/a.exe"}, .expected = {}},
        ArgumentsCase{.name = "option after a path", .arguments = {"/a.exe", "-pt"}, .expected = {}},
        ArgumentsCase{.name = "a root path stays", .arguments = {"/"}, .expected = "/"}),
    torvane::test::CaseName());

// A relative argument and the part of its result that does not depend on where the tests are run.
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
    // Checked apart from the comparison below, so that a path left relative is reported as such.
    // Neither check ends the test, so both can report.
    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << qPrintable(path);
    // The current folder is read when the test runs: started in "/work", the argument
    // "my%x20games/a.exe" must give "/work/my games/a.exe".
    EXPECT_EQ(path, QDir::currentPath() + "/" + GetParam().underCurrentFolder);
}

// The dot segments must go by text alone: "./x/../Game.exe" becomes "Game.exe" directly under the
// current folder, though the test makes no folder "x".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RelativeSourcePath,
    testing::Values(
        RelativeCase{.name = "plain name", .argument = "Game.exe", .underCurrentFolder = "Game.exe"},
        RelativeCase{.name = "in a sub-folder with spaces", .argument = "build/demo/Demo Projector.exe",
                     .underCurrentFolder = "build/demo/Demo Projector.exe"},
        RelativeCase{.name = "escaped spaces", .argument = "my%x20games/a.exe",
                     .underCurrentFolder = "my games/a.exe"},
        RelativeCase{.name = "dot segments are resolved", .argument = "./x/../Game.exe",
                     .underCurrentFolder = "Game.exe"}),
    torvane::test::CaseName());

} // namespace

struct RequestCase {
    const char *name;
    QStringList arguments;
    // Window is also the answer for arguments that ask for nothing printable, unknown options
    // included.
    StartRequest expected;
};

std::ostream &operator<<(std::ostream &os, const RequestCase &c)
{
    return os << c.name;
}

class StartRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(StartRequests, PrintInsteadOfOpeningTheWindow)
{
    EXPECT_EQ(StartRequestOf(GetParam().arguments), GetParam().expected);
}

// Requests are matched as whole words at any position, and the earlier of two wins. "-p" before a
// path still gives Window, while SourcePath above expects no path from the same arguments: the two
// functions judge a command line independently.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartRequests,
    testing::Values(
        RequestCase{.name = "no arguments", .arguments = {}, .expected = StartRequest::Window},
        RequestCase{.name = "a path", .arguments = {"/a.exe"}, .expected = StartRequest::Window},
        RequestCase{.name = "another option", .arguments = {"-p", "/a.exe"}, .expected = StartRequest::Window},
        RequestCase{.name = "long help", .arguments = {"--help"}, .expected = StartRequest::Help},
        RequestCase{.name = "short help after a path", .arguments = {"/a.exe", "-h"}, .expected = StartRequest::Help},
        RequestCase{.name = "version", .arguments = {"--version"}, .expected = StartRequest::Version},
        RequestCase{.name = "the first request counts", .arguments = {"--version", "--help"},
                    .expected = StartRequest::Version},
        RequestCase{.name = "a path named like an option is not one", .arguments = {"--helpful"},
                    .expected = StartRequest::Window}),
    torvane::test::CaseName());
