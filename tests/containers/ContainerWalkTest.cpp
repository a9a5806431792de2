// The walk through a source's containers: nested ones to the depth limit,
// each member with the chain of names that leads to it, real WinRAR
// self-extractors, and hostile containers that must end quickly with a
// message.

#include "containers/Container.h"
#include "containers/ContainerFinder.h"
#include "containers/ContainerWalk.h"
#include "containers/MemberSpill.h"

#include "DebianTools.h"
#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

// One visitMember call. The chain runs from the outermost member to the member itself and leaves
// out the source, so a movie in a ZIP inside setup.exe on a disc reads setup.exe, game.zip,
// intro.swf.
struct Visit {
    QStringList inside;
    QByteArray bytes;
};

// A member handed over where it lies in a file.
struct StoredVisit {
    QStringList inside;
    // Either the walked source or, for a large decoded member, a file that is gone by the time the
    // walk returns, so a test may compare this path but not read it in that case.
    QString path;
    ByteRange range;
};

// Keeps what the walk hands over, in call order, for a test to look up afterwards with at(). The
// tests expect a member passed to visitStoredMember to appear in both lists, one that comes only
// through visitMember just in visits.
class Recorder : public ContainerVisitor {
public:
    // The check runs when the recorder leaves scope and covers every walk made with it. The
    // counter belongs to the thread, so a test that unpacks a member whole on the same thread
    // while a recorder is alive would fail here.
    ~Recorder() override
    {
        EXPECT_EQ(Container::unpackCallsOnThisThread(), m_unpacksBefore) << "the walk streams members, never unpacks them whole";
    }
    // Copying the QByteArray itself would only share its buffer, which may be gone after the call.
    // Building a new one from pointer and size forces a deep copy.
    void visitMember(const QStringList &inside, const QString &, const QByteArray &bytes, const ContainerSpot &) override
    {
        // The bytes are the walk's only during the call.
        visits.push_back({inside, QByteArray(bytes.constData(), bytes.size())});
    }
    // Notes the range, then passes the call on unchanged. The base class's result has to go back
    // to the walk, and the tests rely on the member's bytes still reaching visits.
    QList<ContainerSpot> visitStoredMember(const QStringList &inside, const QString &url, const QString &path,
                                           const ByteRange &range, const ContainerSpot &container) override
    {
        stored.push_back({inside, path, range});
        return ContainerVisitor::visitStoredMember(inside, url, path, range, container);
    }
    // The bytes that the chain `inside` led to; empty when none.
    QByteArray at(const QStringList &inside) const
    {
        // The first match wins, so of two members with the same chain only the earlier is seen.
        for (const Visit &visit : visits) {
            if (visit.inside == inside)
                return visit.bytes;
        }
        // A member visited with no bytes gives the same result as one never visited.
        return {};
    }
    QList<Visit> visits;
    QList<StoredVisit> stored;

private:
    const int64_t m_unpacksBefore = Container::unpackCallsOnThisThread();
};

QByteArray Movie()
{
    return ColouredRectangleMovie({0, 4000, 0, 3000}, {0, 0, 0}, {0, 200, 0}, 24, false);
}

// Passes the path along with the bytes, so that stored members can be reported as ranges of that
// file. The tests that look at Recorder::stored therefore walk this way.
ContainerWalkReport WalkFile(const QString &path, ContainerVisitor &visitor, const ContainerLimits &limits = {})
{
    // Needs a name of its own: the view does not own the bytes, and they must last until the walk
    // returns.
    const QByteArray bytes = ReadFile(path);
    return WalkContainers(ByteView(QByteArrayView(bytes)), path, visitor, limits);
}

// For sources that exist only in memory. The path is empty, so the tests using this look at visits
// and the report, not at file ranges.
ContainerWalkReport WalkBytes(const QByteArray &bytes, ContainerVisitor &visitor, const ContainerLimits &limits = {})
{
    return WalkContainers(ByteView(QByteArrayView(bytes)), QString(), visitor, limits);
}

class ContainerWalk : public PrivateTempFolder {};

TEST_F(ContainerWalk, ThreeDeepIsoInstallerZipGivesTheMovieWithItsChain)
{
    SKIP_WITHOUT_TOOL("makensis", "nsis");
    SKIP_WITHOUT_TOOL("xorriso", "xorriso");
    SKIP_WITHOUT_TOOL("zip", "zip");
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    QTemporaryDir folder;
    const QString f = folder.path();
    const QByteArray movie = Movie();
    WriteFile(f + "/intro.swf", movie);
    ASSERT_TRUE(RunTool(f, "zip", {"-q", "-9", "game.zip", "intro.swf"}));
    // With /SOLID the installer's files are compressed together, so the ZIP cannot be spotted in
    // the raw bytes of setup.exe and the walk has to open the installer to reach it.
    WriteFile(f + "/setup.nsi", "OutFile \"cd/setup.exe\"\nSetCompressor /SOLID lzma\nRequestExecutionLevel user\n"
                                "Section\nSetOutPath \"$INSTDIR\"\nFile \"game.zip\"\nSectionEnd\n");
    // makensis writes its output into cd, so the folder must exist first. xorriso then takes the
    // folder's content as the disc's root, which is why the chain starts with setup.exe and not
    // with cd.
    QDir(f).mkdir("cd");
    ASSERT_TRUE(RunTool(f, "makensis", {"-V1", "setup.nsi"}));
    ASSERT_TRUE(RunTool(f, "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "disc.iso", "cd"}));

    Recorder recorder;
    const ContainerWalkReport report = WalkFile(f + "/disc.iso", recorder);
    EXPECT_EQ(recorder.at({"setup.exe", "game.zip", "intro.swf"}), movie);
    // The ISO image, the installer and the ZIP, each counted once.
    EXPECT_EQ(report.containersOpened, 3);
    EXPECT_FALSE(report.limitHit);
}

TEST_F(ContainerWalk, MsiGivesItsCabinetAndTheCabinetItsFiles)
{
    SKIP_WITHOUT_TOOL("wixl", "wixl");
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    QTemporaryDir folder;
    const QString f = folder.path();
    const QByteArray movie = Movie();
    WriteFile(f + "/intro.swf", movie);
    // The names in the expected chain come from here: the Cabinet attribute names the embedded
    // cabinet, and inside it a file goes by its File Id, not by its Source. The Source path is
    // relative to the folder wixl runs in.
    WriteFile(f + "/a.wxs",
              "<?xml version='1.0' encoding='utf-8'?>"
              "<Wix xmlns='http://schemas.microsoft.com/wix/2006/wi'>"
              "<Product Id='*' Name='T' Language='1033' Version='1.0.0' Manufacturer='T' UpgradeCode='12345678-1234-1234-1234-123456789012'>"
              "<Package InstallerVersion='200' Compressed='yes'/>"
              "<Media Id='1' Cabinet='game.cab' EmbedCab='yes'/>"
              "<Directory Id='TARGETDIR' Name='SourceDir'><Directory Id='INSTALLDIR' Name='T'>"
              "<Component Id='C1' Guid='12345678-1234-1234-1234-123456789013'><File Id='intro.swf' Source='intro.swf'/></Component>"
              "</Directory></Directory><Feature Id='F' Level='1'><ComponentRef Id='C1'/></Feature></Product></Wix>");
    ASSERT_TRUE(RunTool(f, "wixl", {"-o", "setup.msi", "a.wxs"}));
    Recorder recorder;
    WalkFile(f + "/setup.msi", recorder);
    EXPECT_EQ(recorder.at({"game.cab", "intro.swf"}), movie);
}

TEST_F(ContainerWalk, ContainersDeeperThanTheLimitAreNotOpenedAndSaySo)
{
    const QByteArray movie = Movie();
    ContainerLimits limits;
    limits.maxDepth = 3;
    Recorder recorder;
    const ContainerWalkReport report = WalkBytes(WriteNestedZip("intro.swf", movie, 5), recorder, limits);
    EXPECT_TRUE(report.limitHit);
    // Of the five nested ZIPs these are the outermost, which has no name in the chain, then
    // level4.zip and level3.zip.
    EXPECT_EQ(report.containersOpened, 3);
    // An assertion that ends the test, because first() must not be called on an empty list.
    ASSERT_FALSE(report.problems.isEmpty());
    EXPECT_TRUE(report.problems.first().contains("more than 3 containers deep")) << report.problems.first().toStdString();
    EXPECT_TRUE(recorder.at({"level4.zip", "level3.zip", "level2.zip", "intro.swf"}).isEmpty());

    Recorder deep;
    // The same nesting under the default limits opens to the bottom, which shows that the lowered
    // depth is what stopped the walk above.
    WalkBytes(WriteNestedZip("intro.swf", movie, 5), deep);
    EXPECT_EQ(deep.at({"level4.zip", "level3.zip", "level2.zip", "level1.zip", "intro.swf"}), movie);
}

TEST_F(ContainerWalk, UnpackingEndsAtTheByteLimit)
{
    ContainerLimits limits;
    limits.maxDecodedBytes = int64_t{16} << 20;
    QList<ZipWriterMember> members;
    // 40 members of 1 MiB each, 40 MiB in all against a limit of 16 MiB. They are stored, so this
    // also checks that bytes needing no decompression count towards the limit.
    for (int i = 0; i < 40; ++i)
        members.push_back({"part" + QByteArray::number(i), QByteArray(1 << 20, char('a' + i % 26))});
    Recorder recorder;
    const ContainerWalkReport report = WalkBytes(WriteStoredZip(members), recorder, limits);
    EXPECT_TRUE(report.limitHit);
    EXPECT_EQ(report.bytesDecoded, limits.maxDecodedBytes);
    // 16 MiB hold exactly 16 members of 1 MiB. The 17th is not handed over, not even in part.
    EXPECT_EQ(recorder.visits.size(), 16);
    EXPECT_TRUE(report.problems.join('\n').contains("bytes unpacked from the source's containers"));
}

TEST_F(ContainerWalk, ASecondWalkOfTheSameSourceGoesOnFromTheFirst)
{
    // The walk after a container at the start failed to open shares the
    // source's limits with the walk before it.
    ContainerLimits limits;
    // Lies between one pass over the source (10 MiB) and two (20 MiB), so the first walk fits and
    // only the shared total can trip the limit.
    limits.maxDecodedBytes = int64_t{16} << 20;
    QList<ZipWriterMember> members;
    for (int i = 0; i < 10; ++i)
        members.push_back({"part" + QByteArray::number(i), QByteArray(1 << 20, char('a' + i))});
    const QString path = writeSource(WriteStoredZip(members), QStringLiteral("parts.zip"));
    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(ReadFile(path))));
    ASSERT_EQ(spots.size(), 1);

    Recorder recorder;
    const ContainerWalkReport first = WalkContainers(spots, path, recorder, limits);
    EXPECT_FALSE(first.limitHit);
    // Passing the first report on makes the counts continue: 10 MiB are already used, so 6 more
    // members fit. That gives 16 visits over both walks, and the one container opened twice counts
    // as 2.
    const ContainerWalkReport both = WalkContainers(spots, path, recorder, limits, first);
    EXPECT_TRUE(both.limitHit);
    EXPECT_EQ(both.bytesDecoded, limits.maxDecodedBytes);
    EXPECT_EQ(both.containersOpened, 2);
    EXPECT_EQ(recorder.visits.size(), 16);
    EXPECT_TRUE(both.problems.join('\n').contains(QStringLiteral("more than %1 bytes").arg(limits.maxDecodedBytes)))
        << both.problems.join('\n').toStdString();
}

TEST_F(ContainerWalk, OverlappingZipBombStaysWithinTheByteLimit)
{
    ContainerLimits limits;
    limits.maxDecodedBytes = int64_t{64} << 20;
    Recorder recorder;
    // Were each of the 20000 entries unpacked separately, 1 MiB apiece, the total would be about
    // 19.5 GiB.
    const ContainerWalkReport report = WalkBytes(WriteOverlappingZip(QByteArray(1 << 20, 'A'), 20000), recorder, limits);
    // libarchive reads a local header once, however many entries name it.
    EXPECT_LE(report.bytesDecoded, limits.maxDecodedBytes);
    // 64 MiB allow at most 64 members of 1 MiB. This is an upper bound, since fewer visits are
    // fine when entries share one local header.
    EXPECT_LE(recorder.visits.size(), 64);
}

TEST_F(ContainerWalk, HundredThousandMembersStopAtTheMemberLimit)
{
    QList<ZipWriterMember> members;
    // Empty members leave the byte total at zero, so only the member count can end this walk. The
    // count here must stay above kMaxContainerMembers.
    for (int i = 0; i < 100000; ++i)
        members.push_back({"m" + QByteArray::number(i), {}});
    Recorder recorder;
    const ContainerWalkReport report = WalkBytes(WriteStoredZip(members), recorder);
    EXPECT_TRUE(report.limitHit);
    EXPECT_EQ(recorder.visits.size(), kMaxContainerMembers);
    EXPECT_TRUE(report.problems.join('\n').contains(QString("more than %1 members").arg(kMaxContainerMembers)));
}

TEST_F(ContainerWalk, UnreadableContainerIsReportedAndTheNextOneStillRead)
{
    const QByteArray movie = Movie();
    // Two containers back to back, neither inside the other, so the movie's chain is just its own
    // name. The failing one comes first, because the test is about going on after it.
    QByteArray bytes = WriteStoredRar({StoredRarMember("broken.swf", QByteArray(10, 'x'), 1u)});
    bytes += WriteStoredZip({{"intro.swf", movie}});
    Recorder recorder;
    const ContainerWalkReport report = WalkBytes(bytes, recorder);
    EXPECT_EQ(recorder.at({"intro.swf"}), movie);
    EXPECT_TRUE(report.problems.join('\n').contains("broken.swf cannot be unpacked"));
}

// Members stored as they are report where they lie in the walked bytes,
// so a search of those bytes can pass over them; decoded ones do not.
struct InPlaceCase {
    std::string name;
    // The command the row needs, also given as the package name when skipping; null when the
    // container is written in C++ and nothing can be missing.
    const char *tool;
    // Writes a container of a.swf and b.swf (in the folder) and returns it.
    std::function<QByteArray(const QString &folder)> build;
    // Whether the members' bytes appear unchanged in the container, so that ranges are expected
    // for them.
    bool stored;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// InPlaceCase; without it a failing row would print as raw bytes.
void PrintTo(const InPlaceCase &row, std::ostream *os)
{
    *os << row.name;
}

class StoredMembers : public ContainerWalk, public testing::WithParamInterface<InPlaceCase> {};

TEST_P(StoredMembers, AreReportedWhereTheyLie)
{
    const InPlaceCase &row = GetParam();
    if (row.tool)
        SKIP_WITHOUT_TOOL(row.tool, row.tool);
    QTemporaryDir folder;
    const QString f = folder.path();
    QDir(f).mkdir("cd");
    WriteFile(f + "/cd/a.swf", Movie());
    WriteFile(f + "/cd/b.swf", FakeProgramBytes(3 << 20, 5));
    // The builders leave their output under different names or only in memory. Writing it to
    // source.bin gives all rows one path to compare with.
    const QByteArray bytes = row.build(f);
    ASSERT_FALSE(bytes.isEmpty());
    const QString path = f + "/source.bin";
    WriteFile(path, bytes);

    Recorder recorder;
    const ContainerWalkReport report = WalkFile(path, recorder);
    ASSERT_EQ(recorder.visits.size(), 2);
    if (!row.stored) {
        // A decoded member's bytes do not occur in the source as such, so there is no range to
        // pass over.
        EXPECT_TRUE(report.searchedInPlace.isEmpty());
        return;
    }
    ASSERT_EQ(report.searchedInPlace.size(), 2);
    // Handed over as a range of the source file, never copied by the walk.
    ASSERT_EQ(recorder.stored.size(), 2);
    // Relies on the report, visits and stored listing the members in the same order.
    for (qsizetype i = 0; i < 2; ++i) {
        const ByteRange range = report.searchedInPlace[i];
        EXPECT_EQ(bytes.mid(range.offset, range.length), recorder.visits[i].bytes) << i;
        EXPECT_EQ(recorder.stored[i].path, path) << i;
        EXPECT_EQ(recorder.stored[i].range, range) << i;
    }
}

TEST_F(ContainerWalk, ContainerInAStoredMemberIsOpenedWhereItLies)
{
    SKIP_WITHOUT_TOOL("tar", "tar");
    const QString f = tempFolder();
    const QByteArray movie = Movie();
    QDir(f).mkdir("cd");
    // Pushes the inner ZIP well into the TAR. With 512-byte headers and padding, 100000 bytes take
    // up 100352, so inner.zip starts at 512 + 100352 + 512 = 101376. A range counted from the
    // inner ZIP instead of from the file would give the wrong bytes below.
    WriteFile(f + "/cd/before.bin", FakeProgramBytes(100000, 3));
    WriteFile(f + "/cd/inner.zip", WriteStoredZip({{"deep.swf", movie}}));
    ASSERT_TRUE(RunTool(f + "/cd", "tar", {"-cf", "../a.tar", "before.bin", "inner.zip"}));

    Recorder recorder;
    WalkFile(f + "/a.tar", recorder);
    EXPECT_EQ(recorder.at({"inner.zip", "deep.swf"}), movie);
    // Only the movie in the inner ZIP has a chain of two names; before.bin and inner.zip have one
    // each.
    const auto deep = std::find_if(recorder.stored.begin(), recorder.stored.end(),
                                   [](const StoredVisit &visit) { return visit.inside.size() == 2; });
    ASSERT_NE(deep, recorder.stored.end()) << "the inner ZIP's stored member lies in the TAR file too";
    EXPECT_EQ(deep->path, f + "/a.tar");
    EXPECT_EQ(ReadFile(f + "/a.tar").mid(deep->range.offset, deep->range.length), movie);
}

// Decoded members larger than the walk keeps in memory reach the visitor
// through a file of their own, whole, with no cap on their size; smaller
// ones in memory.
TEST_F(ContainerWalk, LargeDecodedMemberComesThroughAFileWhole)
{
    SKIP_WITHOUT_TOOL("zip", "zip");
    const QString f = tempFolder();
    // Over the in-memory limit by 3 MiB plus a movie, while the small member stays under it, so
    // one archive exercises both ways.
    const QByteArray large = FakeProgramBytes(kMaxMemberInMemory + (3 << 20), 9) + Movie();
    const QByteArray small = Movie();
    WriteFile(f + "/large.bin", large);
    WriteFile(f + "/small.swf", small);
    // zip stores a member that deflate cannot shrink, so the large one has to be compressible.
    // Stored, it would be reported as a range of a.zip and the path check below would fail.
    ASSERT_TRUE(RunTool(f, "zip", {"-q", "-6", "a.zip", "large.bin", "small.swf"}));

    Recorder recorder;
    const ContainerWalkReport report = WalkFile(f + "/a.zip", recorder);
    EXPECT_TRUE(report.problems.isEmpty()) << qPrintable(report.problems.join('\n'));
    EXPECT_EQ(recorder.at({"large.bin"}), large);
    EXPECT_EQ(recorder.at({"small.swf"}), small);
    ASSERT_EQ(recorder.stored.size(), 1);
    EXPECT_EQ(recorder.stored[0].inside, QStringList{"large.bin"});
    EXPECT_NE(recorder.stored[0].path, f + "/a.zip");
    // Its bytes could still be compared above because the recorder copied them during the call.
    EXPECT_FALSE(QFile::exists(recorder.stored[0].path)) << "the member's file goes once it was searched";
}

// Three formats that keep members as they are, and a deflated ZIP as the counterpart that must
// report no ranges. Each builder works on the cd folder that the test fills beforehand.
INSTANTIATE_TEST_SUITE_P(
    Formats, StoredMembers,
    testing::Values(
        InPlaceCase{"Iso", "xorriso",
                    [](const QString &f) {
                        return RunTool(f, "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "a.iso", "cd"})
                                   ? ReadFile(f + "/a.iso")
                                   : QByteArray();
                    },
                    true},
        InPlaceCase{"StoredZip", nullptr,
                    [](const QString &f) {
                        return WriteStoredZip({{"a.swf", ReadFile(f + "/cd/a.swf")}, {"b.swf", ReadFile(f + "/cd/b.swf")}});
                    },
                    true},
        InPlaceCase{"Tar", "tar",
                    [](const QString &f) {
                        // Run inside cd so that member names carry no folder, with the archive
                        // written one level up so that it does not take in itself.
                        return RunTool(f + "/cd", "tar", {"-cf", "../a.tar", "a.swf", "b.swf"}) ? ReadFile(f + "/a.tar")
                                                                                               : QByteArray();
                    },
                    true},
        InPlaceCase{"DeflatedZip", "zip",
                    [](const QString &f) {
                        // Both files must shrink under deflate, or zip would store them and this
                        // row would no longer be the decoded case.
                        return RunTool(f + "/cd", "zip", {"-q", "-9", "../a.zip", "a.swf", "b.swf"}) ? ReadFile(f + "/a.zip")
                                                                                                  : QByteArray();
                    },
                    false}),
    CaseName{});

// ---- Real WinRAR self-extractors (public CC0 test set) ----

struct RarSfx {
    const char *file;
    // Where the archive starts, and so also the length of the stub before it; the planted-movie
    // test cuts there.
    int64_t archiveOffset;
    ContainerFormat format;
};

const RarSfx kRarSfx[] = {
    {"testfile.rar3.wincon.sfx.exe", 69632, ContainerFormat::Rar4},
    {"testfile.rar5.wincon.sfx.exe", 282624, ContainerFormat::Rar5},
    {"testfile.rar5.linux_sfx.bin", 199536, ContainerFormat::Rar5},
};

// With the variable unset this becomes /rar-sfx, which normally does not exist, so the tests skip.
QString RarSfxFolder()
{
    return qEnvironmentVariable("TORVANE_FIXTURES") + QStringLiteral("/rar-sfx");
}

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// body. The do-while makes it a single statement.
#define SKIP_WITHOUT_RAR_SFX()                                                                     \
    do {                                                                                           \
        if (!QDir(RarSfxFolder()).exists())                                                        \
            GTEST_SKIP() << "fixture folder " << RarSfxFolder().toStdString() << " is absent";    \
    } while (0)

TEST_F(ContainerWalk, RealSelfExtractorsListTheirOwnMembers)
{
    SKIP_WITHOUT_RAR_SFX();
    for (const RarSfx &sfx : kRarSfx) {
        SCOPED_TRACE(sfx.file);
        const QString path = RarSfxFolder() + "/" + sfx.file;
        const QByteArray bytes = ReadFile(path);
        const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(bytes)));
        ASSERT_FALSE(spots.isEmpty());
        EXPECT_EQ(spots.first().format, sfx.format);
        // The first spot must be the archive itself, so nothing in the stub's code may be taken
        // for a container ahead of it.
        EXPECT_EQ(spots.first().offset, sfx.archiveOffset);
        Recorder recorder;
        const ContainerWalkReport report = WalkFile(path, recorder);
        // Only the length is checked here; acknow.txt is compared in full with the loose copy in
        // the fixture folder.
        EXPECT_EQ(recorder.at({"testfile.txt"}).size(), 12) << report.problems.join('\n').toStdString();
        EXPECT_EQ(recorder.at({"acknow.txt"}), ReadFile(RarSfxFolder() + "/acknow.txt"));
    }
}

TEST_F(ContainerWalk, MoviesPlantedBehindRealStubsAreFound)
{
    SKIP_WITHOUT_RAR_SFX();
    const QByteArray movie = Movie();
    // The name holds one backslash, and the chain keeps it as a single element instead of
    // splitting it into folder and file.
    const QByteArray archive = WriteStoredRar({StoredRarMember("game\\intro.swf", movie)});
    for (const RarSfx &sfx : kRarSfx) {
        SCOPED_TRACE(sfx.file);
        // Drops the original archive and keeps everything before it, so the planted one starts at
        // the same offset, 69632 for the first row.
        const QByteArray stub = ReadFile(RarSfxFolder() + "/" + sfx.file).left(sfx.archiveOffset);
        const QString source = writeSource(stub + archive, QString::fromLatin1(sfx.file));
        // A new recorder for each stub, so that a movie found behind an earlier one cannot make a
        // later row pass.
        Recorder recorder;
        WalkFile(source, recorder);
        EXPECT_EQ(recorder.at({"game\\intro.swf"}), movie);
    }
}

} // namespace
