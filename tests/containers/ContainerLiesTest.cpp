// Containers that lie, fail or trick their readers: every member that can be
// read is read whatever fails before it, each encrypted member is named, a
// header that lists millions of entries from a few kilobytes is refused
// before it costs memory, and 7-Zip stands in once per container for what
// libarchive cannot read.

#include "containers/ContainerWalk.h"

#include "ContainerSources.h"
#include "DebianTools.h"
#include "support/ByteWriting.h"
#include "support/CaseName.h"
#include "support/DmgWriter.h"
#include "support/HeaderBombs.h"
#include "support/PeakMemory.h"
#include "support/PrivateTempFolder.h"
#include "support/Rar5Writer.h"
#include "support/RarWriter.h"
#include "support/ScopedEnv.h"
#include "support/ZipWriter.h"

#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

class Recorder : public ContainerVisitor {
public:
    void visitMember(const QStringList &inside, const QString &, const QByteArray &bytes, const ContainerSpot &) override
    {
        // The bytes are the walk's only during the call.
        visited.insert(inside.join(u'/'), QByteArray(bytes.constData(), bytes.size()));
    }
    QHash<QString, QByteArray> visited;
};

ContainerWalkReport WalkFile(const QString &path, ContainerVisitor &visitor, const ContainerLimits &limits = {})
{
    const QByteArray bytes = ReadFile(path);
    return WalkContainers(ByteView(QByteArrayView(bytes)), path, visitor, limits);
}

// The first member of a stored ZIP declares `size` unpacked bytes, in its
// local header and its central entry.
QByteArray WithDeclaredSize(QByteArray zip, uint32_t size)
{
    PutLe32(zip, 22, size);
    PutLe32(zip, zip.indexOf("PK\x01\x02") + 24, size);
    return zip;
}

// A cabinet of `files` whose second entry points past the end of its
// folder's data.
QString CabinetPointingPastItsFolder(const QString &folder, const QStringList &files)
{
    if (!RunTool(folder, "gcab", QStringList{"-c", "a.cab"} + files))
        return QString();
    QByteArray cab = ReadFile(folder + "/a.cab");
    qsizetype entry = qFromLittleEndian<quint32>(cab.constData() + 16);
    entry = cab.indexOf('\0', entry + 16) + 1;  // the second entry
    PutLe32(cab, entry + 4, 0x10000000);
    WriteFile(folder + "/bad.cab", cab);
    return folder + "/bad.cab";
}

struct LieCase {
    std::string name;
    const char *tool;  // the Debian tool that builds it, if any
    // Writes the source into the folder (which holds intro.swf) and returns its path.
    std::function<QString(const QString &folder)> build;
    QStringList read;       // members whose bytes come out: those of the folder's file of that name
    QStringList problems;   // what the report says, each somewhere
    int64_t maxMemberSize = int64_t{256} << 20;
};

void PrintTo(const LieCase &row, std::ostream *os)
{
    *os << row.name;
}

class ContainerLies : public PrivateTempFolder, public testing::WithParamInterface<LieCase> {};

TEST_P(ContainerLies, EveryReadableMemberIsReadAndTheRestSaid)
{
    const LieCase &row = GetParam();
    if (row.tool)
        SKIP_WITHOUT_TOOL(row.tool, row.tool);
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    QTemporaryDir folder;
    const QString f = folder.path();
    WriteFile(f + "/intro.swf", Movie());
    WriteFile(f + "/secret.swf", Movie() + "secret");
    WriteFile(f + "/big.bin", NoiseBytes(3 << 20, 7));
    const QString source = row.build(f);
    ASSERT_FALSE(source.isEmpty());

    ContainerLimits limits;
    limits.maxMemberSize = row.maxMemberSize;
    Recorder recorder;
    const ContainerWalkReport report = WalkFile(source, recorder, limits);
    const QString said = report.problems.join(u'\n');
    for (const QString &member : row.read) {
        const QString file = member.section(u'/', -1);
        EXPECT_EQ(recorder.visited.value(member), ReadFile(f + "/" + file)) << qPrintable(member + "\n" + said);
    }
    for (const QString &problem : row.problems)
        EXPECT_TRUE(said.contains(problem)) << qPrintable(problem + " not in:\n" + said);
}

INSTANTIATE_TEST_SUITE_P(
    Members, ContainerLies,
    testing::Values(
        LieCase{.name = "ZipMemberDeclaringThreeHundredMebibytesIsRefusedAndTheNextRead",
                .tool = nullptr,
                .build = [](const QString &f) {
                    const QByteArray zip = WriteStoredZip({{"liar.swf", QByteArray(1024, 'x')},
                                                           {"intro.swf", ReadFile(f + "/intro.swf")}});
                    return WriteFile(f + "/a.zip", WithDeclaredSize(zip, 300u << 20)) ? f + "/a.zip" : QString();
                },
                .read = {"intro.swf"},
                .problems = {"liar.swf cannot be unpacked"}},
        LieCase{.name = "NonSolidSevenZipMemberOverTheCapSkipsOnlyItself",
                .tool = "7zz",
                .build = [](const QString &f) {
                    return RunTool(f, "7zz", {"a", "-bso0", "-ms=off", "a.7z", "big.bin", "intro.swf"}) ? f + "/a.7z"
                                                                                                      : QString();
                },
                .read = {"intro.swf"},
                .problems = {"big.bin cannot be unpacked"},
                .maxMemberSize = 1 << 20},
        LieCase{.name = "EncryptedZipMemberIsNamedAndThePlainOneRead",
                .tool = "zip",
                .build = [](const QString &f) {
                    return RunTool(f, "zip", {"-q", "-P", "pw", "a.zip", "secret.swf"})
                                   && RunTool(f, "zip", {"-q", "a.zip", "intro.swf"})
                               ? f + "/a.zip"
                               : QString();
                },
                .read = {"intro.swf"},
                .problems = {"secret.swf is encrypted: not read"}},
        LieCase{.name = "EncryptedSevenZipMembersAreNamed",
                .tool = "7zz",
                .build = [](const QString &f) {
                    return RunTool(f, "7zz", {"a", "-bso0", "-ppw", "a.7z", "secret.swf"}) ? f + "/a.7z" : QString();
                },
                .read = {},
                .problems = {"secret.swf is encrypted: not read"}},
        LieCase{.name = "SevenZipWithEncryptedNamesIsSaidUnread",
                .tool = "7zz",
                .build = [](const QString &f) {
                    return RunTool(f, "7zz", {"a", "-bso0", "-ppw", "-mhe=on", "a.7z", "secret.swf"}) ? f + "/a.7z"
                                                                                                     : QString();
                },
                .read = {},
                .problems = {"its names are encrypted: not read"}},
        LieCase{.name = "EncryptedRar4MemberIsNamedAndThePlainOneRead",
                .tool = nullptr,
                .build = [](const QString &f) {
                    RarWriterMember secret = StoredRarMember("secret.swf", ReadFile(f + "/secret.swf"));
                    secret.encrypted = true;
                    const QByteArray rar = WriteStoredRar({secret, StoredRarMember("intro.swf", ReadFile(f + "/intro.swf"))});
                    return WriteFile(f + "/a.rar", rar) ? f + "/a.rar" : QString();
                },
                .read = {"intro.swf"},
                .problems = {"secret.swf is encrypted: not read"}},
        LieCase{.name = "EncryptedRar5MemberIsNamedAndThePlainOneRead",
                .tool = nullptr,
                .build = [](const QString &f) {
                    const QByteArray rar = WriteStoredRar5({{"secret.swf", ReadFile(f + "/secret.swf"), true},
                                                            {"intro.swf", ReadFile(f + "/intro.swf")}});
                    return WriteFile(f + "/a.rar", rar) ? f + "/a.rar" : QString();
                },
                .read = {"intro.swf"},
                .problems = {"secret.swf is encrypted: not read"}},
        LieCase{.name = "XarByBsdtarGivesEveryMember",
                .tool = "bsdtar",
                .build = [](const QString &f) {
                    return RunTool(f, "bsdtar", {"--format", "xar", "-cf", "a.xar", "intro.swf", "secret.swf", "big.bin"})
                               ? f + "/a.xar"
                               : QString();
                },
                .read = {"intro.swf", "secret.swf", "big.bin"},
                .problems = {}},
        LieCase{.name = "SevenZipWithTheArm64FilterIsReadBySevenZip",
                .tool = "7zz",
                .build = [](const QString &f) {
                    return RunTool(f, "7zz", {"a", "-bso0", "-mf=ARM64", "a.7z", "intro.swf", "big.bin"}) ? f + "/a.7z"
                                                                                                        : QString();
                },
                .read = {"intro.swf", "big.bin"},
                .problems = {}},
        LieCase{.name = "CabinetEntryPastItsFolderFailsAloneInOneRunOfSevenZip",
                .tool = "gcab",
                .build = [](const QString &f) {
                    return CabinetPointingPastItsFolder(f, {"intro.swf", "secret.swf", "big.bin"});
                },
                .read = {"intro.swf", "big.bin"},
                .problems = {"secret.swf cannot be unpacked"}}),
    CaseName{});

// A stand-in for 7zz first on PATH that counts its runs in `log` and then
// runs the real one.
class CountedSevenZip {
public:
    explicit CountedSevenZip(const QString &folder)
        : m_log(folder + "/runs"),
          m_path("PATH", (folder + ":" + qEnvironmentVariable("PATH")).toLocal8Bit())
    {
        const QString script = folder + "/7zz";
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\necho run >> '" + m_log.toLocal8Bit() + "'\nexec '"
                   + QStandardPaths::findExecutable("7zz", {"/usr/bin", "/usr/local/bin", "/bin"}).toLocal8Bit()
                   + "' \"$@\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int runs() const { return int(ReadFile(m_log).count('\n')); }

private:
    QString m_log;
    ScopedEnv m_path;
};

struct ManyFailingCase {
    std::string name;
    const char *tool;
    std::function<QString(const QString &folder)> build;
    QString failing;  // a member that fails, said in the report
};

void PrintTo(const ManyFailingCase &row, std::ostream *os)
{
    *os << row.name;
}

class ManyFailingMembers : public PrivateTempFolder, public testing::WithParamInterface<ManyFailingCase> {};

// Each run of 7-Zip parses the whole container: one per failing member
// would make the work grow with the square of the members.
TEST_P(ManyFailingMembers, RunSevenZipAFewTimesNotOncePerMember)
{
    const ManyFailingCase &row = GetParam();
    if (row.tool)
        SKIP_WITHOUT_TOOL(row.tool, row.tool);
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    QTemporaryDir folder;
    const QString source = row.build(folder.path());
    ASSERT_FALSE(source.isEmpty());
    CountedSevenZip sevenZip(folder.path());
    Recorder recorder;
    const ContainerWalkReport report = WalkFile(source, recorder);
    EXPECT_LE(sevenZip.runs(), 4);
    EXPECT_TRUE(report.problems.join(u'\n').contains(row.failing)) << qPrintable(report.problems.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ManyFailingMembers,
    testing::Values(
        ManyFailingCase{.name = "DmgOfThreeHundredPartitionsSharingOneChunk",
                        .tool = nullptr,
                        .build = [](const QString &f) {
                            return WriteFile(f + "/a.dmg", WriteSharedChunkDmg(Movie(), 300)) ? f + "/a.dmg" : QString();
                        },
                        .failing = "299.hfs cannot be unpacked"},
        ManyFailingCase{.name = "CabinetOfThreeHundredEntriesPastTheirFolder",
                        .tool = "gcab",
                        .build = [](const QString &f) {
                            QStringList files;
                            for (int i = 0; i < 300; ++i) {
                                files.push_back(QStringLiteral("m%1.bin").arg(i));
                                WriteFile(f + "/" + files.back(), NoiseBytes(100, uint32_t(i)));
                            }
                            // Every entry from the second on points past the folder.
                            if (!RunTool(f, "gcab", QStringList{"-c", "a.cab"} + files))
                                return QString();
                            QByteArray cab = ReadFile(f + "/a.cab");
                            qsizetype entry = qFromLittleEndian<quint32>(cab.constData() + 16);
                            for (int i = 0; i < 300; ++i) {
                                if (i > 0)
                                    PutLe32(cab, entry + 4, 0x10000000u + 100u * uint32_t(i));
                                entry = cab.indexOf('\0', entry + 16) + 1;
                            }
                            return WriteFile(f + "/bad.cab", cab) ? f + "/bad.cab" : QString();
                        },
                        .failing = "m299.bin cannot be unpacked"}),
    CaseName{});

struct BombCase {
    std::string name;
    std::function<QByteArray()> bomb;
    std::function<QByteArray()> honest;  // the same build, of an ordinary count
};

void PrintTo(const BombCase &row, std::ostream *os)
{
    *os << row.name;
}

class HeaderBombs : public PrivateTempFolder, public testing::WithParamInterface<BombCase> {};

TEST_P(HeaderBombs, AreRefusedBeforeTheirHeaderTakesMemory)
{
    const QString path = writeSource(GetParam().bomb(), QStringLiteral("bomb.bin"));
    Recorder recorder;
    const bool measured = ResetPeakResidentSize();
    const int64_t before = PeakResidentSize();
    const ContainerWalkReport report = WalkFile(path, recorder);
    if (measured) {
        EXPECT_LT(PeakResidentSize() - before, int64_t{64} << 20) << "the header's entries reached this process";
    }
    EXPECT_TRUE(report.limitHit);
    EXPECT_TRUE(report.problems.join(u'\n').contains("more than can be listed")) << qPrintable(report.problems.join(u'\n'));
}

TEST_P(HeaderBombs, OfAnOrdinaryCountAreListed)
{
    const QString path = writeSource(GetParam().honest(), QStringLiteral("honest.bin"));
    Recorder recorder;
    const ContainerWalkReport report = WalkFile(path, recorder);
    EXPECT_EQ(report.containersOpened, 1) << qPrintable(report.unreadable.join(u'\n'));
    EXPECT_TRUE(report.problems.isEmpty()) << qPrintable(report.problems.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderBombs,
    testing::Values(BombCase{"SevenZipOfFortyMillionEmptyFiles", [] { return WriteEmptyFilesSevenZip(40000000); },
                             [] { return WriteEmptyFilesSevenZip(3000); }},
                    BombCase{"XarOfTwoMillionFiles", [] { return WriteRepeatedFilesXar(2000000); },
                             [] { return WriteRepeatedFilesXar(3000); }}),
    CaseName{});

} // namespace
