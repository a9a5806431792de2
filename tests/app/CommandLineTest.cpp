// The source path taken from the command line.

#include "app/core/CommandLine.h"

#include "support/CaseName.h"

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
        ArgumentsCase{.name = "option after a path", .arguments = {"/a.exe", "-pt"}, .expected = {}}),
    torvane::test::CaseName());

} // namespace
