// Movies that came by mail or from the web, through the real Import route:
// a saved web archive, a mail's attachment, a ZIP attached to a mail in a
// mailbox, an RTF document's embedded Flash object, a PPTX's ActiveX
// object and a PPT's compressed one. Each is listed once with the address
// its source gives, and extracted byte for byte, by address with --by-url.

#include "CliRunner.h"
#include "containers/ContainerSources.h"
#include "support/CaseName.h"
#include "support/DocumentWriters.h"
#include "support/MimeWriter.h"
#include "support/ZipWriter.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace torvane::test;

// A compound file holding `streams` (name, bytes), written by gsf.
QByteArray CompoundFile(const QList<std::pair<QString, QByteArray>> &streams)
{
    // The streams are first written as files here, under the names that gsf is then given. The
    // folder is removed on return, so the result is read into memory before that. A failed write
    // or a failed gsf run gives an empty array, which the callers pass on as their own failure.
    QTemporaryDir folder;
    QStringList arguments{QStringLiteral("createole"), QStringLiteral("out.ole")};
    for (const auto &[name, bytes] : streams) {
        if (!WriteFile(folder.path() + u'/' + name, bytes))
            return {};
        arguments.push_back(name);
    }
    return RunTool(folder.path(), QStringLiteral("gsf"), arguments) ? ReadFile(folder.path() + "/out.ole")
                                                                     : QByteArray();
}

// The Flash control's own persisted form: its mark, the length, the movie.
QByteArray FlashControlContents(const QByteArray &movie)
{
    // The length is copied in the byte order of the host. On a little-endian machine a movie of
    // 1000 bytes gets the header "fUfU" E8 03 00 00, followed by the movie itself.
    const quint32 length = quint32(movie.size());
    return QByteArray("fUfU", 4) + QByteArray(reinterpret_cast<const char *>(&length), 4) + movie;
}

QByteArray SavedWebArchive(const QByteArray &movie)
{
    MimeEntity page{.type = "text/html; charset=\"utf-8\"", .encoding = "quoted-printable",
                    .body = "<html><body><embed src=\"game.swf\" width=\"550\"></body></html>",
                    .location = "http://games.example.com/play/index.html"};
    MimeEntity game{.type = "application/x-shockwave-flash", .body = movie, .location = "game.swf"};
    MimeEntity root{.type = "multipart/related; type=\"text/html\"", .parts = {page, game}};
    return WriteMail(root);
}

// The attachment has a file name but no location, so the listing is expected to show "card.swf" as
// its name inside the mail and a null address. The caller picks the transfer encoding, and the
// movie must come back the same from either.
QByteArray MailWithAttachment(const QByteArray &movie, const QByteArray &encoding)
{
    MimeEntity text{.type = "text/plain", .encoding = "8bit", .body = "Have fun!\r\n"};
    MimeEntity card{.type = "application/x-shockwave-flash", .encoding = encoding, .body = movie,
                    .filename = "card.swf"};
    return WriteMail({.type = "multipart/mixed", .parts = {text, card}});
}

QByteArray MailboxWithZippedCard(const QByteArray &movie)
{
    // In a mailbox each mail starts with a line beginning "From ", and so does the body of this
    // one. A reader that took the body line for a new mail would count too many and no longer find
    // the zipped card in "mail 2".
    const QByteArray plain = WriteMail({.type = "text/plain", .encoding = "8bit", .body = "From here on, hello.\r\n"});
    MimeEntity text{.type = "text/plain", .encoding = "8bit", .body = "The card is zipped.\r\n"};
    MimeEntity zip{.type = "application/zip", .body = WriteStoredZip({{"intro.swf", movie}}), .filename = "card.zip"};
    const QByteArray withZip = WriteMail({.type = "multipart/mixed", .parts = {text, zip}});
    // The mail with the ZIP stands between two plain ones, so its number shows that mails without
    // movies are counted too.
    return WriteMailbox({plain, withZip, plain});
}

// The movie is wrapped four times: in the control's persisted form, in a compound file as the
// stream "Contents", in an OLE 1 object, and in the RTF text. `asBin` chooses between a binary run
// and hex digits for the object's data.
QByteArray RtfWithFlash(const QByteArray &movie, bool asBin)
{
    const QByteArray control = CompoundFile({{QStringLiteral("Contents"), FlashControlContents(movie)}});
    if (control.isEmpty())
        return {};
    return RtfWithObject("ShockwaveFlash.ShockwaveFlash.9",
                         Ole1EmbeddedObject("ShockwaveFlash.ShockwaveFlash.9", control), asBin);
}

QByteArray PptxWithActiveX(const QByteArray &movie)
{
    const QByteArray control = CompoundFile({{QStringLiteral("Contents"), FlashControlContents(movie)}});
    if (control.isEmpty())
        return {};
    QTemporaryDir folder;
    // The folders are made first because the parts below are written straight into them.
    QDir(folder.path()).mkpath("ppt/activeX");
    QDir(folder.path()).mkpath("ppt/slides");
    WriteFile(folder.path() + "/[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>");
    WriteFile(folder.path() + "/ppt/slides/slide1.xml", "<p:sld/>");
    // The class ID is that of the Flash control. The movie itself is in activeX1.bin, the compound
    // file written next to this part.
    WriteFile(folder.path() + "/ppt/activeX/activeX1.xml", "<ax:ocx ax:classid=\"{D27CDB6E-AE6D-11CF-96B8-444553540000}\"/>");
    WriteFile(folder.path() + "/ppt/activeX/activeX1.bin", control);
    return RunTool(folder.path(), QStringLiteral("zip"), {"-q", "-r", "-9", "deck.pptx", "."})
               ? ReadFile(folder.path() + "/deck.pptx")
               : QByteArray();
}

// Two compound files are nested here. The inner one holds the control and goes as an embedded
// object into the "PowerPoint Document" stream of the outer one, which gives the expected path
// "PowerPoint Document", "embedded object 1", "Contents".
QByteArray PptWithCompressedObject(const QByteArray &movie)
{
    const QByteArray control = CompoundFile({{QStringLiteral("Contents"), FlashControlContents(movie)}});
    if (control.isEmpty())
        return {};
    return CompoundFile({{QStringLiteral("PowerPoint Document"), PowerPointDocumentStream({control})},
                         {QStringLiteral("Current User"), QByteArray(20, '\0')}});
}

// The cases name only the fields they need, in the order declared here, as designated initialisers
// require. A field left out keeps its default, and for `url` and `byUrlPath` an empty string has a
// meaning of its own.
struct WebSourceCase {
    std::string name = {};
    const char *tool = nullptr;  // a Debian tool the source needs, or nullptr
    const char *package = nullptr;
    std::function<QByteArray(const QByteArray &movie)> build = {};
    QStringList inside = {};
    QString url = {};            // empty: null
    QString byUrlPath = {};      // where --by-url puts it; empty: its list name
};

// GoogleTest finds this overload by the type's namespace and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const WebSourceCase &row, std::ostream *os)
{
    *os << row.name;
}

class CliWebSources : public ::testing::TestWithParam<WebSourceCase>, protected CliRunner {};

TEST_P(CliWebSources, ListsTheMovieOnceWithItsAddressAndExtractsItByteForByte)
{
    const WebSourceCase &row = GetParam();
    // Cases that need no extra tool leave `tool` null and skip this check, while 7zz is required
    // for every case. Both checks come before the source is built.
    if (row.tool)
        SKIP_WITHOUT_TOOL(row.tool, row.package);
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    const QByteArray movie = Movie();
    const QByteArray bytes = row.build(movie);
    // An empty array means that a builder failed, so the test stops here and the failure is not
    // mistaken for one of torvane-cli.
    ASSERT_FALSE(bytes.isEmpty());
    // The name is the same for every case and says nothing of the format, so the source has to be
    // recognised by its content.
    const QString source = writeFile(QStringLiteral("source.bin"), bytes);

    const CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    const QJsonArray movies = QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    // A movie reached by two routes, say once through its container and once in the raw bytes,
    // would be listed twice and fail here.
    ASSERT_EQ(movies.size(), 1) << qPrintable(listed.out);
    const QJsonObject found = movies[0].toObject();
    // The path runs from the outermost container inwards, and its order counts: for the mailbox it
    // is "mail 2", then "card.zip", then "intro.swf".
    EXPECT_EQ(found[u"inside"].toArray(), QJsonArray::fromStringList(row.inside)) << qPrintable(listed.out);
    // A default QJsonValue is null, whereas a key that is absent reads as undefined, and the two
    // are not equal. A movie without an address must therefore still have the "url" key, set to
    // null.
    EXPECT_EQ(found[u"url"], row.url.isEmpty() ? QJsonValue() : QJsonValue(row.url));
    EXPECT_EQ(found[u"length"].toInteger(), movie.size());

    // The relative "out" is resolved against the working folder that run() sets, which is why
    // workPath() finds the files below.
    const CliRun extracted = run({QStringLiteral("extract"), QStringLiteral("--by-url"), source, QStringLiteral("-o"),
                                  QStringLiteral("out")});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    // Without an address there is no host or path to build on, so --by-url is expected to fall
    // back to the name that the listing gave.
    const QString path = row.byUrlPath.isEmpty() ? found[u"name"].toString() : row.byUrlPath;
    EXPECT_EQ(ReadFile(workPath(QStringLiteral("out/") + path)), movie) << qPrintable(extracted.out);
    // run() points TMPDIR at the folder that tempFiles() reads. Checked after both runs, it shows
    // that neither listing nor extracting left anything behind.
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

// The names in `inside` come from the builders: a part's location or file name, a ZIP member, a
// stream, or the program ID given to the RTF object. Cases that leave out `url` expect null and
// are extracted under their list name.
INSTANTIATE_TEST_SUITE_P(
    WebEra, CliWebSources,
    ::testing::Values(
        WebSourceCase{.name = "SavedWebArchive",
                      .build = &SavedWebArchive,
                      .inside = {"game.swf"},
                      .url = "http://games.example.com/play/game.swf",
                      .byUrlPath = "games.example.com/play/game.swf"},
        WebSourceCase{.name = "MailAttachmentInBase64",
                      .build = [](const QByteArray &m) { return MailWithAttachment(m, "base64"); },
                      .inside = {"card.swf"}},
        WebSourceCase{.name = "MailAttachmentQuotedPrintable",
                      .build = [](const QByteArray &m) { return MailWithAttachment(m, "quoted-printable"); },
                      .inside = {"card.swf"}},
        WebSourceCase{.name = "ZipAttachedToAMailInAMailbox",
                      .build = &MailboxWithZippedCard,
                      .inside = {"mail 2", "card.zip", "intro.swf"}},
        WebSourceCase{.name = "RtfEmbeddedFlashObjectInHex",
                      .tool = "gsf",
                      .package = "libgsf-bin",
                      .build = [](const QByteArray &m) { return RtfWithFlash(m, false); },
                      .inside = {"object 1 (ShockwaveFlash.ShockwaveFlash.9)", "Contents"}},
        WebSourceCase{.name = "RtfEmbeddedFlashObjectInABinRun",
                      .tool = "gsf",
                      .package = "libgsf-bin",
                      .build = [](const QByteArray &m) { return RtfWithFlash(m, true); },
                      .inside = {"object 1 (ShockwaveFlash.ShockwaveFlash.9)", "Contents"}},
        WebSourceCase{.name = "PptxActiveXFlashObject",
                      .tool = "gsf",
                      .package = "libgsf-bin",
                      .build = [](const QByteArray &m) { return HaveTool("zip") ? PptxWithActiveX(m) : QByteArray(); },
                      .inside = {"ppt/activeX/activeX1.bin", "Contents"}},
        WebSourceCase{.name = "PptCompressedEmbeddedObject",
                      .tool = "gsf",
                      .package = "libgsf-bin",
                      .build = &PptWithCompressedObject,
                      .inside = {"PowerPoint Document", "embedded object 1", "Contents"}}),
    CaseName{});

class CliByUrl : public ::testing::Test, protected CliRunner {};

// Two movies served from one address, and one whose address would leave
// the folder: numbered, and kept inside under its list name.
TEST_F(CliByUrl, RepeatedAddressIsNumberedAndAnEscapingOneIsNotFollowed)
{
    // The three movies differ in their bytes, so the comparisons below tell which one was written
    // to which file.
    const QByteArray first = Movie();
    const QByteArray second = SwfWriter().setBackgroundColor({1, 2, 3}).showFrame().end().bytes();
    const QByteArray third = SwfWriter().setBackgroundColor({4, 5, 6}).showFrame().showFrame().end().bytes();
    MimeEntity page{.type = "text/html", .encoding = "8bit", .body = "<html></html>",
                    .location = "http://games.example.com/play/index.html"};
    // This relative location resolves against the page to the same address that the second movie
    // gives in full, which produces the clash.
    MimeEntity one{.type = "application/x-shockwave-flash", .body = first, .location = "game.swf"};
    MimeEntity two{.type = "application/x-shockwave-flash", .body = second,
                   .location = "http://games.example.com/play/game.swf"};
    // Decoded, %2e%2e is "..", so the path climbs two folders. From out/games.example.com that
    // leads to the parent of "out", the very place where the last check of this run looks for
    // escaped.swf.
    MimeEntity three{.type = "application/x-shockwave-flash", .body = third,
                     .location = "http://games.example.com/%2e%2e/%2e%2e/escaped.swf"};
    const QString source = writeFile(QStringLiteral("page.mht"),
                                     WriteMail({.type = "multipart/related", .parts = {page, one, two, three}}));

    const CliRun extracted = run({QStringLiteral("extract"), QStringLiteral("--by-url"), source, QStringLiteral("-o"),
                                  QStringLiteral("out")});

    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    // The first movie in source order keeps the plain name, and the later one gets " (2)" before
    // its extension.
    EXPECT_EQ(ReadFile(workPath("out/games.example.com/play/game.swf")), first);
    EXPECT_EQ(ReadFile(workPath("out/games.example.com/play/game (2).swf")), second);
    // The refused address leaves no trace in the name: the file lies directly in "out", and its
    // name is built on that of the source, page.mht.
    EXPECT_EQ(ReadFile(workPath("out/page[2].swf")), third);
    QStringList written;
    for (QDirIterator it(workPath("out"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        written.push_back(it.next());
    // Counting the files in the whole tree rules out a further copy under some other name. The
    // check after it covers the folder above "out", which this walk does not reach.
    EXPECT_EQ(written.size(), 3) << qPrintable(written.join(u' '));
    EXPECT_FALSE(QFileInfo::exists(workPath("escaped.swf")));

    // A second run replaces nothing and says so for each.
    const CliRun again = run({QStringLiteral("extract"), QStringLiteral("--by-url"), source, QStringLiteral("-o"),
                              QStringLiteral("out")});
    // The status differs from the 0 of the first run, so a caller can tell from it alone that
    // existing files were kept.
    EXPECT_EQ(again.status, 3);
    // The message gives the full path although -o was relative.
    EXPECT_TRUE(again.out.contains(QStringLiteral("not written ") + workPath("out/games.example.com/play/game.swf")
                                   + QStringLiteral(": already exists")))
        << qPrintable(again.out);
}

} // namespace
