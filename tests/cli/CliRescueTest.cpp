// A multi-file game rescued: torvane-cli lists every file the main movie
// needs, transitively, with where it lies (on disk beside the movie or its
// projector, in a ZIP, on a CD image), bundles the movie with exactly those
// files, and tells copies of one movie apart from different movies.

#include "CliRunner.h"
#include "containers/DebianTools.h"
#include "support/CaseName.h"
#include "support/CodeTagWriter.h"
#include "support/ProjectorWriter.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"
#include "support/ZipWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace torvane::test;

// The game: a main movie that loads a level (whose AVM2 code plays some
// music), reads a settings file (which names a picture in another case than
// the disc spells it), imports a library, and asks for one file that is
// not there and one on the web.
QByteArray MainMovie()
{
    // Five of these strings become needs. "loadMovie" is not one of them, so the plain words of a
    // script must not be taken for files.
    return SwfWriter()
        .version(8)
        .tag(kTagImportAssets, ImportAssetsBody("shared/lib.swf", false))
        .tag(kTagDoAction, ActionBlock({ActionConstantPool({"loadMovie", "levels/level2.swf", "data\\config.xml"}),
                                        ActionPushStrings({"missing.png", "http://example.com/remote.swf"})}))
        .showFrame()
        .end()
        .bytes();
}

QByteArray LevelMovie()
{
    // The movie is compressed, so its reference to the music can be found only after the body was
    // unpacked. Of the three strings, just the music path is a need.
    return SwfWriter()
        .version(9)
        .compressed()
        .tag(kTagDoAbc, DoAbcBody("level", AbcWithStrings({"flash.media", "Sound", "music/theme.mp3"})))
        .showFrame()
        .end()
        .bytes();
}

// Each file of the game beside the movie: its path as the movie asks for it
// and its bytes.
struct GameFile {
    // Written with forward slashes, as the bundle lays it out. The main movie itself asks for
    // data\config.xml, which the tests put back where they compare references.
    QString asked;
    QString stored;  // as the folder or archive spells it
    QByteArray bytes;
};

// The picture is the one entry whose two spellings differ, pics/Title.PNG against pics/title.png.
// It is named by the settings file alone, so finding it takes both a second step and a match that
// ignores case.
QList<GameFile> GameFiles()
{
    return {
        {"levels/level2.swf", "levels/level2.swf", LevelMovie()},
        {"data/config.xml", "data/config.xml", "<config><title image=\"pics/Title.PNG\"/></config>\n"},
        {"shared/lib.swf", "shared/lib.swf", SmallMovie(2)},
        {"music/theme.mp3", "music/theme.mp3", QByteArray(3000, '\x55')},
        {"pics/Title.PNG", "pics/title.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\x01')},
    };
}

QString Write(const QString &path, const QByteArray &bytes)
{
    // The folders must exist before the file is opened, since opening does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure is recorded but does not stop the test. The file is closed when the object goes
    // out of scope, before the path is returned to the caller.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The game laid out in `folder`, with the main movie as `mainName` (a
// projector when the name ends in .exe).
void LayOut(const QString &folder, const QString &mainName)
{
    // The test on the name is case-sensitive, so the callers write the extension in lower case.
    const QByteArray main = mainName.endsWith(QStringLiteral(".exe")) ? ProjectorOf({MainMovie()}) : MainMovie();
    Write(folder + u'/' + mainName, main);
    for (const GameFile &file : GameFiles())
        Write(folder + u'/' + file.stored, file.bytes);
}

class CliRescue : public ::testing::Test, protected CliRunner {
protected:
    // Takes several sources but expects success for the run as a whole, and returns the parsed
    // root for callers to pick from.
    QJsonObject listed(const QStringList &sources)
    {
        const CliRun result = run(QStringList{u"list"_qs, u"--json"_qs} + sources);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        return QJsonDocument::fromJson(result.out.toUtf8()).object();
    }

    // The needs of the first movie of `source`, by ref.
    QHash<QString, QJsonObject> needsOf(const QString &source)
    {
        // Keyed by reference, so the order of the needs does not matter. Two needs with the same
        // reference would fall together and show up as a wrong count.
        QHash<QString, QJsonObject> byRef;
        const QJsonObject movie = listed({source})[QStringLiteral("movies")].toArray().first().toObject();
        for (const QJsonValue &need : movie[QStringLiteral("needs")].toArray())
            byRef.insert(need[QStringLiteral("ref")].toString(), need.toObject());
        return byRef;
    }

    // Every file of the game is found where `where` says it lies.
    void expectGameFound(const QHash<QString, QJsonObject> &needs,
                         const std::function<QJsonObject(const GameFile &)> &where)
    {
        // The five files of the game, the one that is missing and the one on the web.
        EXPECT_EQ(needs.size(), 7);
        for (const GameFile &file : GameFiles()) {
            // The list repeats a reference as the movie wrote it, so the settings file has to be
            // looked up with its backslash.
            const QString ref = file.asked == QStringLiteral("data/config.xml") ? u"data\\config.xml"_qs : file.asked;
            // Fatal here leaves this helper; the calling test still runs on.
            ASSERT_TRUE(needs.contains(ref)) << ref.toStdString();
            // The complete object is compared, so an extra or lacking field fails as surely as a
            // wrong path.
            EXPECT_EQ(needs[ref], where(file)) << ref.toStdString();
        }
        // A missing file says so with `found`, while a web address has `remote` in its place and
        // no `found` at all.
        EXPECT_EQ(needs[u"missing.png"_qs], (QJsonObject{{"ref", "missing.png"}, {"found", false}}));
        EXPECT_EQ(needs[u"http://example.com/remote.swf"_qs],
                  (QJsonObject{{"ref", "http://example.com/remote.swf"}, {"remote", true}}));
    }

    // The expected entry for a file in a folder. Its path uses the spelling on disk, while the
    // reference keeps the movie's own: pics/Title.PNG leads to a path ending in pics/title.png.
    static QJsonObject OnDisk(const GameFile &file, const QString &folder)
    {
        const QString ref = file.asked == QStringLiteral("data/config.xml") ? u"data\\config.xml"_qs : file.asked;
        return {{"ref", ref}, {"found", true}, {"path", folder + u'/' + file.stored}};
    }
};

TEST_F(CliRescue, AMovieOnDiskFindsEveryFileBesideItTransitively)
{
    const QString folder = workPath(u"game"_qs);
    LayOut(folder, u"main.swf"_qs);
    // The level, the settings and the library are named by the movie; the music and the picture
    // are reached only through the level and the settings.
    expectGameFound(needsOf(folder + QStringLiteral("/main.swf")), [&](const GameFile &file) { return OnDisk(file, folder); });
}

TEST_F(CliRescue, AProjectorOnDiskLooksBesideItself)
{
    const QString folder = workPath(u"game"_qs);
    LayOut(folder, u"Game.exe"_qs);
    // The same expectations as for the bare movie: references are resolved from the projector's
    // folder although the movie lies inside the program.
    expectGameFound(needsOf(folder + QStringLiteral("/Game.exe")), [&](const GameFile &file) { return OnDisk(file, folder); });
    const CliRun plain = run({u"list"_qs, folder + QStringLiteral("/Game.exe")});
    // Six and not seven, because the web address is not counted as a file. The missing one is
    // among the six.
    EXPECT_TRUE(plain.out.contains(QStringLiteral("needs 6 files, 1 missing"))) << plain.out.toStdString();
}

TEST_F(CliRescue, AProjectorInAZipFindsTheOtherMembersInAnyCase)
{
    QList<ZipWriterMember> members{{"Game/Game.exe", ProjectorOf({MainMovie()})}};
    // Everything after the Game folder is put in upper case, such as Game/PICS/TITLE.PNG, so no
    // member matches its reference letter for letter.
    for (const GameFile &file : GameFiles())
        members.append({("Game/" + file.stored.toUpper()).toUtf8(), file.bytes});
    const QString zip = writeFile(u"game.zip"_qs, WriteStoredZip(members));
    // References are relative to the folder of the projector inside the ZIP, so Game/ appears in
    // the member's name and not in the reference.
    expectGameFound(needsOf(zip), [](const GameFile &file) {
        const QString ref = file.asked == QStringLiteral("data/config.xml") ? u"data\\config.xml"_qs : file.asked;
        return QJsonObject{{"ref", ref}, {"found", true},
                           {"inside", QJsonArray{QString(QStringLiteral("Game/") + file.stored.toUpper())}}};
    });
}

struct DiscCase {
    const char *name;
    // Empty for the plain image; otherwise they are put in front of the output name and the
    // folder.
    QStringList options;  // of xorriso -as mkisofs
};

// The base already is a test fixture, so only the parameter interface is added. Deriving from
// TestWithParam as well would bring in a second ::testing::Test.
class CliRescueDisc : public CliRescue, public ::testing::WithParamInterface<DiscCase> {};

TEST_P(CliRescueDisc, AProjectorOnACdImageFindsItsFilesHoweverTheDiscSpellsThem)
{
    SKIP_WITHOUT_TOOL("xorriso", "xorriso");
    const QString folder = workPath(u"cd"_qs);
    LayOut(folder, u"game.exe"_qs);
    // The tool runs in the work folder, which is what lets the image and the folder be given by
    // relative names.
    ASSERT_TRUE(RunTool(workPath({}), u"xorriso"_qs,
                        QStringList{u"-as"_qs, u"mkisofs"_qs, u"-quiet"_qs} + GetParam().options
                            + QStringList{u"-o"_qs, u"game.iso"_qs, u"cd"_qs}));
    const QHash<QString, QJsonObject> needs = needsOf(workPath(u"game.iso"_qs));
    // The count covers the missing file and the web address too, though just the files of the game
    // are looked at one by one.
    EXPECT_EQ(needs.size(), 7);
    for (const GameFile &file : GameFiles()) {
        const QString ref = file.asked == QStringLiteral("data/config.xml") ? u"data\\config.xml"_qs : file.asked;
        // Only the result and the path are checked here, not the complete entry, because the
        // spelling depends on the kind of disc.
        EXPECT_TRUE(needs[ref][QStringLiteral("found")].toBool()) << ref.toStdString();
        const QString inside = needs[ref][QStringLiteral("inside")].toArray().first().toString();
        // Compared without case: a plain disc may give upper-case names where the folder had
        // lower-case ones.
        EXPECT_EQ(inside.compare(file.stored, Qt::CaseInsensitive), 0) << inside.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Names, CliRescueDisc,
                         ::testing::Values(DiscCase{"Joliet", {u"-J"_qs}}, DiscCase{"plain level 1", {}}), CaseName());

TEST_F(CliRescue, ABundleHoldsTheMovieAndAllItNeedsByteForByteAndNothingElse)
{
    SKIP_WITHOUT_TOOL("bsdtar", "libarchive-tools");
    // The text file lies beside the projector but nothing refers to it, so it must stay out of the
    // bundle.
    QList<ZipWriterMember> members{{"Game/Game.exe", ProjectorOf({MainMovie()})}, {"Game/readme.txt", "unrelated"}};
    for (const GameFile &file : GameFiles())
        members.append({("Game/" + file.stored.toUpper()).toUtf8(), file.bytes});
    const QString zip = writeFile(u"game.zip"_qs, WriteStoredZip(members));
    const QString ruf = workPath(u"game.ruf"_qs);
    // No movie is chosen, so the one at index 0 is bundled, and its file is called game[0].swf
    // after the ZIP.
    const CliRun bundled = run({u"bundle"_qs, zip, u"-o"_qs, ruf});
    ASSERT_EQ(bundled.status, 0) << bundled.err.toStdString();
    // A file that cannot be found is reported, yet the bundle is written and the run succeeds.
    EXPECT_TRUE(bundled.err.contains(QStringLiteral("missing missing.png"))) << bundled.err.toStdString();

    const QString out = workPath(u"out"_qs);
    QDir().mkpath(out);
    ASSERT_TRUE(RunTool(out, u"bsdtar"_qs, {u"-xf"_qs, ruf}));
    // Starts with the two files that are not in GameFiles: the description and the main movie.
    QStringList expected{u"ruffle-bundle.toml"_qs, u"content/game[0].swf"_qs};
    for (const GameFile &file : GameFiles()) {
        // Inside the bundle a file lies under the path the movie asks for, not under the
        // upper-case name it has in the ZIP. That way the movie's references still lead to it.
        expected.append(QStringLiteral("content/") + file.asked);
        EXPECT_EQ(readFile(out + QStringLiteral("/content/") + file.asked), file.bytes) << file.asked.toStdString();
    }
    // Lists what was really unpacked, so that surplus files are noticed as well as absent ones.
    QStringList present;
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        present.append(QDir(out).relativeFilePath(it.next()));
    // The folder iterator promises no order, so both lists are sorted before they are compared.
    present.sort();
    expected.sort();
    EXPECT_EQ(present, expected);
    // The bundle holds the bare movie, without the projector around it.
    EXPECT_EQ(readFile(out + QStringLiteral("/content/game[0].swf")), MainMovie());
    const QByteArray toml = readFile(out + QStringLiteral("/ruffle-bundle.toml"));
    EXPECT_TRUE(toml.startsWith("[bundle]\nname = \"game[0]\"\nurl = \"file:///game[0].swf\"\n")) << toml.constData();
    // The gap is also noted in the description, so it stays known after the messages of the run
    // are gone.
    EXPECT_TRUE(toml.contains("# missing: missing.png\n"));

    // A second bundle never replaces the first.
    const CliRun again = run({u"bundle"_qs, zip, u"-o"_qs, ruf});
    // The output path is the same as before and exists by now, which makes this run fail with
    // status 2.
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(again.err.contains(QStringLiteral("cannot write"))) << again.err.toStdString();
}

// The game with members larger than the walk keeps in memory: a settings
// file whose one reference comes last, and the music.
QList<GameFile> LargeGameFiles()
{
    QByteArray config = "<config>\n";
    // Adds lines until the text reaches 9 MiB, 9437184 bytes. Each line carries the size reached
    // so far, so the lines differ from one another.
    while (config.size() < (qsizetype{9} << 20))
        config += "  <!-- " + QByteArray::number(config.size()) + " -->\n";
    // The picture is named in the last lines, so a search that stops early would miss it.
    config += "  <title image=\"pics/Title.PNG\"/>\n</config>\n";
    // The buffer starts without defined contents; the loop below sets each byte of it.
    QByteArray music(qsizetype{9} << 20, Qt::Uninitialized);
    // The multiplier spreads the values: byte 0 is 0x00 and byte 1 is 0xbb. The data follows from
    // the index alone, so each call gives the same file, and a shifted block would be noticed in
    // the comparison.
    for (qsizetype i = 0; i < music.size(); ++i)
        music[i] = static_cast<char>((i * 2654435761u) >> 13);
    QList<GameFile> files = GameFiles();
    // Goes by the path asked for and swaps just the contents, so names and order stay those of the
    // small game.
    for (GameFile &file : files) {
        if (file.asked == QStringLiteral("data/config.xml"))
            file.bytes = config;
        else if (file.asked == QStringLiteral("music/theme.mp3"))
            file.bytes = music;
    }
    return files;
}

struct LargeMembersCase {
    const char *name;
    bool deflated;  // else stored, searched where the members lie
};

class CliRescueLarge : public CliRescue, public ::testing::WithParamInterface<LargeMembersCase> {};

// Both ways of packing lead to the same checks; the branches differ in how the ZIP is made.
TEST_P(CliRescueLarge, LargeMembersResolveTheirReferencesAndBundleByteForByte)
{
    SKIP_WITHOUT_TOOL("bsdtar", "libarchive-tools");
    const QList<GameFile> files = LargeGameFiles();
    const QString zip = workPath(u"game.zip"_qs);
    if (GetParam().deflated) {
        SKIP_WITHOUT_TOOL("zip", "zip");
        // The main movie first: it is the one bundled.
        QStringList arguments{u"-q"_qs, u"-1"_qs, zip, u"game.swf"_qs};
        // Laid out in a subfolder that is not itself packed: the tool runs inside it, so the
        // members are called game.swf, levels/level2.swf and so on.
        Write(workPath(u"game/game.swf"_qs), MainMovie());
        for (const GameFile &file : files) {
            Write(workPath(u"game/"_qs) + file.stored, file.bytes);
            arguments.append(file.stored);
        }
        ASSERT_TRUE(RunTool(workPath(u"game"_qs), u"zip"_qs, arguments));
    } else {
        // Written directly, without the external tool, with the same member names as in the other
        // branch.
        QList<ZipWriterMember> members{{"game.swf", MainMovie()}};
        for (const GameFile &file : files)
            members.append({file.stored.toUtf8(), file.bytes});
        writeFile(u"game.zip"_qs, WriteStoredZip(members));
    }
    // The main movie is bundled, whichever the list gives first (a small
    // member zip stored as it is lies in the zip's own bytes).
    const QJsonArray movies = listed({zip})[QStringLiteral("movies")].toArray();
    qsizetype main = 0;
    // The bound is tested first, so the index is never used past the end. If no entry matches, the
    // loop ends with `main` equal to the size and the check below fails.
    while (main < movies.size() && movies[main][QStringLiteral("inside")].toArray() != QJsonArray{u"game.swf"_qs})
        ++main;
    ASSERT_LT(main, movies.size());
    const QString ruf = workPath(u"game.ruf"_qs);
    // The position in the list is what --movie takes, so the number found above can be passed on
    // unchanged.
    const CliRun bundled = run({u"bundle"_qs, zip, u"--movie"_qs, QString::number(main), u"-o"_qs, ruf});
    ASSERT_EQ(bundled.status, 0) << bundled.err.toStdString();

    const QString out = workPath(u"out"_qs);
    QDir().mkpath(out);
    ASSERT_TRUE(RunTool(out, u"bsdtar"_qs, {u"-xf"_qs, ruf}));
    // The picture is named only at the end of the large settings file.
    for (const GameFile &file : files)
        EXPECT_EQ(readFile(out + QStringLiteral("/content/") + file.asked), file.bytes) << file.asked.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Zips, CliRescueLarge,
                         ::testing::Values(LargeMembersCase{"stored", false}, LargeMembersCase{"deflated", true}),
                         CaseName());

TEST_F(CliRescue, EveryMovieCarriesTheDigestsOfTheBytesExtractWrites)
{
    // A compressed movie is needed here, because for it the digest of the file and the digest of
    // the unpacked body are different things.
    const QByteArray movie = LevelMovie();
    const QString source = writeFile(u"level.swf"_qs, movie);
    const QJsonObject listedMovie = listed({source})[QStringLiteral("movies")].toArray().first().toObject();
    // The digest covers the file as it stands, still compressed, and is written as lower-case
    // hexadecimal.
    EXPECT_EQ(listedMovie[QStringLiteral("sha256")].toString(), QCryptographicHash::hash(movie, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(listedMovie[QStringLiteral("sha1")].toString(), QCryptographicHash::hash(movie, QCryptographicHash::Sha1).toHex());
    EXPECT_EQ(listedMovie[QStringLiteral("md5")].toString(), QCryptographicHash::hash(movie, QCryptographicHash::Md5).toHex());
    // Eight hexadecimal digits for 32 bits; a value with leading zeros must not come out shorter.
    EXPECT_EQ(listedMovie[QStringLiteral("crc32")].toString().size(), 8);
    // Taken over the unpacked body, which makes it comparable between copies of a movie that are
    // compressed in different ways.
    EXPECT_EQ(listedMovie[QStringLiteral("body_sha256")].toString(),
              QCryptographicHash::hash(InflateMovieBody(movie, 100000), QCryptographicHash::Sha256).toHex());
    // The field belongs to runs with --unique, and this one did not ask for it.
    EXPECT_FALSE(listedMovie.contains(QStringLiteral("duplicate_of")));
}

TEST_F(CliRescue, UniqueMarksTheSecondCopyWhateverItsCompressionAndExtractSkipsIt)
{
    SwfWriter movie;
    movie.version(10).frameCount(3).showFrame().end();
    // Both forms start from a copy of the same writer, so asking for LZMA in one leaves the other
    // as it was.
    const QString plain = writeFile(u"a.swf"_qs, SwfWriter(movie).bytes());
    // The second copy differs in both ways that could hide it: it is compressed, and it lies
    // inside a projector.
    const QString lzma = writeFile(u"b.exe"_qs, ProjectorOf({SwfWriter(movie).lzma().bytes()}));
    const QString other = writeFile(u"c.swf"_qs, SmallMovie(9));
    // Three jobs for three sources. The one named first on the command line must count as the
    // original, however the work is divided.
    const CliRun lines = run({u"list"_qs, u"--jsonl"_qs, u"--unique"_qs, u"-j"_qs, u"3"_qs, plain, lzma, other});
    QHash<QString, QJsonObject> bySource;
    // One JSON object per line, stored by source, so the test does not depend on the order in
    // which the lines come.
    for (const QString &line : lines.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QJsonObject source = QJsonDocument::fromJson(line.toUtf8()).object();
        bySource.insert(source[QStringLiteral("source")].toString(), source[QStringLiteral("movies")].toArray().first().toObject());
    }
    // Compares with a null value: this movie is the original and not a copy.
    EXPECT_EQ(bySource[plain][QStringLiteral("duplicate_of")], QJsonValue());
    // Points back to the first source and the index of the movie in it, which is enough to find
    // the bytes that were kept.
    EXPECT_EQ(bySource[lzma][QStringLiteral("duplicate_of")], (QJsonObject{{"source", plain}, {"index", 0}}));
    EXPECT_EQ(bySource[other][QStringLiteral("duplicate_of")], QJsonValue());

    const QString out = workPath(u"out"_qs);
    const CliRun extracted = run({u"extract"_qs, u"--unique"_qs, u"-o"_qs, out, plain, lzma, other});
    // Leaving out a copy is not an error, so the status stays 0.
    EXPECT_EQ(extracted.status, 0) << extracted.err.toStdString();
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/a/a[0].swf")));
    // Each source has its own folder, so this copy was left out because of its contents and not
    // because of a clash of names.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/b/b[0].swf")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/c/c[0].swf")));
    EXPECT_TRUE(extracted.out.contains(QStringLiteral("not written again b[0].swf: duplicate of ") + plain + QStringLiteral(" [0]")))
        << extracted.out.toStdString();
}

// A self-extracting RAR archive, read by the RAR route: its movie member
// (5 bytes before the movie, as that extractor stores them) finds the
// files it and its settings name among the other members, in any case,
// and its bundle holds them.
TEST_F(CliRescue, AMovieInASelfExtractingRarFindsTheOtherMembersAndBundlesThem)
{
    SKIP_WITHOUT_TOOL("bsdtar", "libarchive-tools");
    // A smaller main movie than in the other tests, with two references. The picture comes in
    // through the settings file, which makes three needs.
    const QByteArray main = SwfWriter()
                                .version(8)
                                .tag(kTagDoAction, ActionBlock({ActionConstantPool({"data\\config.xml", "music/theme.mp3"})}))
                                .showFrame()
                                .end()
                                .bytes();
    // Here the stored names include the Game folder and use backslashes, as they are written into
    // the archive.
    const QList<GameFile> files = {
        {"data/config.xml", "Game\\data\\config.xml", "<config><title image=\"pics/Title.PNG\"/></config>\n"},
        {"music/theme.mp3", "Game\\music\\THEME.MP3", QByteArray(3000, '\x55')},
        {"pics/Title.PNG", "Game\\pics\\title.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\x01')},
    };
    auto stored = [](const QByteArray &name, const QByteArray &bytes) {
        RarWriterMember member;
        member.name = name;
        member.data = bytes;
        return member;
    };
    // Just the movie gets the 5 bytes in front. The other members are stored as they are and must
    // come out unchanged.
    QList<RarWriterMember> members{stored("Game\\main.swf", QByteArray(5, '\x01') + main),
                                   stored("Game\\readme.txt", "unrelated")};
    for (const GameFile &file : files)
        members.append(stored(file.stored.toUtf8(), file.bytes));
    const QString source = writeFile(u"Setup.exe"_qs, MakeSelfExtractingSource(WriteStoredRar(members)));

    const QJsonObject root = listed({source});
    // Makes sure that the archive was opened as one, and the movie was not found by scanning the
    // raw file.
    EXPECT_EQ(root[u"route"].toString(), u"rar"_qs);
    const QJsonObject movie = root[u"movies"].toArray().first().toObject();
    EXPECT_EQ(movie[u"inside"].toArray(), QJsonArray{u"Game\\main.swf"_qs});
    const QJsonArray needs = movie[u"needs"].toArray();
    // Three needs, as many as the files; the text file in the same folder is not among them.
    ASSERT_EQ(needs.size(), files.size());
    for (const GameFile &file : files) {
        // As elsewhere, the settings file is listed under the backslash spelling from the movie's
        // code.
        const QString ref = file.asked == u"data/config.xml"_qs ? u"data\\config.xml"_qs : file.asked;
        // Looks for the complete entry at any position, so the order of the needs is left open
        // while their fields are not.
        EXPECT_TRUE(needs.contains(QJsonObject{{"ref", ref}, {"found", true}, {"inside", QJsonArray{file.stored}}}))
            << ref.toStdString();
    }

    const QString ruf = workPath(u"setup.ruf"_qs);
    const CliRun bundled = run({u"bundle"_qs, source, u"-o"_qs, ruf});
    ASSERT_EQ(bundled.status, 0) << bundled.err.toStdString();
    const QString out = workPath(u"out"_qs);
    QDir().mkpath(out);
    ASSERT_TRUE(RunTool(out, u"bsdtar"_qs, {u"-xf"_qs, ruf}));
    // Equality with the movie as first built shows that the 5 bytes are not carried into the
    // bundle.
    EXPECT_EQ(readFile(out + QStringLiteral("/content/Setup[0].swf")), main);
    // The files lie under the paths asked for: Game\music\THEME.MP3 in the archive becomes
    // content/music/theme.mp3 here.
    for (const GameFile &file : files)
        EXPECT_EQ(readFile(out + QStringLiteral("/content/") + file.asked), file.bytes) << file.asked.toStdString();
}

} // namespace
