// File names in plain output: unchanged when they print as themselves,
// quoted as ls quotes them for a shell when they hold control characters or
// bytes that are not UTF-8.

#include "cli/NameEscaping.h"
#include "common/PathBytes.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

struct EscapeCase {
    const char *name;
    QByteArray bytes;
    const char *shown;
};

class EscapeName : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeName, ShowsTheNameOnOneLineWithoutTerminalControls)
{
    EXPECT_EQ(cli::EscapeName(PathFromBytes(GetParam().bytes)), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Names, EscapeName,
    ::testing::Values(
        EscapeCase{.name = "PlainUnchanged", .bytes = "/g/Space Game[0].swf", .shown = "/g/Space Game[0].swf"},
        EscapeCase{.name = "QuotesAloneUnchanged", .bytes = "it's \\ fine", .shown = "it's \\ fine"},
        EscapeCase{.name = "Utf8Unchanged", .bytes = "Größe.exe", .shown = "Größe.exe"},
        EscapeCase{.name = "Newline", .bytes = "a\nb", .shown = "$'a\\nb'"},
        EscapeCase{.name = "EscapeSequence", .bytes = "\x1b[31mred", .shown = "$'\\e[31mred'"},
        EscapeCase{.name = "TabReturnDelete", .bytes = "\t\r\x7f", .shown = "$'\\t\\r\\177'"},
        EscapeCase{.name = "QuoteAndBackslashInsideQuoting", .bytes = "'\\\n", .shown = "$'\\'\\\\\\n'"},
        EscapeCase{.name = "RawByte", .bytes = "lat\xe9.exe", .shown = "$'lat\\351.exe'"},
        EscapeCase{.name = "Utf8KeptBesideARawByte", .bytes = "ö\xff", .shown = "$'ö\\377'"},
        EscapeCase{.name = "C1Control", .bytes = "a\xc2\x9b" "b", .shown = "$'a\\302\\233b'"}),
    torvane::test::CaseName());

} // namespace
