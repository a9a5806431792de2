// Movies inside containers through the real Import route: torvane-cli lists
// each with the members that lead to it and extracts it byte for byte, for
// every container format built at test time with Debian's tools; hostile
// containers end with a message and leave nothing behind.

#include "CliRunner.h"
#include "containers/ContainerSources.h"
#include "containers/ContainerWalk.h"
#include "support/CaseName.h"
#include "support/DmgWriter.h"
#include "support/HeaderBombs.h"
#include "support/PeakMemory.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace torvane::test;

QJsonArray Names(const QStringList &names)
{
    return QJsonArray::fromStringList(names);
}

class CliContainers : public ::testing::Test, protected CliRunner {
protected:
    QJsonArray listMovies(const QString &source, CliRun *result = nullptr)
    {
        const CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
        if (result)
            *result = listed;
        EXPECT_FALSE(listed.crashed);
        return QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    }

    // The listed movies whose "inside" is `inside`.
    static QList<QJsonObject> MoviesInside(const QJsonArray &movies, const QStringList &inside)
    {
        QList<QJsonObject> found;
        for (const QJsonValue &movie : movies) {
            if (movie.toObject()[u"inside"].toArray() == Names(inside))
                found.push_back(movie.toObject());
        }
        return found;
    }
};

// A Windows projector: a 3000-byte stub, the movie, and the trailer that
// states the movie's length.
QByteArray WindowsProjector(const QByteArray &movie)
{
    const quint32 length = quint32(movie.size());
    return Stub(3000) + movie + QByteArray("\x56\x34\x12\xfa", 4)
           + QByteArray(reinterpret_cast<const char *>(&length), 4);
}

struct ContainerSourceCase {
    std::string name;
    const char *tool;
    const char *package;
    // Writes the source into the folder (which holds intro.swf) and returns its path.
    std::function<QString(const QString &folder)> build;
    QStringList inside;
};

void PrintTo(const ContainerSourceCase &row, std::ostream *os)
{
    *os << row.name;
}

class CliContainerFormats : public CliContainers, public ::testing::WithParamInterface<ContainerSourceCase> {};

TEST_P(CliContainerFormats, ListsTheMovieWithItsMembersAndExtractsItByteForByte)
{
    const ContainerSourceCase &row = GetParam();
    SKIP_WITHOUT_TOOL(row.tool, row.package);
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray movie = Movie();
    const QString built = BuildAroundMovie(folder.path(), row.build);
    ASSERT_FALSE(built.isEmpty());
    const QString source = writeFile(QStringLiteral("source.exe"), ReadFile(built));

    CliRun listed;
    const QJsonArray movies = listMovies(source, &listed);
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    const QList<QJsonObject> found = MoviesInside(movies, row.inside);
    ASSERT_EQ(found.size(), 1) << qPrintable(listed.out);
    EXPECT_EQ(movies.size(), 1) << "the packed movie shows nowhere else";
    EXPECT_EQ(found[0][u"offset"].toInteger(), 0);
    EXPECT_EQ(found[0][u"length"].toInteger(), movie.size());
    EXPECT_TRUE(found[0][u"projector"].isNull());

    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), QStringLiteral("out")});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    EXPECT_EQ(ReadFile(workPath(QStringLiteral("out/") + found[0][u"name"].toString())), movie);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

QString Iso(const QString &folder, const QString &member, const QByteArray &bytes)
{
    QDir(folder).mkdir("cd");
    WriteFile(folder + "/cd/" + member, bytes);
    return RunTool(folder, "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "a.iso", "cd"})
               ? folder + "/a.iso"
               : QString();
}

INSTANTIATE_TEST_SUITE_P(
    DebianTools, CliContainerFormats,
    ::testing::Values(
        ContainerSourceCase{.name = "Zip",
                            .tool = "zip",
                            .package = "zip",
                            .build = &ZipOfMovie,
                            .inside = {"intro.swf"}},
        ContainerSourceCase{.name = "ZipSelfExtractor",
                            .tool = "zip",
                            .package = "zip",
                            .build = &ZipSelfExtractorOfMovie,
                            .inside = {"intro.swf"}},
        ContainerSourceCase{.name = "SevenZipAfterAnOddSizedStub",
                            .tool = "7zz",
                            .package = "7zip",
                            .build = &SevenZipAfterStubOfMovie,
                            .inside = {"intro.swf"}},
        ContainerSourceCase{.name = "CabinetAppendedToAProgram",
                            .tool = "gcab",
                            .package = "gcab",
                            .build = &CabinetAppendedToProgramOfMovie,
                            .inside = {"intro.swf"}},
        ContainerSourceCase{.name = "NsisZlib",
                            .tool = "makensis",
                            .package = "nsis",
                            .build = [](const QString &f) { return Nsis(f, "zlib", "intro.swf"); },
                            .inside = {"data/intro.swf"}},
        ContainerSourceCase{.name = "NsisSolidLzma",
                            .tool = "makensis",
                            .package = "nsis",
                            .build = [](const QString &f) { return Nsis(f, "/SOLID lzma", "intro.swf"); },
                            .inside = {"data/intro.swf"}},
        ContainerSourceCase{.name = "MsiWithItsCabinet",
                            .tool = "wixl",
                            .package = "wixl",
                            .build = &MsiOfMovie,
                            .inside = {"game.cab", "intro.swf"}},
        // HFS+ stores files as they are: the ZIP in it shows that the
        // volume itself was read.
        ContainerSourceCase{.name = "HfsPlusVolumeHoldingAZip",
                            .tool = "xorriso",
                            .package = "xorriso",
                            .build = [](const QString &f) {
                                return RunTool(f, "zip", {"-q", "-9", "game.zip", "intro.swf"}) ? HfsPlusOf(f, "game.zip")
                                                                                              : QString();
                            },
                            .inside = {"GAME/game.zip", "intro.swf"}},
        // A compressed disk image of an HFS+ volume, as Mac games shipped.
        ContainerSourceCase{.name = "CompressedDmgOfAnHfsPlusVolume",
                            .tool = "xorriso",
                            .package = "xorriso",
                            .build = [](const QString &f) {
                                const QString volume = HfsPlusOf(f, "intro.swf");
                                return !volume.isEmpty() && WriteFile(f + "/game.dmg", WriteCompressedDmg(ReadFile(volume)))
                                           ? f + "/game.dmg"
                                           : QString();
                            },
                            .inside = {"0.hfs", "GAME/intro.swf"}},
        ContainerSourceCase{.name = "Xar",
                            .tool = "bsdtar",
                            .package = "libarchive-tools",
                            .build = &XarOfMovie,
                            .inside = {"intro.swf"}},
        ContainerSourceCase{.name = "CompressedTar",
                            .tool = "tar",
                            .package = "tar",
                            .build = &TarXzOfMovie,
                            .inside = {"intro.swf"}},
        // ISO › installer › ZIP › movie.
        ContainerSourceCase{.name = "IsoHoldingAnInstallerHoldingAZip",
                            .tool = "xorriso",
                            .package = "xorriso",
                            .build = [](const QString &f) {
                                if (!HaveTool("makensis") || !RunTool(f, "zip", {"-q", "-9", "game.zip", "intro.swf"}))
                                    return QString();
                                const QString installer = Nsis(f, "zlib", "game.zip");
                                return installer.isEmpty() ? QString() : Iso(f, "setup.exe", ReadFile(installer));
                            },
                            .inside = {"setup.exe", "data/game.zip", "intro.swf"}}),
    CaseName{});

TEST_F(CliContainers, MovieStoredInAContainerIsListedOnceWithItsMembers)
{
    const QByteArray movie = Movie();
    // Stored twice over: its bytes lie in the source itself.
    const QByteArray inner = WriteStoredZip({{"intro.swf", movie}});
    const QByteArray outer = WriteStoredZip({{"inner.zip", inner}});
    // Another copy of the same movie, compressed in a second container,
    // is a movie of its own.
    QByteArray packed;
    if (HaveTool("7zz")) {
        QTemporaryDir folder;
        WriteFile(folder.filePath("copy.swf"), movie);
        ASSERT_TRUE(RunTool(folder.path(), "7zz", {"a", "-bso0", "a.7z", "copy.swf"}));
        packed = ReadFile(folder.filePath("a.7z"));
    }
    const QString source = writeFile(QStringLiteral("setup.exe"), Stub(5000) + outer + QByteArray(3000, '\x11') + packed);

    // Found in the source's own bytes first, then in each member: listed
    // once, under the innermost member, at its offset there.
    const QJsonArray movies = listMovies(source);
    EXPECT_TRUE(MoviesInside(movies, {}).isEmpty());
    EXPECT_TRUE(MoviesInside(movies, {"inner.zip"}).isEmpty());
    const QList<QJsonObject> stored = MoviesInside(movies, {"inner.zip", "intro.swf"});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][u"offset"].toInteger(), 0);
    EXPECT_EQ(stored[0][u"name"].toString(), QStringLiteral("setup[0].swf"));
    if (!packed.isEmpty()) {
        EXPECT_EQ(MoviesInside(movies, {"copy.swf"}).size(), 1);
    }
}

TEST_F(CliContainers, MovieNestedInACompressedMovieInAContainerNamesBoth)
{
    SKIP_WITHOUT_TOOL("tar", "tar");
    const QByteArray inner = SwfWriter().frameCount(7).showFrame().end().bytes();
    // A compressed movie whose body carries another movie.
    const QByteArray outer = SwfWriter().compressed().defineBinaryData(1, inner).showFrame().end().bytes();
    QTemporaryDir folder;
    WriteFile(folder.filePath("outer.swf"), outer);
    ASSERT_TRUE(RunTool(folder.path(), "tar", {"-cJf", "a.tar.xz", "outer.swf"}));
    const QString source = writeFile(QStringLiteral("pack.tar.xz"), ReadFile(folder.filePath("a.tar.xz")));

    const QJsonArray movies = listMovies(source);
    const QList<QJsonObject> outers = MoviesInside(movies, {"outer.swf"});
    ASSERT_EQ(outers.size(), 1) << qPrintable(QJsonDocument(movies).toJson());
    const QList<QJsonObject> nested = MoviesInside(movies, {"outer.swf", outers[0][u"name"].toString()});
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested[0][u"frame_count"].toInt(), 7);
}

TEST_F(CliContainers, ProjectorsInAContainerAreNamedByKind)
{
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    const QByteArray movie = Movie();
    const QByteArray windows = WindowsProjector(movie);
    QTemporaryDir folder;
    WriteFile(folder.filePath("Game.app/Contents/Resources/movie.swf"), movie);
    WriteFile(folder.filePath("game.exe"), windows);
    ASSERT_TRUE(RunTool(folder.path(), "7zz", {"a", "-bso0", "a.7z", "Game.app", "game.exe"}));
    const QString source = writeFile(QStringLiteral("cd.7z"), ReadFile(folder.filePath("a.7z")));

    const QJsonArray movies = listMovies(source);
    const QList<QJsonObject> windowsMovies = MoviesInside(movies, {"game.exe"});
    ASSERT_EQ(windowsMovies.size(), 1) << qPrintable(QJsonDocument(movies).toJson());
    EXPECT_EQ(windowsMovies[0][u"projector"].toString(), QStringLiteral("windows"));
    EXPECT_EQ(windowsMovies[0][u"offset"].toInteger(), 3000);
    const QList<QJsonObject> macMovies = MoviesInside(movies, {"Game.app/Contents/Resources/movie.swf"});
    ASSERT_EQ(macMovies.size(), 1);
    EXPECT_EQ(macMovies[0][u"projector"].toString(), QStringLiteral("mac"));
}

// An image is read once: its stored files are searched as members, and the
// scan of the image's own bytes passes over them. Each movie is still
// listed once, with its members, and extracted byte for byte, the one in
// the image's own system area too.
TEST_F(CliContainers, ImageMoviesAreListedOnceWhereverTheyLie)
{
    SKIP_WITHOUT_TOOL("xorriso", "xorriso");
    const QByteArray movie = Movie();
    const QByteArray other = SwfWriter().frameCount(3).showFrame().end().bytes();
    const QByteArray windows = WindowsProjector(movie);
    QTemporaryDir folder;
    WriteFile(folder.filePath("cd/game.exe"), windows);
    WriteFile(folder.filePath("cd/intro.swf"), other);
    ASSERT_TRUE(RunTool(folder.path(), "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "a.iso", "cd"}));
    QByteArray image = ReadFile(folder.filePath("a.iso"));
    // The first 32 KiB of an ISO 9660 image belong to no file.
    const QByteArray boot = SwfWriter().frameCount(5).showFrame().end().bytes();
    ASSERT_TRUE(image.left(0x8000).count('\0') == 0x8000);
    image.replace(1000, boot.size(), boot);
    const QString source = writeFile(QStringLiteral("disc.iso"), image);

    const QJsonArray movies = listMovies(source);
    ASSERT_EQ(movies.size(), 3) << qPrintable(QJsonDocument(movies).toJson());
    const QList<QJsonObject> inProjector = MoviesInside(movies, {"game.exe"});
    ASSERT_EQ(inProjector.size(), 1);
    EXPECT_EQ(inProjector[0][u"projector"].toString(), QStringLiteral("windows"));
    EXPECT_EQ(inProjector[0][u"offset"].toInteger(), 3000);
    const QList<QJsonObject> alone = MoviesInside(movies, {"intro.swf"});
    ASSERT_EQ(alone.size(), 1);
    const QList<QJsonObject> own = MoviesInside(movies, {});
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0][u"offset"].toInteger(), 1000);

    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), QStringLiteral("out")});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    EXPECT_EQ(ReadFile(workPath(QStringLiteral("out/") + inProjector[0][u"name"].toString())), movie);
    EXPECT_EQ(ReadFile(workPath(QStringLiteral("out/") + alone[0][u"name"].toString())), other);
    EXPECT_EQ(ReadFile(workPath(QStringLiteral("out/") + own[0][u"name"].toString())), boot);
}

struct HostileCase {
    std::string name;
    std::function<QByteArray()> source;
    const char *message;          // what the error output says
    const char *tool = nullptr;   // the Debian tool that builds the source, if any
};

void PrintTo(const HostileCase &row, std::ostream *os)
{
    *os << row.name;
}

class CliHostileContainers : public CliContainers, public ::testing::WithParamInterface<HostileCase> {};

// Most a run may hold at once: a member at the member size cap being
// scanned, twice over while it is handed from the reader, and the program.
constexpr int64_t kMaxRunResidentSize = int64_t{768} << 20;

TEST_P(CliHostileContainers, EndWithAMessageAndLeaveNothingBehind)
{
    const HostileCase &row = GetParam();
    if (row.tool && !HaveTool(row.tool))
        GTEST_SKIP() << row.tool << " is not installed";
    const QByteArray built = row.source();
    ASSERT_FALSE(built.isEmpty());
    const QString source = writeFile(QStringLiteral("hostile.exe"), Stub(4096) + built);
    CliRun listed;
    listMovies(source, &listed);
    EXPECT_FALSE(listed.crashed);
    EXPECT_TRUE(listed.err.contains(QString::fromUtf8(row.message))) << qPrintable(listed.err);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
    EXPECT_FALSE(QFile::exists(workPath(QStringLiteral("escaped.swf"))));
    // The run is the largest child of this test, the tools that built the
    // source included.
    EXPECT_LT(PeakChildResidentSize(), kMaxRunResidentSize);
}

// Gigabytes of zeros packed a thousandfold: far more than a source may
// unpack, in members the size cap lets through one by one.
QByteArray Kernel()
{
    return QByteArray(1 << 20, '\0');
}
constexpr int kKernelRepeat = 250;

// `levels` ZIPs inside each other, each one deflated by zip, so that no
// level's bytes show in the one around it.
QByteArray ZipOfZipsDeflated(int levels)
{
    QTemporaryDir folder;
    WriteFile(folder.filePath("level0.swf"), Movie());
    QString inner = QStringLiteral("level0.swf");
    for (int level = 1; level <= levels; ++level) {
        const QString outer = QStringLiteral("level%1.zip").arg(level);
        if (!RunTool(folder.path(), "zip", {"-q", "-9", outer, inner}))
            return {};
        inner = outer;
    }
    return ReadFile(folder.filePath(inner));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CliHostileContainers,
    ::testing::Values(
        HostileCase{.name = "NestedDeeperThanTheLimit",
                    .source = [] { return WriteNestedZip("intro.swf", Movie(), 8); },
                    .message = "containers deep"},
        HostileCase{.name = "HundredThousandMembers",
                    .source = [] {
                        QList<ZipWriterMember> members;
                        for (int i = 0; i < 100000; ++i)
                            members.push_back({QByteArray::number(i), QByteArray()});
                        return WriteStoredZip(members);
                    },
                    .message = "members: the rest are skipped"},
        // libarchive reads the one shared header once: nothing to say.
        HostileCase{.name = "OverlappingMembers",
                    .source = [] { return WriteOverlappingZip(QByteArray(1 << 20, 'z'), 6000); },
                    .message = ""},
        // Twenty members at twenty headers, all running on into one
        // stream of 250 MiB: 5 GB from a quarter of a megabyte.
        HostileCase{.name = "OverlappingAtDifferentHeaders",
                    .source = [] { return WriteQuotedOverlapZip(Kernel(), kKernelRepeat, 20); },
                    .message = "bytes unpacked from the source's containers: the rest are skipped"},
        // Sixteen such bombs overlapping in a bomb of the same kind.
        HostileCase{.name = "NestedOverlappingBombs",
                    .source = [] {
                        return WriteQuotedOverlapZip(WriteQuotedOverlapZip(Kernel(), kKernelRepeat, 16), 1, 16);
                    },
                    .message = "bytes unpacked from the source's containers: the rest are skipped"},
        // A 23 KB 7z whose packed header lists forty million empty files,
        // and a XAR whose table of contents lists two million: refused
        // before their headers are parsed.
        HostileCase{.name = "SevenZipHeaderOfFortyMillionFiles",
                    .source = [] { return WriteEmptyFilesSevenZip(40000000); },
                    .message = "more than can be listed"},
        HostileCase{.name = "XarTableOfContentsOfTwoMillionFiles",
                    .source = [] { return WriteRepeatedFilesXar(2000000); },
                    .message = "more than can be listed"},
        // Each level compressed by zip: only opening one finds the next.
        HostileCase{.name = "CompressedZipsDeeperThanTheLimit",
                    .source = [] { return ZipOfZipsDeflated(torvane::kMaxContainerDepth + 3); },
                    .message = "containers deep",
                    .tool = "zip"}),
    CaseName{});

TEST_F(CliContainers, TraversalNamesAreOnlyNames)
{
    const QByteArray movie = Movie();
    const QByteArray zip = WriteStoredZip({{"../../escaped.swf", movie}, {"/tmp/torvane-absolute.swf", "x"}});
    const QString source = writeFile(QStringLiteral("names.exe"), Stub(4096) + zip);
    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), QStringLiteral("out")});
    EXPECT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    EXPECT_FALSE(QFile::exists(workPath(QStringLiteral("../../escaped.swf"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/torvane-absolute.swf")));
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

} // namespace
