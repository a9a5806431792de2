// Mails, mailboxes, RTF documents and PowerPoint streams: how each is told
// by its start, what its back end lists and decodes, and the hostile ones
// (nested too deep, cut short, lying lengths) ending with a reason.

#include "containers/ContainerBytes.h"
#include "containers/ContainerFinder.h"
#include "containers/MboxContainer.h"
#include "containers/MboxMessages.h"
#include "containers/MimeContainer.h"
#include "containers/PowerPointContainer.h"
#include "containers/RtfContainer.h"
#include "support/CaseName.h"
#include "support/DocumentWriters.h"
#include "support/MimeWriter.h"
#include "support/PeWriter.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

namespace torvane {
namespace {

using namespace torvane::test;

// Feeds built mails, mailboxes, RTF documents and PowerPoint streams to the finder and to the back
// end of each format. The finder tests look at which formats are reported at offset 0. The back
// end tests open the bytes from memory, compare the members listed, and unpack them under a cap on
// size. Damaged input may be refused at opening or at unpacking, or may yield the part that is
// there, and the tests pin down which. This small movie is the usual payload, so a decoded member
// can be compared byte for byte.
const QByteArray kMovie = SwfWriter().setBackgroundColor({10, 20, 30}).showFrame().end().bytes();

// Gives null when the back end refuses the bytes, so callers assert on the pointer before they
// touch the members. The reason for a refusal is lost here; OpenError keeps it.
template <class Back>
std::unique_ptr<Back> Opened(const QByteArray &bytes)
{
    auto container = std::make_unique<Back>(ContainerBytes::InMemory(bytes, 0, bytes.size()));
    return container->open() ? std::move(container) : nullptr;
}

// Empty when the bytes open, and also when they are refused without a reason, so a check for a
// non-empty text asks for both a refusal and its reason.
template <class Back>
QString OpenError(const QByteArray &bytes)
{
    Back container(ContainerBytes::InMemory(bytes, 0, bytes.size()));
    return container.open() ? QString() : container.lastError();
}

// ---- Told by the start ----

struct StartCase {
    const char *name;
    QByteArray bytes;
    QList<ContainerFormat> formats;  // at offset 0
};

class StartOfSource : public ::testing::TestWithParam<StartCase> {};

// Compares the full list of formats found at offset 0, so a second format claimed for the same
// start fails as surely as a missing one.
TEST_P(StartOfSource, IsTakenForADocumentOnlyOnItsOwnStructure)
{
    const StartCase &row = GetParam();
    QList<ContainerFormat> found;
    for (const ContainerSpot &spot : FindContainers(ByteView(QByteArrayView(row.bytes)))) {
        // Spots further in are left out of the comparison, since a source may hold other
        // containers inside it.
        if (spot.offset == 0)
            found.push_back(spot.format);
    }
    EXPECT_EQ(found, row.formats);
}

// A PowerPoint record starts with two bytes of version and instance and two of type, then a length
// of four bytes, low byte first, so index 4 is the low byte of that length. The start of the
// stream still looks right; only following the length shows that it does not fit.
QByteArray PowerPointStreamWithALyingLength()
{
    QByteArray stream = PowerPointDocumentStream({kMovie});
    stream[4] = char(stream[4] + 1);  // the first record's length runs one byte on
    return stream;
}

// The rows with an empty list are near misses: a colon in plain text, a real header followed by
// binary, a "From " line with no header after it, and RTF that starts two bytes in. The mailbox
// row must give the mailbox alone, though a mail follows its first line.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartOfSource,
    ::testing::Values(
        StartCase{"mail", WriteMail({.type = "text/plain", .encoding = "8bit", .body = "hi"}), {ContainerFormat::Mime}},
        StartCase{"savedPageHeadersOnly",
                  "Content-Type: multipart/related; boundary=\"x\"\r\n\r\n--x\r\n\r\nhi\r\n--x--\r\n",
                  {ContainerFormat::Mime}},
        StartCase{"mailbox", WriteMailbox({WriteMail({.type = "text/plain", .encoding = "8bit", .body = "hi"})}),
                  {ContainerFormat::Mbox}},
        StartCase{"rtf", RtfWithObject("Package", "abc"), {ContainerFormat::Rtf}},
        StartCase{"powerPointStream", PowerPointDocumentStream({kMovie}), {ContainerFormat::PowerPoint}},
        StartCase{"powerPointStreamWithALyingLength", PowerPointStreamWithALyingLength(), {}},
        StartCase{"program", BuildPeImage({}), {}},
        StartCase{"textWithAColon", "Hello: world\r\nThis is no mail.\r\n\r\n", {}},
        StartCase{"headerThenGarbage", "Subject: hi\r\n\x01\x02\x03 binary\r\n\r\n", {}},
        StartCase{"fromWithoutHeaderAfter", "From here to there\nwe walked.\n", {}},
        StartCase{"rtfLaterInTheBytes", "xx{\\rtf1 }", {}}),
    CaseName{});

// ---- Mails and saved pages ----

TEST(MimeContainer, NamesPartsByFileNameOrAddressAndResolvesAddressesAgainstTheirBase)
{
    // The address of this first part is the base for the relative one after it: "swf/a.swf"
    // against ".../play/index.html" becomes ".../play/swf/a.swf".
    MimeEntity page{.type = "text/html", .encoding = "quoted-printable", .body = "<embed src=a.swf>",
                    .location = "http://games.example.com/play/index.html"};
    MimeEntity relative{.type = "application/x-shockwave-flash", .body = kMovie, .location = "swf/a.swf"};
    // Its own Content-Base wins over the page's address, so "b.swf" resolves under
    // cdn.example.net.
    MimeEntity based{.type = "application/x-shockwave-flash", .body = kMovie, .location = "b.swf",
                     .headers = "Content-Base: https://cdn.example.net/games/\r\n"};
    // The file name is preferred to the location, and a "cid:" location gives no address, so the
    // expected one is empty.
    MimeEntity attached{.type = "application/octet-stream", .body = "x", .filename = "card.swf",
                        .location = "cid:part3@example"};
    // With neither file name nor location, the part is named by its place among the five, counted
    // from 1.
    MimeEntity nameless{.type = "application/octet-stream", .encoding = "8bit", .body = "y"};
    const QByteArray mail = WriteMail({.type = "multipart/related", .parts = {page, relative, based, attached, nameless}});

    const auto mime = Opened<MimeContainer>(mail);
    ASSERT_TRUE(mime);
    QStringList names;
    QStringList urls;
    for (const ContainerMember &member : mime->members()) {
        names.push_back(member.name);
        urls.push_back(member.url);
    }
    EXPECT_EQ(names, QStringList({"index.html", "a.swf", "b.swf", "card.swf", "part 5"}));
    EXPECT_EQ(urls, QStringList({"http://games.example.com/play/index.html", "http://games.example.com/play/swf/a.swf",
                                 "https://cdn.example.net/games/b.swf", "", ""}));
    EXPECT_EQ(mime->unpack(mime->members()[1], 1 << 20), kMovie);
    // The text holds an equals sign, the escape character of quoted-printable, and must come back
    // unchanged.
    EXPECT_EQ(mime->unpack(mime->members()[0], 1 << 20), QByteArray("<embed src=a.swf>"));
}

// A sink that stops after its first piece.
class FirstPiece final : public MemberByteSink {
public:
    // Returning false tells the back end to stop. The count shows whether it called again all the
    // same, and the copy keeps the piece for checks after the call.
    bool take(ByteView piece) override
    {
        ++pieces;
        bytes = QByteArray(reinterpret_cast<const char *>(piece.data()), qsizetype(piece.size()));
        return false;
    }
    int pieces = 0;
    QByteArray bytes;
};

TEST(MimeContainer, DecodesInPiecesAndStopsWhenTheSinkHasEnough)
{
    const QByteArray large = QByteArray(3 << 20, 'q') + kMovie;
    const auto mime = Opened<MimeContainer>(
        WriteMail({.type = "multipart/mixed", .parts = {{.body = large, .filename = "big.bin"}}}));
    ASSERT_TRUE(mime);
    FirstPiece first;
    // A stop asked for by the sink counts as success, not as a failed decode.
    EXPECT_TRUE(mime->stream(mime->members()[0], 16 << 20, first));
    EXPECT_EQ(first.pieces, 1);
    // A first piece shorter than the member shows that the data was not decoded whole and then
    // handed over at once.
    EXPECT_LT(first.bytes.size(), large.size());
    EXPECT_EQ(mime->unpack(mime->members()[0], 16 << 20), large);
    // Over the cap: refused with a reason, whatever the part says.
    EXPECT_FALSE(mime->unpack(mime->members()[0], 1 << 20));
    EXPECT_TRUE(mime->lastError().contains(QStringLiteral("over the limit"))) << qPrintable(mime->lastError());
}

// Wraps the movie in as many multipart layers as asked; a depth of 0 gives the bare attachment.
MimeEntity Nested(int depth)
{
    MimeEntity entity{.body = kMovie, .filename = "deep.swf"};
    for (int i = 0; i < depth; ++i)
        entity = MimeEntity{.type = "multipart/mixed", .parts = {entity}};
    return entity;
}

TEST(MimeContainer, HostileMailsEndWithAReason)
{
    // Nested as deep as the parser may go, and deeper.
    const auto deepEnough = Opened<MimeContainer>(WriteMail(Nested(kMaxMimeNesting - 5)));
    ASSERT_TRUE(deepEnough);
    ASSERT_EQ(deepEnough->members().size(), 1);
    EXPECT_EQ(deepEnough->unpack(deepEnough->members()[0], 1 << 20), kMovie);
    // One layer over the limit must refuse the whole mail rather than list what lies above the
    // limit.
    EXPECT_TRUE(OpenError<MimeContainer>(WriteMail(Nested(kMaxMimeNesting + 1))).contains(QStringLiteral("more than")));
    // Attached mails inside attached mails, without a boundary between.
    const QByteArray russianDolls =
        QByteArray("Content-Type: message/rfc822\r\n\r\n").repeated(100000) + "Subject: 0\r\n\r\n";
    // The chain is 100,000 headers of 32 bytes, about 3.2 million bytes, each declaring the next
    // one to be a mail inside it. A parser that followed it by recursion would go 100,000 levels
    // deep.
    EXPECT_FALSE(OpenError<MimeContainer>("MIME-Version: 1.0\r\n" + russianDolls).isEmpty());

    // Cut short in the middle of its attachment: what is there is decoded.
    const QByteArray whole = WriteMail({.type = "multipart/mixed", .parts = {{.body = kMovie, .filename = "a.swf"}}});
    const QByteArray body = "Content-Transfer-Encoding: base64\r\n\r\n";
    // Keeps the attachment's header and 30 characters after it. Four characters of base64 carry
    // three bytes, so 30 give at most 22, and the check below asks for a beginning of the movie,
    // not for all of it.
    const auto cut = Opened<MimeContainer>(whole.left(whole.indexOf(body) + body.size() + 30));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->members().size(), 1);
    const std::optional<QByteArray> part = cut->unpack(cut->members()[0], 1 << 20);
    ASSERT_TRUE(part);
    EXPECT_TRUE(kMovie.startsWith(*part));
}

// ---- Mailboxes ----

TEST(MboxMessages, SplitsOnEnvelopeLinesOnlyAndLeavesThemOut)
{
    // The first envelope lines end in a bare line feed and the last in a carriage return and line
    // feed, so both endings must be skipped to reach the mail.
    const QByteArray box = "From a@example.com Mon Mar  3 10:00:00 2003\n"
                           "Subject: one\n\nFrom the start: not an envelope, mid-line From x\n>From quoted\n\n"
                           "From b@example.com Tue Mar  4 10:00:00 2003\r\n"
                           "Subject: two\n\nbody\n";
    ArchivePart part;
    part.openBytes(reinterpret_cast<const uint8_t *>(box.constData()), box.size());
    const MboxMessages found = FindMboxMessages(part, 10);
    // The two dated lines give two mails, and the body line "From the start" after an empty line
    // gives the third. "From x" in mid-line and the quoted ">From" split nothing.
    ASSERT_EQ(found.messages.size(), 3) << "a body line starting \"From \" starts a mail";
    // The offset points past the envelope line; 13 is the length of "Subject: one" with its line
    // feed.
    EXPECT_EQ(box.mid(found.messages[0].offset, 13), QByteArray("Subject: one\n"));
    EXPECT_EQ(box.mid(found.messages[2].offset, found.messages[2].length), QByteArray("Subject: two\n\nbody\n"));
    EXPECT_FALSE(found.cut);

    // The limit of 2 is below the three mails present, so the result stops there and the flag says
    // that more was left.
    const MboxMessages two = FindMboxMessages(part, 2);
    EXPECT_EQ(two.messages.size(), 2);
    EXPECT_TRUE(two.cut);

    const QByteArray notABox = "Subject: hi\n\nFrom here on\n";
    // Opening the part again puts the new bytes in place of the mailbox. They do not begin with an
    // envelope line, so the later "From " line starts nothing.
    part.openBytes(reinterpret_cast<const uint8_t *>(notABox.constData()), notABox.size());
    EXPECT_TRUE(FindMboxMessages(part, 10).messages.isEmpty());
}

TEST(MboxContainer, EachMailIsAMemberAsItLies)
{
    const QByteArray first = WriteMail({.type = "text/plain", .encoding = "8bit", .body = "one"});
    const QByteArray box = WriteMailbox({first, first});
    const auto mbox = Opened<MboxContainer>(box);
    ASSERT_TRUE(mbox);
    ASSERT_EQ(mbox->members().size(), 2);
    EXPECT_EQ(mbox->members()[1].name, QStringLiteral("mail 2"));
    const std::optional<QByteArray> second = mbox->unpack(mbox->members()[1], 1 << 20);
    ASSERT_TRUE(second);
    // Asks for a beginning, as the member may also carry the line ends that part one mail from the
    // next.
    EXPECT_TRUE(second->startsWith(first));
    // Both mails are the same, so a search from the front would find the first one; the second is
    // found from the back.
    EXPECT_EQ(mbox->lastUnpackedAt(), box.lastIndexOf(*second));
}

// ---- RTF ----

TEST(RtfContainer, DecodesTheNativeDataOfEachObject)
{
    QByteArray document = RtfWithObject("ShockwaveFlash.ShockwaveFlash.9", Ole1EmbeddedObject("ShockwaveFlash.ShockwaveFlash.9", kMovie));
    // Inserting before the last closing brace keeps the new object inside the outer group and
    // after the earlier ones, which fixes the numbers in the names.
    document.insert(document.lastIndexOf('}'), RtfWithObject("Package", Ole1EmbeddedObject("Package", "second"), true));
    document.insert(document.lastIndexOf('}'), "{\\object{\\*\\objdata 41424344}}");  // no OLE 1 header
    const auto rtf = Opened<RtfContainer>(document);
    ASSERT_TRUE(rtf);
    ASSERT_EQ(rtf->members().size(), 3);
    EXPECT_EQ(rtf->members()[0].name, QStringLiteral("object 1 (ShockwaveFlash.ShockwaveFlash.9)"));
    EXPECT_EQ(rtf->members()[0].size, kMovie.size());
    EXPECT_EQ(rtf->unpack(rtf->members()[0], 1 << 20), kMovie);
    EXPECT_EQ(rtf->unpack(rtf->members()[1], 1 << 20), QByteArray("second"));
    EXPECT_EQ(rtf->members()[2].name, QStringLiteral("object 3"));
    // The hex digits 41 42 43 44 are "ABCD". Without an OLE 1 header there is no class name to
    // show and no native data to cut out, so the bytes are given as they are.
    EXPECT_EQ(rtf->unpack(rtf->members()[2], 1 << 20), QByteArray("ABCD"));
}

TEST(RtfContainer, LyingAndCutObjectsGiveWhatIsThereOrARefusal)
{
    // States far more than it holds: refused by the cap before any work.
    const auto lying = Opened<RtfContainer>(RtfWithObject("Package", Ole1EmbeddedObject("Package", kMovie, 0x7FFFFFFF)));
    ASSERT_TRUE(lying);
    // The object states 2,147,483,647 bytes against a cap of 1,048,576. Opening still works; the
    // refusal comes when the member is unpacked.
    EXPECT_FALSE(lying->unpack(lying->members()[0], 1 << 20));
    // States less than it holds: what it states.
    const auto shorter = Opened<RtfContainer>(RtfWithObject("Package", Ole1EmbeddedObject("Package", kMovie, 5)));
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->unpack(shorter->members()[0], 1 << 20), kMovie.left(5));
    // Cut inside its hex digits, and a \bin that runs past the end.
    const QByteArray whole = RtfWithObject("Package", Ole1EmbeddedObject("Package", kMovie));
    // The 100 characters count from the "o" of "objdata", so 93 remain after the word for the
    // digits.
    const auto cut = Opened<RtfContainer>(whole.left(whole.lastIndexOf("objdata") + 100));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->members().size(), 1);
    const std::optional<QByteArray> part = cut->unpack(cut->members()[0], 1 << 20);
    ASSERT_TRUE(part) << qPrintable(cut->lastError());
    EXPECT_TRUE(kMovie.startsWith(*part));
    const auto bin = Opened<RtfContainer>("{\\rtf1{\\object{\\*\\objdata\\bin999999999 abc}}}");
    ASSERT_TRUE(bin);
    // After \bin and its one space the data is raw and counted by length, so the closing braces
    // are data too: six bytes, not three.
    EXPECT_EQ(bin->unpack(bin->members()[0], 1 << 20), QByteArray("abc}}}"));
}

// ---- PowerPoint ----

TEST(PowerPointContainer, InflatesEachCompressedObjectAndRefusesAnInflationOverItsStatedSize)
{
    const QByteArray bomb(8 << 20, '\0');
    // The second object states 100 bytes but inflates to 8,388,608. The stated size is well under
    // the cap, so comparing the two beforehand would let it pass; the output has to be watched
    // while it inflates.
    const auto ppt = Opened<PowerPointContainer>(PowerPointDocumentStream({kMovie, bomb}, {uint32_t(kMovie.size()), 100}));
    ASSERT_TRUE(ppt);
    ASSERT_EQ(ppt->members().size(), 2);
    EXPECT_EQ(ppt->members()[0].name, QStringLiteral("embedded object 1"));
    EXPECT_EQ(ppt->unpack(ppt->members()[0], 1 << 20), kMovie);
    EXPECT_FALSE(ppt->unpack(ppt->members()[1], 1 << 20));
    EXPECT_TRUE(ppt->lastError().contains(QStringLiteral("over the limit"))) << qPrintable(ppt->lastError());

    QByteArray damaged = PowerPointDocumentStream({kMovie});
    // 78 DA opens a zlib stream, so the changed byte lies within the compressed data. The records
    // around it stay whole, which is why the stream still opens and the damage shows on unpacking.
    damaged[damaged.indexOf(QByteArray::fromHex("78da")) + 10] ^= 0x55;
    const auto broken = Opened<PowerPointContainer>(damaged);
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->unpack(broken->members()[0], 1 << 20));
}

} // namespace
} // namespace torvane
