/*
 * Feeds FormatPrintf one format and argument list per table row and compares the whole resulting
 * text. The rows cover the supported placeholders, argument lists that are too short or too long,
 * arguments of the other type, and conversions that must pass through as text.
 */
#include "output/PrintfFormat.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace torvane {
namespace {

struct FormatCase {
    const char *name;
    QString format;
    QList<FormatArg> args;
    QString expected;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of FormatCase.
// Failures then print the row's name.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, GivesTheText)
{
    EXPECT_EQ(FormatPrintf(GetParam().format, GetParam().args), GetParam().expected);
}

// Inserted text isn't scanned again: \"/a/%d %s\" keeps its percent signs. A placeholder without
// an argument becomes empty, while an unsupported one such as %5s stays as written.
INSTANTIATE_TEST_SUITE_P(Cases, Formatting, ::testing::Values(
    FormatCase{.name = "TextInsertedUnchanged", .format = "Directory \"%s\" Does Not Exist.",
               .args = {QStringLiteral("/a/%d %s")},
               .expected = "Directory \"/a/%d %s\" Does Not Exist."},
    FormatCase{.name = "NumberAndText", .format = "%s[%d].swf", .args = {QStringLiteral("Space Game"), 12},
               .expected = "Space Game[12].swf"},
    FormatCase{.name = "WideAndShortForms", .format = "%ls %hs %i %u", .args = {"a", "b", -3, 4},
               .expected = "a b -3 4"},
    FormatCase{.name = "PercentSign", .format = "100%% done", .args = {}, .expected = "100% done"},
    FormatCase{.name = "MissingArgumentGivesNothing", .format = "Failed:\n%s and %s", .args = {"disk full"},
               .expected = "Failed:\ndisk full and "},
    FormatCase{.name = "SurplusArgumentsIgnored", .format = "Done", .args = {"x", 1}, .expected = "Done"},
    FormatCase{.name = "OtherConversionsKept", .format = "%x %n %p %5s %", .args = {"a"},
               .expected = "%x %n %p %5s %"},
    FormatCase{.name = "NumberForTextPlaceholder", .format = "(%s)", .args = {-5}, .expected = "(-5)"},
    FormatCase{.name = "TextForNumberPlaceholder", .format = "(%d)", .args = {"seven"},
               .expected = "(seven)"}),
    torvane::test::CaseName());

} // namespace
} // namespace torvane
