#include "output/PrintfFormat.h"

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

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, GivesTheText)
{
    EXPECT_EQ(FormatPrintf(GetParam().format, GetParam().args), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Formatting, ::testing::Values(
    FormatCase{"TextInsertedUnchanged", "Directory \"%s\" Does Not Exist.", {QStringLiteral("/a/%d %s")},
               "Directory \"/a/%d %s\" Does Not Exist."},
    FormatCase{"NumberAndText", "%s[%d].swf", {QStringLiteral("Space Game"), 12}, "Space Game[12].swf"},
    FormatCase{"WideAndShortForms", "%ls %hs %i %u", {"a", "b", -3, 4}, "a b -3 4"},
    FormatCase{"PercentSign", "100%% done", {}, "100% done"},
    FormatCase{"MissingArgumentGivesNothing", "Failed:\n%s and %s", {"disk full"}, "Failed:\ndisk full and "},
    FormatCase{"SurplusArgumentsIgnored", "Done", {"x", 1}, "Done"},
    FormatCase{"OtherConversionsKept", "%x %n %p %5s %", {"a"}, "%x %n %p %5s %"},
    FormatCase{"NumberForTextPlaceholder", "(%s)", {-5}, "(-5)"},
    FormatCase{"TextForNumberPlaceholder", "(%d)", {"seven"}, "(seven)"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace torvane
