// Writes a starting corpus for every fuzz target, made by our own test data
// writers: fuzz_write_seeds DIR gives DIR/<target>/<case> files.

#include "tests/support/BlockFileCacheWriter.h"
#include "tests/support/CodeTagWriter.h"
#include "tests/support/DemoProjector.h"
#include "tests/support/DocumentWriters.h"
#include "tests/support/HeaderBombs.h"
#include "tests/support/HostileMovies.h"
#include "tests/support/LinuxProjectorWriter.h"
#include "tests/support/MimeWriter.h"
#include "tests/support/PackerWriters.h"
#include "tests/support/PeWriter.h"
#include "tests/support/ProjectorWriter.h"
#include "tests/support/Rar5Writer.h"
#include "tests/support/RarFilterStream.h"
#include "tests/support/RarWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/Utf16Text.h"
#include "tests/support/WebCacheWriters.h"
#include "tests/support/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>

using namespace torvane::test;

namespace {

// Seed clears this on a failed write and nothing sets it back to true, so one bad file does not
// stop the rest from being written. main turns it into the exit code.
bool g_ok = true;

// Writes one case to root/target/name. The folder is made on demand, and an existing file of that
// name is overwritten, so a second run refreshes the corpus. Two cases of one target must not
// share a name, or the later one replaces the earlier.
void Seed(const QString &root, const QString &target, const QString &name, const QByteArray &bytes)
{
    const QString folder = root + u'/' + target;
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    // The write is tried only if the open succeeded, and a short count is a failure too, as it
    // would leave a cut-off seed behind.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        g_ok = false;
    }
}

// The position in this list matters: SwfSeeds names the files movie0.swf to movie10.swf by it and
// picks movies 0, 1 and 2 by index for its projector and its nested loader. Add new movies at the
// end.
QList<QByteArray> Movies()
{
    // The rectangle is defined as character 1 before placeObject2 runs, because a SWF movie can
    // place only characters that an earlier tag has defined.
    const QByteArray shapes = SwfWriter()
                                  .setBackgroundColor({10, 20, 30})
                                  .defineFilledRectangle(1, {0, 2000, 0, 1000}, {200, 0, 0})
                                  .placeObject2(1, 1)
                                  .showFrame()
                                  .end()
                                  .bytes();
    return {
        SwfWriter().end().bytes(),
        shapes,
        SwfWriter().compressed().setBackgroundColor({1, 2, 3}).showFrame().end().bytes(),
        SwfWriter().signature("fws").version(3).frameCount(2).showFrame().showFrame().end().bytes(),
        SwfWriter().frameRect({-500, 500, -70, 90, 31}).tag(77, QByteArray(70, 'x'), true).end().bytes(),
        SwfWriter().compressed().frameRect({0, 1, 0, 1, 1}).tag(5, "abc").end().bytes(),
        SwfWriter().raw(QByteArray(3, '\0')).bytes(),
        SwfWriter().lzma().setBackgroundColor({4, 5, 6}).showFrame().end().bytes(),
        SwfWriter().lzma(true).signature("zws").frameCount(3).showFrame().end().bytes(),
        // Headers that lie: the compressed length, and both lengths.
        SwfWriter().lzma().lzmaDataLength(3).setBackgroundColor({7, 8, 9}).showFrame().end().bytes(),
        SwfWriter().lzma(true).declaredLength(12).lzmaDataLength(0xFFFFFFFFu).showFrame().end().bytes(),
    };
}

// Each plain movie goes to both the header reader and the scanner. The cases after the loop put
// movies inside something else, such as a program, a loader or raw bytes, and go mostly to the
// scanner.
void SwfSeeds(const QString &root)
{
    const QList<QByteArray> movies = Movies();
    for (qsizetype i = 0; i < movies.size(); ++i) {
        Seed(root, "swf_header", QString("movie%1.swf").arg(i), movies[i]);
        Seed(root, "scan_movies", QString("movie%1.swf").arg(i), movies[i]);
    }
    Seed(root, "scan_movies", "demo.exe", DemoProjector());
    ProjectorWriter projector;
    // The junk between the two movies makes the scanner go on past the end of the first one to
    // find the second. The first is uncompressed and the second compressed, so both kinds are met
    // in one program.
    projector.prefix(FakeProgramBytes(2048)).movie(movies[1]).filler("junk").movie(movies[2]);
    Seed(root, "scan_movies", "projector.exe", projector.bytes());
    // A zlib loader whose binary data holds an LZMA loader holding a plain
    // movie: the nested search, two levels deep.
    const QByteArray lzmaLoader = SwfWriter().lzma().defineBinaryData(1, movies[0]).showFrame().end().bytes();
    // From outside in: a compressed movie holds lzmaLoader as binary data, and that holds
    // movies[0], which is just a header and an end tag.
    Seed(root, "scan_movies", "nested.swf",
         SwfWriter().compressed().defineBinaryData(1, lzmaLoader).showFrame().end().bytes());
    // Overlapping zlib headers that all run into one shared deflate stream.
    Seed(root, "scan_movies", "overlapping.bin", OverlappingZlibHeaders(200, 64 << 10));
    // A small relative of the scanner's case, with 3 headers and 4096 where that has 200 and
    // 65536.
    Seed(root, "swf_header", "overlapping.bin", OverlappingZlibHeaders(3, 4096));
}

// Sets the name and data and leaves every other field at the default RarWriterMember gives it.
// Callers switch on single flags afterwards, so each special member differs from a plain one just
// in what they set.
RarWriterMember Member(const QByteArray &name, const QByteArray &data)
{
    RarWriterMember member;
    member.name = name;
    member.data = data;
    return member;
}

// Each inner list below becomes one archive. Members with special flags are built first and then
// grouped, so that a plain member can stand next to a special one.
void RarSeeds(const QString &root)
{
    const QByteArray movie = SwfWriter().showFrame().end().bytes();
    RarWriterMember folder = Member("dir", {});
    folder.directory = true;
    RarWriterMember locked = Member("locked.swf", movie);
    locked.encrypted = true;
    RarWriterMember solid1 = Member("s1", "first");
    RarWriterMember solid2 = Member("s2", "second");
    // Both members carry the flag, so the pair in the fourth archive is solid from its first
    // member on.
    solid1.solid = solid2.solid = true;
    RarWriterMember v29 = Member("v29.swf", movie);
    v29.unpackVersion = 29;
    RarWriterMember huge = Member("huge.swf", movie);
    // 5 << 30 is 5368709120, which is above 4294967295 and so needs more than 32 bits. The
    // uint64_t keeps the shift itself from overflowing an int. The data stays the small movie;
    // just the stated size is huge.
    huge.unpackedSize = uint64_t{5} << 30;
    const QList<QList<RarWriterMember>> archives = {
        {Member("a.swf", movie)},
        {folder, Member("dir\\b.txt", "hello"), Member("c.bin", QByteArray(300, '\x7f'))},
        {locked, Member("open.swf", movie)},
        {solid1, solid2},
        {v29, huge},
    };
    // The names run from stored0.rar to stored4.rar in list order. In stored2.rar the encrypted
    // member comes first, so a reader has to get past it to reach open.swf.
    for (qsizetype i = 0; i < archives.size(); ++i)
        Seed(root, "rar_archive", QString("stored%1.rar").arg(i), WriteStoredRar(archives[i]));
    // Here the solid flag is set for the archive as a whole and not on its member, and the archive
    // stops without an end block.
    RarWriterOptions solidNoEnd;
    solidNoEnd.solid = true;
    solidNoEnd.endBlock = false;
    Seed(root, "rar_archive", "solid.rar", WriteStoredRar({Member("x", "yy")}, solidNoEnd));
    // A compressed member whose filter claims 2 GiB of static data: the
    // target's allocation cap must turn it away on every run.
    Seed(root, "rar_archive", "filter.rar", WriteStoredRar({Rar29FilterMember("filter.swf", 0x7FFFFFFF, 2048)}));
    Seed(root, "scan_movies", "sfx.exe", MakeSelfExtractingSource(WriteStoredRar({Member("a.swf", movie)}), {}, 512));
}

// The translation_file cases share one list of lines and differ in encoding and line ends. The
// language_list cases are whole XML documents.
void LanguageSeeds(const QString &root)
{
    // Each line tries another rule: a section head, a plain pair, escapes, blanks around the
    // equals sign, a line with no pair, and an empty key. C++ doubles the backslashes, so the file
    // holds Open\tnow with a backslash and a t, not a tab.
    const QStringList lines{"[Deutsch]", "\"&File\"=\"&Datei\"", "\"Open\\tnow\"=\"\\\"Jetzt\\\" \\\\ offen\"",
                            "\"a\" = \"b\"", "no pair here", "\"\"=\"empty key\""};
    Seed(root, "translation_file", "de.txt", Utf16LeBytes(JoinCrLf(lines)));
    Seed(root, "translation_file", "nobom.txt", Utf16LeBytes(lines.join(u'\n'), false));
    // The same lines in UTF-8. They are all ASCII, so each character takes one byte where UTF-16
    // takes two.
    Seed(root, "translation_file", "eightbit.txt", lines.join(u'\n').toUtf8());

    // Besides two normal entries this has blanks inside a langrange value, an empty ltransdatas,
    // and a comment, a foreign element and loose text between the entries.
    Seed(root, "language_list", "languages.xml",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Languages>\n"
         "  <Language elname=\"English\" ltype=\"0\" langrange=\" 0x0409 \" ltransdatas=\"\"/>\n"
         "  <Language elname=\"Deutsch\" ltype=\"1\" langrange=\"0x0407\" ltransdatas=\"de\\de.txt\"/>\n"
         "  <!-- note --><Other/>text\n</Languages>\n");
    // The elname value comes from an entity declared in the document itself, so the reader meets
    // both a DTD and a reference to resolve.
    Seed(root, "language_list", "dtd.xml",
         "<!DOCTYPE l [<!ENTITY e 'x'>]><l><a elname='&e;'/></l>");
    // The declared encoding matches the bytes, which are UTF-16 as well.
    Seed(root, "language_list", "utf16.xml",
         Utf16LeBytes("<?xml version=\"1.0\" encoding=\"utf-16\"?><L><a elname=\"x\"/></L>"));
}

// The target gets whole program images and also bare version blocks, so a mutation can reach the
// block reader without first having to keep a PE header intact.
void VersionSeeds(const QString &root)
{
    VersionSpec full;
    full.product[0] = 3;
    full.product[1] = 1;
    full.product[2] = 4;
    // The number and the string below name the same pair in opposite order: the language 0409 is
    // the low half of the number but comes first in the string, and the code page 04b0 follows it.
    full.translation = 0x04b00409;
    full.stringTable = "040904b0";
    full.privateBuild = "beta";
    VersionSpec bare;
    bare.fixedInfo = false;
    const QByteArray fullBlock = BuildVersionBlock(full);
    Seed(root, "version_block", "pe32.exe", BuildPeImage(fullBlock));
    // The resource address 0x3000 and the file offset 0x600 differ, so a reader has to map one to
    // the other and cannot use the address as an offset.
    PeLayout plus;
    plus.pe32Plus = true;
    plus.resourceRva = 0x3000;
    plus.resourceOffset = 0x600;
    Seed(root, "version_block", "pe32plus.exe", BuildPeImage(fullBlock, plus));
    Seed(root, "version_block", "noresources.exe", BuildPeImage({}));
    Seed(root, "version_block", "block.bin", fullBlock);
    Seed(root, "version_block", "bare.bin", BuildVersionBlock(bare));
}

// Every path is written twice under the same index, so utf8_4 and utf16_4 both hold "C:". The URLs
// go to a target of their own in UTF-8 only.
void PathSeeds(const QString &root)
{
    // Windows, network and Unix paths with their edge cases: a bare drive, a second colon, a
    // doubled slash, a real tab character, a host without a share, and a relative path.
    const QStringList paths{"C:\\out\\movies", "\\\\host\\share\\out\\", "/home/user/movies", "/a//b",
                            "C:", "d:\\x:y", "/tmp/\t", "\\\\h", "relative/path"};
    for (qsizetype i = 0; i < paths.size(); ++i) {
        Seed(root, "directory_path", QString("utf8_%1").arg(i), paths[i].toUtf8());
        Seed(root, "directory_path", QString("utf16_%1").arg(i), Utf16LeBytes(paths[i], false));
    }
    // These cover user data, a port, a query and a fragment, then %2e%2e, which decodes to "..",
    // then empty and "." path parts, and last a host with a non-ASCII letter.
    const QStringList urls{"http://www.example.com/games/fly.swf", "https://u:p@Example.COM:8080/a/b/?q#f",
                           "http://example.com/%2e%2e/x.swf", "http://h/a//./b/", "http://bücher.example/%C3%A9.swf"};
    for (qsizetype i = 0; i < urls.size(); ++i)
        Seed(root, "url_placement", QString("url_%1").arg(i), urls[i].toUtf8());
}

// Small archives, alone or behind a program, together with projectors and header-only cases. Each
// goes to the target that reads its kind.
void ContainerSeeds(const QString &root)
{
    const QByteArray movie = SwfWriter().showFrame().end().bytes();
    const QByteArray zip = WriteStoredZip({{"intro.swf", movie}, {"dir/b.txt", "hello"}});
    Seed(root, "container_finder", "a.zip", zip);
    // The archive follows the program image directly, so it starts at an offset above zero and has
    // to be found inside the file.
    Seed(root, "container_finder", "sfx.exe", BuildPeImage({}) + zip);
    Seed(root, "container_finder", "nested.zip", WriteNestedZip("intro.swf", movie, 3));
    Seed(root, "container_finder", "sfx-rar.exe", MakeSelfExtractingSource(WriteStoredRar({Member("a.swf", movie)}), {}, 1000));
    Seed(root, "container_finder", "elf.bin", ElfStub(true) + zip);
    ProjectorWriter windows;
    windows.prefix(FakeProgramBytes(1024)).movie(movie);
    Seed(root, "projector_layout", "windows.exe", windows.bytes());
    Seed(root, "projector_layout", "linux32", LinuxProjector(movie, false));
    Seed(root, "projector_layout", "linux64", LinuxProjector(movie, true));
    Seed(root, "header_probe", "empty-files.7z", WriteEmptyFilesSevenZip(40));
    Seed(root, "header_probe", "files.xar", WriteRepeatedFilesXar(40));
    // The two members with the extra flag stand on either side of one without it, so a reader has
    // to decide for each member and not once for the archive.
    Seed(root, "rar5_encryption", "members.rar",
         WriteStoredRar5({{"secret.swf", movie, true}, {"intro.swf", movie}, {"dir/b.txt", "hello", true}}));
}

void WebCacheSeeds(const QString &root)
{
    const QByteArray movie = SwfWriter().showFrame().end().bytes();
    const QByteArray url = "http://games.example.com/a.swf";
    // Builds a response head whose blank line, the second \r\n, ends it as HTTP requires.
    auto head = [](const QByteArray &encoding) {
        return "HTTP/1.1 200 OK\r\nContent-Encoding: " + encoding + "\r\n\r\n";
    };
    Seed(root, "web_cache_entry", "firefox-gzip", FirefoxCacheEntry("a,:" + url, GzipBody(movie), head("gzip")));
    Seed(root, "web_cache_entry", "firefox-v1", FirefoxCacheEntry(":" + url, movie, head("identity"), 1));
    // The address is the last of three parts separated by blanks, so a reader must take the key
    // apart to get it. The deflate case below uses the bare address as its key.
    Seed(root, "web_cache_entry", "chromium-br",
         ChromiumSimpleCacheEntry("1/0/_dk_http://e.com http://e.com " + url, BrotliBody(movie), head("br")));
    // The head names two codings, while the body has gone through the deflate step alone.
    Seed(root, "web_cache_entry", "chromium-deflate",
         ChromiumSimpleCacheEntry(url, RawDeflateBody(movie), head("deflate, br"), false));
    // A small table keeps the folders short.
    BlockFileCacheWriter blockFiles(0x20000, 64);
    blockFiles.add({"1/0/_dk_http://e.com http://e.com " + url, GzipBody(movie), head("gzip")});
    blockFiles.add({"http://games.example.com/b.swf", movie, head("identity"), true}, 0);
    // The address is 31 characters and the query adds 2000, which makes a key of 2031 bytes.
    blockFiles.add({"http://games.example.com/c.swf?" + QByteArray(2000, 'q'), BrotliBody(movie), head("br")});
    // A cache of this kind is several files, but a fuzz input is one run of bytes, so the folder
    // is packed into one.
    Seed(root, "block_file_cache", "folder", PackedCacheFolder(blockFiles.files()));
}

void CodeSeeds(const QString &root)
{
    // One action block is shared by all the tags below, so the same strings turn up at every place
    // where a movie can hold actions.
    const QByteArray block = ActionBlock({ActionConstantPool({"loadMovie", "a.swf"}), ActionPushMixed("b.xml"),
                                          ActionGetUrl("c.swf", "_level0"), ActionGetUrl2()});
    // The version has to agree in three places: here, in the clip actions, whose event flags are
    // wider from version 6 on, and in the byte put before the seed. The sprite holds a whole tag
    // inside its body, which tests the nested search.
    const QByteArray movie = SwfWriter()
                                 .version(8)
                                 .tag(kTagDoAction, block)
                                 .tag(kTagDoInitAction, DoInitActionBody(1, block))
                                 .tag(kTagDefineButton, DefineButtonBody(2, block))
                                 .tag(kTagDefineButton2, DefineButton2Body(3, block))
                                 .tag(kTagPlaceObject2Code, PlaceObject2WithClipActions(block, 8))
                                 .tag(kTagPlaceObject3, PlaceObject3WithClipActions(block))
                                 .tag(kTagDefineSprite, DefineSpriteBody(4, WholeTag(kTagDoAction, block)))
                                 .tag(kTagDoAbc, DoAbcBody("f", AbcWithStrings({"d.mp3", "URLRequest"})))
                                 .tag(kTagImportAssets2, ImportAssetsBody("lib.swf", true))
                                 .end()
                                 .body();
    // The first byte is the version the fuzz target reads with.
    Seed(root, "movie_code_strings", "movie.bin", QByteArray(1, '\x08') + movie);
    // The same leading version byte, but followed by bare actions, or in the next case by a bare
    // ABC block under version 9, the first to run such code.
    Seed(root, "movie_code_strings", "actions.bin", QByteArray(1, '\x05') + block);
    Seed(root, "movie_code_strings", "abc.bin", QByteArray(1, '\x09') + AbcWithStrings({"e.flv"}));
}

// Mail, RTF and presentation seeds around one small movie. The parts are built once and reused, so
// the mailbox holds the very mails that are also written singly.
void MailSeeds(const QString &root)
{
    const QByteArray movie = SwfWriter().showFrame().end().bytes();
    MimeEntity attachment{"application/x-shockwave-flash", "base64", movie, "card.swf"};
    // =3D is quoted-printable for an equals sign, so the decoded page reads src="card.swf".
    MimeEntity page{"text/html", "quoted-printable", "<embed src=3D\"card.swf\">", {},
                    "http://cards.example.com/index.html"};
    MimeEntity located{"application/x-shockwave-flash", "base64", movie, {}, "http://cards.example.com/card.swf"};
    const MimeEntity mail{"multipart/mixed", "8bit", {}, {}, {}, {}, {page, attachment}};
    const MimeEntity archive{"multipart/related", "8bit", {}, {}, {}, {}, {page, located}};
    Seed(root, "mime_container", "mail.eml", WriteMail(mail));
    Seed(root, "mime_container", "page.mht", WriteMail(archive));
    Seed(root, "mbox_container", "mailbox", WriteMailbox({WriteMail(mail), WriteMail(archive)}));
    const QByteArray object = Ole1EmbeddedObject("Package", movie);
    Seed(root, "rtf_container", "hex.rtf", RtfWithObject("ShockwaveFlash.ShockwaveFlash.1", object));
    Seed(root, "rtf_container", "bin.rtf", RtfWithObject("ShockwaveFlash.ShockwaveFlash.1", object, true));
    // The second movie is cut after 12 bytes: the 8 bytes of signature, version and length, and 4
    // more.
    Seed(root, "powerpoint_container", "document", PowerPointDocumentStream({movie, movie.left(12)}));
}

} // namespace

// Wraps a complete compressed movie in several packings. The XOR case takes an uncompressed one,
// and the random bytes stand for data that holds no payload by design.
void PackedSeeds(const QString &root)
{
    const QByteArray movie = SwfWriter().compressed().setBackgroundColor({7, 8, 9}).showFrame().end().bytes();
    Seed(root, "packed_payload", "blob.bin", HarmanBlob(movie));
    Seed(root, "packed_payload", "mochi16.bin", MochiCryptPayload(movie, 16));
    Seed(root, "packed_payload", "mochi32.bin", MochiCryptPayload(movie, 32));
    Seed(root, "packed_payload", "xor.bin", XorPayload(SwfWriter().showFrame().end().bytes(), "k3y"));
    Seed(root, "packed_payload", "random.bin", RandomBytes(4096, 1));
    Seed(root, "scan_movies", "harman.swf", HarmanEncryptedMovie(movie));
}

// Returns 2 for a wrong command line, 1 if a file could not be written and 0 otherwise, so a build
// step can tell them apart.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    // Decodes the argument the way Qt encodes file names, so a folder name outside ASCII leads
    // back to the same folder.
    const QString root = QFile::decodeName(argv[1]);
    // The groups do not depend on each other's order. Three of them write into scan_movies,
    // though, so their file names have to stay distinct.
    SwfSeeds(root);
    PackedSeeds(root);
    CodeSeeds(root);
    RarSeeds(root);
    LanguageSeeds(root);
    VersionSeeds(root);
    PathSeeds(root);
    ContainerSeeds(root);
    WebCacheSeeds(root);
    MailSeeds(root);
    return g_ok ? 0 : 1;
}
