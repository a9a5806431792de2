// File names in plain output: unchanged when they print as themselves,
// quoted as ls quotes them for a shell when they hold control characters or
// bytes that are not UTF-8.

#include "cli/NameEscaping.h"
#include "common/PathBytes.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Each case gives a file name as raw bytes, which PathFromBytes turns into a QString before an
// escaping function sees it; the result is compared whole with the expected text. The first table
// runs EscapeName alone, while the second puts one name through EscapeText, QuotedName and
// JsonName, which quote under different conditions. The expected texts are C++ literals of shell
// $'...' quoting, so each backslash in the output is written twice here.
struct EscapeCase {
    const char *name;
    QByteArray bytes;
    const char *shown;
};

class EscapeName : public ::testing::TestWithParam<EscapeCase> {};

// Quoting applies to the whole name or not at all: one byte that cannot be shown puts all of it
// inside $'...'.
TEST_P(EscapeName, ShowsTheNameOnOneLineWithoutTerminalControls)
{
    // The name must come through PathFromBytes: QString::fromUtf8 would turn a byte such as 0xE9
    // into a replacement character, and its octal form \351 could no longer be produced.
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
        EscapeCase{.name = "C1Control", .bytes = "a\xc2\x9b" "b", .shown = "$'a\\302\\233b'"},
        EscapeCase{.name = "TitleAndClearScreen", .bytes = "\x1b]0;OWNED\a\x1b[2J",
                   .shown = "$'\\e]0;OWNED\\a\\e[2J'"},
        EscapeCase{.name = "RightToLeftOverride", .bytes = "evil\xe2\x80\xaegpj.exe",
                   .shown = "$'evil\\342\\200\\256gpj.exe'"},
        EscapeCase{.name = "LeftToRightIsolate", .bytes = "a\xe2\x81\xa6" "b", .shown = "$'a\\342\\201\\246b'"},
        EscapeCase{.name = "LineSeparator", .bytes = "a\xe2\x80\xa8" "b", .shown = "$'a\\342\\200\\250b'"},
        EscapeCase{.name = "EmojiBesideAControlUnchanged", .bytes = "\xf0\x9f\x8e\xae\n",
                   .shown = "$'\xf0\x9f\x8e\xae\\n'"}),
    torvane::test::CaseName());

// The other forms: free text with names in it, a name in a sentence, and a
// name in the JSON output.
struct FormCase {
    const char *name;
    QByteArray bytes;
    const char *text;    // EscapeText
    const char *quoted;  // QuotedName
    const char *json;    // JsonName
};

class NameForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(NameForms, AreSafeAndReadBackToTheName)
{
    // One decoded name feeds all three functions, so a difference between the results comes from
    // the function and not from the input.
    const QString name = PathFromBytes(GetParam().bytes);
    EXPECT_EQ(cli::EscapeText(name), QString::fromUtf8(GetParam().text));
    // QuotedName puts quotes around a harmless name too: plain double quotes there, $'...' when
    // something has to be escaped.
    EXPECT_EQ(cli::QuotedName(name), QString::fromUtf8(GetParam().quoted));
    // JsonName passes an ESC through unchanged and quotes only for raw bytes or a name that
    // already looks quoted.
    EXPECT_EQ(cli::JsonName(name), QString::fromUtf8(GetParam().json));
}

// In the last case the name itself consists of the characters $'lat\351.exe'. JsonName quotes it
// again, each ' becoming \' and the backslash \\, so undoing the quoting once gives those
// characters back, whereas the raw-byte name gives the byte 0xE9.
INSTANTIATE_TEST_SUITE_P(
    Names, NameForms,
    ::testing::Values(
        FormCase{.name = "PlainTextUnchanged", .bytes = "a b: c (d)", .text = "a b: c (d)",
                 .quoted = "\"a b: c (d)\"", .json = "a b: c (d)"},
        FormCase{.name = "OnlyTheWordHoldingAControlIsQuoted", .bytes = "x\x1b[2J.swf cannot be read",
                 .text = "$'x\\e[2J.swf' cannot be read", .quoted = "$'x\\e[2J.swf cannot be read'",
                 .json = "x\x1b[2J.swf cannot be read"},
        FormCase{.name = "RawByteIsQuotedInJsonToo", .bytes = "lat\xe9.exe", .text = "$'lat\\351.exe'",
                 .quoted = "$'lat\\351.exe'", .json = "$'lat\\351.exe'"},
        // Else this name and the raw one above would read the same.
        FormCase{.name = "NameThatLooksQuotedIsQuotedInJson", .bytes = "$'lat\\351.exe'",
                 .text = "$'lat\\351.exe'", .quoted = "\"$'lat\\351.exe'\"",
                 .json = "$'$\\'lat\\\\351.exe\\''"}),
    torvane::test::CaseName());

} // namespace
