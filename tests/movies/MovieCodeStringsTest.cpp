// The string constants read out of a movie's code, wherever the code lies,
// and what a movie that lies about its lengths gives.

#include "movies/MovieCodeStrings.h"

#include "support/CaseName.h"
#include "support/CodeTagWriter.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// The tags of one small movie and what must be read from them. The version shapes the movie and is
// also handed to the reader, because the layout of some tags depends on it.
struct CodeCase {
    const char *name;
    uint8_t version;
    // Tag code and tag body, written to the movie in this order.
    QList<QPair<uint16_t, QByteArray>> tags;
    QList<QByteArray> expected;   // each must be among the strings
    QList<QByteArray> imports;    // exactly these
};

QByteArray Block(const QList<QByteArray> &actions)
{
    return ActionBlock(actions);
}

const QByteArray kUrl = "levels/level2.swf";

class CodeStrings : public ::testing::TestWithParam<CodeCase> {};

// Builds a whole movie body around the tags, closed by a frame and an end tag, so that code is
// reached by walking the tags and not by being handed over directly.
TEST_P(CodeStrings, AreFoundWhereverTheCodeLies)
{
    const CodeCase &c = GetParam();
    SwfWriter writer;
    writer.version(c.version);
    for (const auto &[code, body] : c.tags)
        writer.tag(code, body);
    // Kept in a variable of its own because the view made from it does not own the bytes; they
    // must live until the strings have been read.
    const QByteArray body = writer.showFrame().end().body();
    const MovieCodeStrings read = ReadMovieCodeStrings(ByteView(QByteArrayView(body)), c.version);
    // Looks for each string separately, since a movie may hold others besides those listed, such
    // as the values pushed along with them. The imports below are compared as a whole, order
    // included.
    for (const QByteArray &text : c.expected)
        EXPECT_TRUE(read.strings.contains(text)) << text.constData();
    EXPECT_EQ(read.imports, c.imports);
}

// The clip event cases differ in version because event flags take two bytes up to version 5 and
// four from version 6 on, and a key press adds a key code before the actions; a wrong size would
// misplace all that follows. The sprite case nests a complete tag inside another tag's body. In
// the last case the library names are listed as imports, and the first is also expected among the
// strings.
INSTANTIATE_TEST_SUITE_P(
    Places, CodeStrings,
    ::testing::Values(
        CodeCase{"constant pool of a frame", 8, {{kTagDoAction, Block({ActionConstantPool({"loadMovie", kUrl, "_root"})})}},
                 {"loadMovie", kUrl, "_root"}, {}},
        CodeCase{"pushed strings among values of every type", 8,
                 {{kTagDoAction, Block({ActionPushMixed(kUrl), ActionPlay(), ActionPushStrings({"data/config.xml"})})}},
                 {kUrl, "data/config.xml"}, {}},
        CodeCase{"GetURL url and target", 5, {{kTagDoAction, Block({ActionGetUrl("intro.swf", "_level0")})}},
                 {"intro.swf", "_level0"}, {}},
        CodeCase{"GetURL2 target pushed before it", 7,
                 {{kTagDoAction, Block({ActionPushStrings({"music/theme.mp3", ""}), ActionGetUrl2()})}},
                 {"music/theme.mp3"}, {}},
        CodeCase{"sprite initialisation", 8, {{kTagDoInitAction, DoInitActionBody(3, Block({ActionPushStrings({kUrl})}))}},
                 {kUrl}, {}},
        CodeCase{"first kind of button", 4, {{kTagDefineButton, DefineButtonBody(4, Block({ActionGetUrl(kUrl, "")}))}},
                 {kUrl}, {}},
        CodeCase{"button condition actions", 6, {{kTagDefineButton2, DefineButton2Body(4, Block({ActionPushStrings({kUrl})}))}},
                 {kUrl}, {}},
        CodeCase{"clip event of a version 5 movie", 5,
                 {{kTagPlaceObject2Code, PlaceObject2WithClipActions(Block({ActionPushStrings({kUrl})}), 5)}}, {kUrl}, {}},
        CodeCase{"key press clip event with its key code", 8,
                 {{kTagPlaceObject2Code, PlaceObject2WithClipActions(Block({ActionPushStrings({kUrl})}), 8)}}, {kUrl}, {}},
        CodeCase{"clip event after filters and a blend mode", 8,
                 {{kTagPlaceObject3, PlaceObject3WithClipActions(Block({ActionPushStrings({kUrl})}))}}, {kUrl}, {}},
        CodeCase{"frame code inside a sprite", 8,
                 {{kTagDefineSprite, DefineSpriteBody(7, WholeTag(kTagDoAction, Block({ActionPushStrings({kUrl})})))}},
                 {kUrl}, {}},
        CodeCase{"string pool of DoABC", 9,
                 {{kTagDoAbc, DoAbcBody("frame1", AbcWithStrings({"flash.net", "URLRequest", "data/config.xml"}))}},
                 {"URLRequest", "data/config.xml"}, {}},
        CodeCase{"string pool of the first DoABC", 9, {{kTagDoAbcPlain, AbcWithStrings({"intro.flv"})}}, {"intro.flv"}, {}},
        CodeCase{"imported asset libraries", 8,
                 {{kTagImportAssets, ImportAssetsBody("shared/library.swf", false)},
                  {kTagImportAssets2, ImportAssetsBody("fonts.swf", true)}},
                 {"shared/library.swf"}, {"shared/library.swf", "fonts.swf"}}),
    CaseName());

// The first tag gives b, a and a repeated b; the pool of the second repeats a and adds c. A string
// keeps the place where it was first met, across tags as well as within one.
TEST(CodeStringsLimits, EachStringIsKeptOnceInTheOrderMet)
{
    const QByteArray body = SwfWriter()
                                .tag(kTagDoAction, Block({ActionPushStrings({"b.swf", "a.swf", "b.swf"})}))
                                .tag(kTagDoAction, Block({ActionConstantPool({"a.swf", "c.swf"})}))
                                .end()
                                .body();
    const MovieCodeStrings read = ReadMovieCodeStrings(ByteView(QByteArrayView(body)), 10);
    EXPECT_EQ(read.strings, (QList<QByteArray>{"b.swf", "a.swf", "c.swf"}));
}

TEST(CodeStringsLimits, LengthsThatReachPastTheBytesStopTheReadNotThePlayer)
{
    // A constant pool claiming more strings than it holds, a push whose last
    // string has no terminator, a tag longer than the movie: what lies
    // before each is kept.
    QByteArray pool = ActionConstantPool({"first.swf"});
    // An action starts with one byte of code and two of length, so index 3 is the low byte of the
    // string count. The length is left alone, which makes the count the only part that is wrong.
    pool[3] = '\x09';  // nine strings
    QByteArray push = ActionPushStrings({"second.swf", "cut"});
    // Takes away the zero byte that ends "cut". The next line sets the low length byte to the data
    // that remains after the three header bytes, so the action itself still fits and its last
    // string simply has no end.
    push.chop(1);
    push[1] = char(push.size() - 3);
    // Read as little endian, 3f 03 is 0x033f: the upper bits give tag code 12 and the lower six
    // give 63, which announces a four-byte length. That length is 0x7fffffff, far more than the
    // bytes that follow, of which there are none.
    const QByteArray body = SwfWriter()
                                .tag(kTagDoAction, pool + push + QByteArray(1, '\0'))
                                .raw(QByteArray::fromHex("3f03ffffff7f"))  // DoAction of 2 GiB
                                .body();
    const MovieCodeStrings read = ReadMovieCodeStrings(ByteView(QByteArrayView(body)), 10);
    // "second.swf" stands behind the pool with the wrong count, so a fault in one action must not
    // end the reading of its block. "cut" is left out, because a string without its terminator is
    // not taken.
    EXPECT_EQ(read.strings, (QList<QByteArray>{"first.swf", "second.swf"}));
}

// Tries no bytes at all, then a body cut to its first three bytes, which ends inside the movie
// header before any tag can begin.
TEST(CodeStringsLimits, AnEmptyOrHeaderOnlyBodyHoldsNoStrings)
{
    EXPECT_TRUE(ReadMovieCodeStrings(ByteView(), 10).strings.isEmpty());
    const QByteArray header = SwfWriter().body().left(3);
    EXPECT_TRUE(ReadMovieCodeStrings(ByteView(QByteArrayView(header)), 10).strings.isEmpty());
}

} // namespace
