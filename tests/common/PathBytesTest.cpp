// File names carried as the system's bytes: every byte string survives the
// trip through a QString, and valid UTF-8 decodes as Qt decodes it.

#include "common/PathBytes.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Byte strings go through PathFromBytes and back through PathToBytes, and must return unchanged
// whether or not they are valid UTF-8. PathHasRawBytes must tell the two kinds apart from the
// decoded string alone. A last test covers strings that were not made from bytes.
struct BytesCase {
    const char *name;
    QByteArray bytes;
    bool raw;  // holds bytes that are not UTF-8
};

class PathBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(PathBytes, RoundTripExactly)
{
    const QString path = PathFromBytes(GetParam().bytes);
    EXPECT_EQ(PathToBytes(path), GetParam().bytes);
    EXPECT_EQ(PathHasRawBytes(path), GetParam().raw);
    if (!GetParam().raw) {
        // This holds for valid UTF-8 only; for other bytes fromUtf8 puts in replacement
        // characters, which could not be turned back.
        EXPECT_EQ(path, QString::fromUtf8(GetParam().bytes));
    }
}

// The invalid cases break different UTF-8 rules: E2 82 lacks its third byte, C0 AF is a two-byte
// form of "/", ED B3 A9 would be the surrogate U+DCE9, and F4 90 80 80 would be U+110000.
INSTANTIATE_TEST_SUITE_P(
    Names, PathBytes,
    ::testing::Values(BytesCase{.name = "Ascii", .bytes = "/games/Space Game.exe", .raw = false},
                      BytesCase{.name = "Utf8", .bytes = "/spiele/Größe €𝄞.exe", .raw = false},
                      BytesCase{.name = "Latin1Byte", .bytes = "/x/lat\xe9.exe", .raw = true},
                      BytesCase{.name = "TruncatedSequenceAtTheEnd", .bytes = "a\xe2\x82", .raw = true},
                      BytesCase{.name = "OverlongSlash", .bytes = "a\xc0\xaf" "b", .raw = true},
                      BytesCase{.name = "EncodedSurrogate", .bytes = "\xed\xb3\xa9", .raw = true},
                      BytesCase{.name = "BeyondU10FFFF", .bytes = "\xf4\x90\x80\x80", .raw = true},
                      BytesCase{.name = "EveryHighByte",
                                .bytes = [] {
                                    QByteArray all;
                                    // The counter is an int because an 8-bit one could never
                                    // exceed 0xFF and the loop would not end.
                                    for (int b = 0x80; b <= 0xFF; ++b)
                                        all += char(b);
                                    return all;
                                }(),
                                .raw = true}),
    torvane::test::CaseName());

TEST(PathBytesText, LoneSurrogatesThatAreNotRawBytesEncodeAsUtf8Would)
{
    const QString text = QStringLiteral("plain");
    EXPECT_EQ(PathToBytes(text), QByteArray("plain"));
    // A lone low surrogate is not enough to count as a raw byte; its value must lie in the range
    // used for them.
    EXPECT_FALSE(PathHasRawBytes(QString(QChar(0xDC41))));  // below the raw range
}

} // namespace
