// Each container format, built at test time with Debian's own tools, found
// in its source's bytes and opened by the back end that should read it; a
// movie stored compressed inside comes out byte for byte.

#include "containers/ContainerFinder.h"
#include "containers/ContainerOpener.h"
#include "containers/InnoSetupContainer.h"
#include "containers/SevenZipContainer.h"

#include "ContainerSources.h"
#include "DebianTools.h"
#include "support/CaseName.h"
#include "support/PeWriter.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace torvane;
using namespace torvane::test;

namespace {

// One row of the table: what the builder needs, how the source is made, and what the finder and
// the opener must then report. The format serves twice, as the answer expected from the finder
// and, once that holds, as what the opener is told to open.
struct BackendCase {
    std::string name;
    const char *tool;
    const char *package;
    // Writes the source into the folder (which holds intro.swf) and returns its path.
    std::function<QString(const QString &folder)> build;
    // The outermost layer decides: the CompressedTar row expects Xz here although its member sits
    // in a TAR inside, so a single open has to get through both layers.
    ContainerFormat format;
    const char *backend;
    // The full name as the container lists it, folders included, compared exactly: the NSIS rows
    // look for data/intro.swf and the ISO row for game/intro.swf.
    QString member;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failing row would be printed as a dump of its raw bytes.
void PrintTo(const BackendCase &row, std::ostream *os)
{
    *os << row.name;
}

class ContainerBackends : public ::testing::TestWithParam<BackendCase> {};

TEST_P(ContainerBackends, OpensTheFormatAndUnpacksTheMovieByteForByte)
{
    const BackendCase &row = GetParam();
    SKIP_WITHOUT_TOOL(row.tool, row.package);
    // Asked for in every row, also where the row's own tool is another one and libarchive is the
    // back end expected.
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray movie = Movie();
    const QString source = BuildAroundMovie(folder.path(), row.build);
    // The builders return an empty path when their tool fails, so a broken build stops here and is
    // not mistaken for a container that was not found.
    ASSERT_FALSE(source.isEmpty());
    const QByteArray bytes = ReadFile(source);

    // The view does not own its data, so bytes has to outlive the search. The container itself is
    // opened further down from the file, by the offset and length found here.
    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(bytes)));
    ASSERT_FALSE(spots.isEmpty());
    // Only the first spot counts. In the rows with a stub or a program in front, a false hit in
    // those leading bytes would come first and fail the format check below.
    const ContainerSpot spot = spots.first();
    EXPECT_EQ(spot.format, row.format);
    QString error;
    const auto container =
        OpenContainer(spot.format, ContainerBytes::InFile(source, spot.offset, spot.length), 1 << 26, error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_EQ(container->backendName(), QString::fromLatin1(row.backend));
    // The begin and end iterators come from separate calls, as does the end compared below, so
    // this relies on members() handing out the same list each time. If it returned a copy, they
    // would belong to different lists.
    const auto member = std::find_if(container->members().begin(), container->members().end(),
                                     [&](const ContainerMember &m) { return m.name == row.member; });
    ASSERT_NE(member, container->members().end());
    // The cap of 1 << 26 is 67108864 bytes, or 64 MiB.
    const auto content = container->unpack(*member, 1 << 26);
    ASSERT_TRUE(content) << container->lastError().toStdString();
    EXPECT_EQ(*content, movie);
}

// The two NSIS rows are the ones that expect 7-Zip; the rest expect libarchive, including the
// archives that 7zz itself wrote. A format moved to another back end needs its row changed here.
INSTANTIATE_TEST_SUITE_P(
    DebianTools, ContainerBackends,
    ::testing::Values(
        BackendCase{.name = "Zip",
                    .tool = "zip",
                    .package = "zip",
                    .build = &ZipOfMovie,
                    .format = ContainerFormat::Zip,
                    .backend = "libarchive",
                    .member = "intro.swf"},
        BackendCase{.name = "ZipSelfExtractorWithOffsetsAdjusted",
                    .tool = "zip",
                    .package = "zip",
                    .build = &ZipSelfExtractorOfMovie,
                    .format = ContainerFormat::Zip,
                    .backend = "libarchive",
                    .member = "intro.swf"},
        BackendCase{.name = "SevenZipAfterAnOddSizedStub",
                    .tool = "7zz",
                    .package = "7zip",
                    .build = &SevenZipAfterStubOfMovie,
                    .format = ContainerFormat::SevenZip,
                    .backend = "libarchive",
                    .member = "intro.swf"},
        BackendCase{.name = "SolidSevenZip",
                    .tool = "7zz",
                    .package = "7zip",
                    .build = [](const QString &f) {
                        // With -ms=on both files go into one solid block, so the movie shares its
                        // compressed stream with 100000 bytes of another member and cannot be read
                        // as a stream of its own.
                        WriteFile(f + "/other.bin", QByteArray(100000, 'x'));
                        return RunTool(f, "7zz", {"a", "-bso0", "-ms=on", "a.7z", "other.bin", "intro.swf"}) ? f + "/a.7z" : QString();
                    },
                    .format = ContainerFormat::SevenZip,
                    .backend = "libarchive",
                    .member = "intro.swf"},
        BackendCase{.name = "CabinetAppendedToAProgram",
                    .tool = "gcab",
                    .package = "gcab",
                    .build = &CabinetAppendedToProgramOfMovie,
                    .format = ContainerFormat::Cab,
                    .backend = "libarchive",
                    .member = "intro.swf"},
        BackendCase{.name = "NsisZlib",
                    .tool = "makensis",
                    .package = "nsis",
                    .build = [](const QString &f) { return Nsis(f, "zlib", "intro.swf"); },
                    .format = ContainerFormat::Nsis,
                    .backend = "7-Zip",
                    .member = "data/intro.swf"},
        BackendCase{.name = "NsisSolidLzma",
                    .tool = "makensis",
                    .package = "nsis",
                    .build = [](const QString &f) { return Nsis(f, "/SOLID lzma", "intro.swf"); },
                    .format = ContainerFormat::Nsis,
                    .backend = "7-Zip",
                    .member = "data/intro.swf"},
        BackendCase{.name = "Iso9660",
                    .tool = "xorriso",
                    .package = "xorriso",
                    .build = [](const QString &f) {
                        // Only cd is made here; the game folder below it is left to WriteFile.
                        QDir(f).mkdir("cd");
                        WriteFile(f + "/cd/game/intro.swf", ReadFile(f + "/intro.swf"));
                        // The content of cd becomes the root of the image, which is why the member
                        // is game/intro.swf without cd in front. Rock Ridge (-R) and Joliet (-J)
                        // carry the name in its own case and length, where plain ISO 9660 names
                        // are far more restricted.
                        return RunTool(f, "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", "a.iso", "cd"}) ? f + "/a.iso" : QString();
                    },
                    .format = ContainerFormat::Iso9660,
                    .backend = "libarchive",
                    .member = "game/intro.swf"},
        BackendCase{.name = "CompressedTar",
                    .tool = "tar",
                    .package = "tar",
                    .build = &TarXzOfMovie,
                    .format = ContainerFormat::Xz,
                    .backend = "libarchive",
                    .member = "intro.swf"}),
    CaseName{});

// Fixture for the readers that hand the work to an outside program. Its tests use tempFolder() and
// tempEntries() to see what such a reader leaves on disk.
class OutOfProcessReaders : public PrivateTempFolder {};

TEST_F(OutOfProcessReaders, TraversalNamesNeverBecomeFiles)
{
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    const QByteArray zip = WriteStoredZip({{"../../escaped.swf", "one"}, {"/tmp/absolute.swf", "two"}});
    // Built directly, because OpenContainer gives a ZIP to libarchive and these names would then
    // never reach 7-Zip.
    SevenZipContainer container(ContainerFormat::Zip, ContainerBytes::InMemory(zip, 0, zip.size()));
    ASSERT_TRUE(container.open()) << container.lastError().toStdString();
    ASSERT_EQ(container.members().size(), 2);
    QList<QByteArray> contents;
    for (const ContainerMember &member : container.members()) {
        const auto content = container.unpack(member, 100);
        ASSERT_TRUE(content) << container.lastError().toStdString();
        contents.push_back(*content);
    }
    // Both members must still be readable, each with its own content and in listing order. A
    // hostile name decides nothing about whether the bytes can be had, only where they must not
    // land.
    EXPECT_EQ(contents, (QList<QByteArray>{"one", "two"}));
    // Where the first name leads when it is joined to the temporary folder. The second name is
    // absolute and is looked for as it stands, so a file of that name left in /tmp by something
    // else would fail the test too.
    EXPECT_FALSE(QFile::exists(tempFolder() + "/../../escaped.swf"));
    EXPECT_FALSE(QFile::exists("/tmp/absolute.swf"));
}

TEST_F(OutOfProcessReaders, PrivateCopyIsRemovedWithTheContainer)
{
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    const QByteArray zip = WriteStoredZip({{"a.swf", "one"}});
    // The stub is 10 bytes long, four letters, a space and five letters, which is the offset given
    // below. The ZIP therefore does not start at the beginning of the buffer.
    const QByteArray source = "stub bytes" + zip;
    {
        SevenZipContainer container(ContainerFormat::Zip, ContainerBytes::InMemory(source, 10, zip.size()));
        ASSERT_TRUE(container.open());
        // The one entry shows that there is a copy to remove. Without this check the test would
        // also pass for a reader that never wrote one. The block then ends the container's life
        // before the folder is looked at again.
        EXPECT_EQ(tempEntries().size(), 1);
    }
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(OutOfProcessReaders, MembersSharingANameAreRefusedNotMixed)
{
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    // The two contents differ in length, 5 and 7 bytes, so neither can pass for the other.
    const QByteArray zip = WriteStoredZip({{"same.swf", "first"}, {"same.swf", "second!"}});
    SevenZipContainer container(ContainerFormat::Zip, ContainerBytes::InMemory(zip, 0, zip.size()));
    ASSERT_TRUE(container.open());
    // Opening succeeds and the listing holds both; the refusal comes at unpacking and already hits
    // the first of the two. The streamed NSIS row with a shared name further down expects the
    // opposite, because there the order tells the members apart.
    EXPECT_FALSE(container.unpack(container.members()[0], 100));
    EXPECT_EQ(container.lastError(), QStringLiteral("another member has the same name"));
}

TEST_F(OutOfProcessReaders, InnoExtractRefusesWhatIsNoInnoSetupInstaller)
{
    SKIP_WITHOUT_TOOL("innoextract", "innoextract");
    // A program that carries the signature text of an Inno Setup installer but only 4096 zero
    // bytes after it. Finding the signature is thus not enough, and innoextract itself has to turn
    // the file down.
    const QByteArray program = BuildPeImage({}) + QByteArray("Inno Setup Setup Data (5.5.7)") + QByteArray(4096, '\0');
    InnoSetupContainer container(ContainerBytes::InMemory(program, 0, program.size()));
    EXPECT_FALSE(container.open(1 << 20));
    EXPECT_EQ(container.lastError(), QStringLiteral("innoextract cannot read it as an Inno Setup installer"));
}

// Members planted in a container: the name its listing shows, and the bytes.
using Planted = QList<QPair<QString, QByteArray>>;

// Bytes that compress but repeat nowhere, distinct per seed: NSIS stores
// equal files once, which would hide a member served another's bytes.
QByteArray Payload(qsizetype size, uint32_t seed)
{
    QByteArray bytes(size, '\0');
    // The product wraps modulo 2^32, as unsigned arithmetic does. The multiplier is odd, so
    // different seeds start from different states. A state of zero would stay zero through all the
    // shifts below and fill the array with one letter; just one 32-bit seed leads there, and none
    // of those used here is it.
    uint32_t state = seed * 2654435761u + 7;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The letters run from a to p. Each byte thus carries four bits of information in eight,
        // which is what leaves a compressor something to gain: 300000 bytes can shrink to roughly
        // half.
        bytes[i] = static_cast<char>('a' + state % 16);
    }
    return bytes;
}

// An NSIS installer writing each planted member under its name: relative
// names below the install folder, others (a drive, "..") as they are.
QString NsisOf(const QString &folder, const QString &compressor, const Planted &members)
{
    // The compressor text is pasted in whole, so "/SOLID lzma" brings its own switch along. The
    // installer is only compiled and read by these tests, never run, so InstallDir matters just as
    // the prefix of the stored names.
    QString script = QStringLiteral("Unicode true\nOutFile \"setup.exe\"\nSetCompressor %1\nRequestExecutionLevel user\n"
                                    "InstallDir \"$TEMP\\t\"\nSection\nSetOutPath \"$INSTDIR\"\n")
                         .arg(compressor);
    for (qsizetype i = 0; i < members.size(); ++i) {
        // The files on disk get neutral names, src0.bin, src1.bin and so on. Names that climb or
        // repeat exist only in the script, so building the source neither writes outside the
        // folder nor overwrites one member with another.
        const QString source = QStringLiteral("src%1.bin").arg(i);
        WriteFile(folder + u'/' + source, members[i].second);
        QString target = members[i].first;
        // NSIS paths use backslashes. data/sub/big.bin becomes $INSTDIR\data\sub\big.bin, while
        // C:/abs.swf becomes C:\abs.swf and, having a colon, gets no prefix. A name starting with
        // ".." has no colon, so it climbs from below $INSTDIR.
        target.replace(u'/', u'\\');
        if (!target.contains(u':'))
            target.prepend(QStringLiteral("$INSTDIR\\"));
        // The switch /oname sets the name stored in the installer apart from the file it is read
        // from. The two-argument arg() fills both places in one pass, so a percent sign in the
        // target would not be taken for the second one.
        script += QStringLiteral("File \"/oname=%1\" \"%2\"\n").arg(target, source);
    }
    script += QStringLiteral("SectionEnd\n");
    WriteFile(folder + "/setup.nsi", script.toUtf8());
    return RunTool(folder, "makensis", {"-V1", "setup.nsi"}) ? folder + "/setup.exe" : QString();
}

// Unlike the NSIS builder this one writes each member to disk under its own name. It therefore
// suits only lists whose names are relative, do not climb and do not repeat: of two members with
// the same name the second would overwrite the first.
QString SolidSevenZipOf(const QString &folder, const Planted &members)
{
    QStringList names;
    for (const auto &[name, bytes] : members) {
        WriteFile(folder + "/files/" + name, bytes);
        names.push_back(name);
    }
    // 7zz runs inside files, so the names are stored relative to it, and the archive goes one
    // level up, outside what is being packed. -spd turns wildcard matching off and -- ends the
    // switches, so names are taken literally.
    return RunTool(folder + "/files", "7zz", QStringList{"a", "-bso0", "-ms=on", "-spd", "../a.7z", "--"} + names)
               ? folder + "/a.7z"
               : QString();
}

enum class Packer { SolidNsis, ZlibNsis, SolidSevenZip };

QString Build(Packer packer, const QString &folder, const Planted &members)
{
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // packer added without a case. A value outside the enum falls through to an empty path, which
    // the test treats as a failed build.
    switch (packer) {
    case Packer::SolidNsis: return NsisOf(folder, "/SOLID lzma", members);
    case Packer::ZlibNsis: return NsisOf(folder, "zlib", members);
    case Packer::SolidSevenZip: return SolidSevenZipOf(folder, members);
    }
    return {};
}

// The container the finder sees in the built source, opened by 7-Zip.
std::unique_ptr<SevenZipContainer> OpenWithSevenZip(const QString &source, int64_t folderBytes = kSevenZipFolderBytes,
                                                    int64_t streamBytes = kSevenZipStreamBytes)
{
    const QByteArray bytes = ReadFile(source);
    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(bytes)));
    if (spots.isEmpty())
        return nullptr;
    // Constructed directly for two reasons: a 7z archive would otherwise go to libarchive, and the
    // folder and stream limits can be set per row. No spot found and a failed open both come back
    // as null, which the caller asserts against.
    auto container = std::make_unique<SevenZipContainer>(
        spots.first().format, ContainerBytes::InFile(source, spots.first().offset, spots.first().length), folderBytes,
        streamBytes);
    if (!container->open())
        return nullptr;
    return container;
}

// One row of the unpacking table: which packer builds which members, and the limits that steer the
// way they come out. The defaults leave room for everything planted, so a row names only the
// limits it is about.
struct UnpackCase {
    std::string name;
    Packer packer;
    Planted members;
    // The cap handed to each unpack call. At 64 MiB it lies far above the largest payload of
    // 300000 bytes; the rows about the cap use 100000, between their small and big members.
    int64_t maxMemberSize = 1 << 26;
    // Rows set this to 1 or 1000, less than their members take together, so that unpacking all of
    // them into one folder cannot succeed and they have to come out another way.
    int64_t maxFolderBytes = kSevenZipFolderBytes;
    // 0 keeps the run to standard output from serving the members.
    int64_t maxStreamBytes = kSevenZipStreamBytes;
    // Members that must fail, with the message they fail with; every other
    // one comes out byte for byte.
    QHash<QString, QString> refused = {};
};

void PrintTo(const UnpackCase &row, std::ostream *os)
{
    *os << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one the fixture already has, and the class would be ambiguous.
class SevenZipUnpack : public PrivateTempFolder, public ::testing::WithParamInterface<UnpackCase> {};

// Solid archives and members of unlisted size come out of one 7-Zip run,
// to standard output or into a folder, or member by member; whichever way
// they come, each member gets its own bytes (members sharing a name in
// listing order), the limits give the messages they always gave, and the
// private folder goes with the container.
TEST_P(SevenZipUnpack, EveryMemberGetsItsOwnBytesWithinTheLimits)
{
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    SKIP_WITHOUT_TOOL("makensis", "nsis");
    const UnpackCase &row = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = Build(row.packer, folder.path(), row.members);
    ASSERT_FALSE(source.isEmpty());
    {
        // The container lives only in this block, so that its private folder must be gone by the
        // time the temporary entries are checked.
        const auto container = OpenWithSevenZip(source, row.maxFolderBytes, row.maxStreamBytes);
        ASSERT_TRUE(container);
        QStringList seen;
        for (const ContainerMember &member : container->members()) {
            // Entries without bytes, such as folders, are not planted and would upset the count
            // compared after the loop.
            if (!member.hasBytes())
                continue;
            // Taken before the name is added, so it is the zero-based occurrence of this name.
            // With kSharedName the first same.bin gets 0 and must hold the 3000-byte payload; the
            // second gets 1 and must hold the 4000-byte one.
            const qsizetype occurrence = seen.count(member.name);
            seen.push_back(member.name);
            const auto content = container->unpack(member, row.maxMemberSize);
            // Refusals go by name, so both members called same.bin must fail in the shared-name
            // row. The loop then goes on with the same container: one refused member must not
            // spoil those after it.
            if (row.refused.contains(member.name)) {
                EXPECT_FALSE(content) << member.name.toStdString();
                EXPECT_EQ(container->lastError(), row.refused.value(member.name));
                continue;
            }
            ASSERT_TRUE(content) << member.name.toStdString() << ": " << container->lastError().toStdString();
            QList<QByteArray> planted;
            for (const auto &[name, bytes] : row.members) {
                if (name == member.name)
                    planted.push_back(bytes);
            }
            // Stops before the index below runs past the end when the listing shows a name more
            // often than it was planted, or one that was not planted at all.
            ASSERT_LT(occurrence, planted.size()) << member.name.toStdString();
            EXPECT_EQ(*content, planted[occurrence]) << member.name.toStdString();
        }
        // The loop checks only what the listing shows, so a member missing from it would go
        // unnoticed without this count. Refused members count too, since they were added before
        // the refusal was checked.
        EXPECT_EQ(seen.size(), row.members.size()) << seen.join(", ").toStdString();
    }
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(", ").toStdString();
    // Names that climb or start at a drive never became files anywhere.
    for (const QString &outside : {tempFolder() + "/../escaped.swf", tempFolder() + "/escaped.swf",
                                   QDir::currentPath() + "/escaped.swf", QDir::currentPath() + "/C:"})
        EXPECT_FALSE(QFileInfo::exists(outside)) << outside.toStdString();
}

// Three different paths to go through: a file in a folder, a large one nested deeper, and a small
// one under a name that begins with a dollar sign and has to be taken literally.
const Planted kThreeMembers = {{"data/intro.swf", Movie()},
                               {"data/sub/big.bin", Payload(300000, 1)},
                               {"$PLUGINSDIR/small.bin", Payload(100, 2)}};
// The sizes of 100 and 200000 lie on either side of the 100000-byte member cap and of the 150000
// bytes the stream may hold in one row. The big member comes last, so it is the tail of the stream
// that goes over.
const Planted kSmallAndBig = {{"small.bin", Payload(100, 3)}, {"big.bin", Payload(200000, 4)}};
// Empty members and members of equal bytes, which NSIS stores once and
// 7-Zip lists (and writes) at the place of their one copy.
const Planted kEmptyAndEqual = {{"data/intro.swf", Movie()},
                                {"empty1.bin", {}},
                                {"data/sub/big.bin", Payload(300000, 8)},
                                {"twin.bin", Payload(5000, 9)},
                                {"empty2.bin", {}},
                                {"data/twin.bin", Payload(5000, 9)},
                                {"last.bin", Payload(70000, 10)}};
// The twins differ in size and have another member between them, so handing them out in the wrong
// order, or taking a neighbour's bytes, shows in the comparison.
const Planted kSharedName = {{"same.bin", Payload(3000, 11)}, {"other.bin", Payload(100, 12)},
                             {"same.bin", Payload(4000, 13)}};
// The member over the cap has one after it, which must still come out whole. The refusal expected
// here names the 200000 bytes, while the same size in last place, in kSmallAndBig, is refused by
// solid NSIS without a figure.
const Planted kBigInTheMiddle = {{"first.bin", Payload(100, 14)}, {"big.bin", Payload(200000, 15)},
                                 {"last.bin", Payload(300, 16)}};

// The limits choose the route. With the defaults a solid archive is streamed; maxStreamBytes of 0
// leaves the folder; maxFolderBytes of 1 on top leaves member by member. kEmptyAndEqual goes
// through all three with solid NSIS. SolidNsisLastPastWhatTheStreamHolds allows 150000 bytes,
// enough for the first member but not for the 200000 of the second, and lists no refusal, so that
// one must still arrive whole.
INSTANTIATE_TEST_SUITE_P(
    SevenZip, SevenZipUnpack,
    ::testing::Values(
        UnpackCase{.name = "SolidNsis", .packer = Packer::SolidNsis, .members = kThreeMembers},
        UnpackCase{.name = "ZlibNsisWithoutSizes", .packer = Packer::ZlibNsis, .members = kThreeMembers},
        UnpackCase{.name = "SolidSevenZip", .packer = Packer::SolidSevenZip, .members = kThreeMembers},
        UnpackCase{.name = "SolidNsisMemberOverTheCap",
                   .packer = Packer::SolidNsis,
                   .members = kSmallAndBig,
                   .maxMemberSize = 100000,
                   .refused = {{"big.bin", "the member is over the limit of 100000 bytes"}}},
        UnpackCase{.name = "ZlibNsisMemberOverTheCap",
                   .packer = Packer::ZlibNsis,
                   .members = kSmallAndBig,
                   .maxMemberSize = 100000,
                   .refused = {{"big.bin", "the member is over the limit of 100000 bytes"}}},
        UnpackCase{.name = "SolidSevenZipMemberOverTheCap",
                   .packer = Packer::SolidSevenZip,
                   .members = kSmallAndBig,
                   .maxMemberSize = 100000,
                   .refused = {{"big.bin", "the member's 200000 bytes are over the limit of 100000"}}},
        UnpackCase{.name = "SolidNsisOverTheFolderCap",
                   .packer = Packer::SolidNsis,
                   .members = kSmallAndBig,
                   .maxFolderBytes = 1000,
                   .maxStreamBytes = 0},
        UnpackCase{.name = "SolidNsisEmptyAndEqualStreamed", .packer = Packer::SolidNsis, .members = kEmptyAndEqual},
        UnpackCase{.name = "SolidNsisEmptyAndEqualInAFolder",
                   .packer = Packer::SolidNsis,
                   .members = kEmptyAndEqual,
                   .maxStreamBytes = 0},
        UnpackCase{.name = "SolidNsisEmptyAndEqualOneByOne",
                   .packer = Packer::SolidNsis,
                   .members = kEmptyAndEqual,
                   .maxFolderBytes = 1,
                   .maxStreamBytes = 0},
        UnpackCase{.name = "SolidSevenZipEmptyAndEqualStreamed",
                   .packer = Packer::SolidSevenZip,
                   .members = kEmptyAndEqual},
        UnpackCase{.name = "SolidSevenZipEmptyAndEqualOneByOne",
                   .packer = Packer::SolidSevenZip,
                   .members = kEmptyAndEqual,
                   .maxFolderBytes = 1,
                   .maxStreamBytes = 0},
        UnpackCase{.name = "SolidNsisSharedNameStreamed", .packer = Packer::SolidNsis, .members = kSharedName},
        UnpackCase{.name = "SolidNsisSharedNameInAFolder",
                   .packer = Packer::SolidNsis,
                   .members = kSharedName,
                   .maxStreamBytes = 0,
                   .refused = {{"same.bin", "another member has the same name"}}},
        UnpackCase{.name = "SolidNsisMemberOverTheCapInAFolder",
                   .packer = Packer::SolidNsis,
                   .members = kSmallAndBig,
                   .maxMemberSize = 100000,
                   .maxStreamBytes = 0,
                   .refused = {{"big.bin", "the member is over the limit of 100000 bytes"}}},
        UnpackCase{.name = "SolidNsisMiddleMemberOverTheCap",
                   .packer = Packer::SolidNsis,
                   .members = kBigInTheMiddle,
                   .maxMemberSize = 100000,
                   .refused = {{"big.bin", "the member's 200000 bytes are over the limit of 100000"}}},
        UnpackCase{.name = "SolidNsisLastPastWhatTheStreamHolds",
                   .packer = Packer::SolidNsis,
                   .members = kSmallAndBig,
                   .maxStreamBytes = 150000},
        UnpackCase{.name = "NsisNamesThatClimbOrNameADrive",
                   .packer = Packer::SolidNsis,
                   .members = {{"data/intro.swf", Movie()},
                               {"../../../../escaped.swf", Payload(5000, 5)},
                               {"escaped.swf", Payload(6000, 6)},
                               {"C:/abs.swf", Payload(7000, 7)}}}),
    CaseName{});

// A sparse file in a TAR comes out whole: its holes, at the start, between
// its data and at its end, read as zeros.
TEST(LibarchiveMembers, SparseTarMemberHolesReadAsZeros)
{
    SKIP_WITHOUT_TOOL("tar", "tar");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The content to expect: zeros except for five bytes at 300000 and three at 700000. That
    // leaves a hole before the first data, one between the two and one up to 1500000.
    QByteArray expected(1500000, '\0');
    expected.replace(300000, 5, "movie");
    expected.replace(700000, 3, "xyz");
    {
        QFile file(folder.filePath("sparse.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const qint64 at : {300000, 700000}) {
            // Seeking past the end and writing there leaves a gap that the file system can keep as
            // a hole. Writing the expected bytes in one go would store the zeros as data.
            file.seek(at);
            // Five bytes are taken at both places, which at 700000 gives xyz and two zeros.
            // Dropping the zeros leaves just the three letters to write.
            file.write(expected.mid(at, 5).replace('\0', QByteArray()));
        }
        // Growing the file without writing makes the hole at its end. The block then closes the
        // file, so that its data is flushed before tar reads it.
        ASSERT_TRUE(file.resize(expected.size()));
    }
    // With -S tar stores the data areas and a map of where they belong, so the reader has to put
    // the zeros back itself.
    ASSERT_TRUE(RunTool(folder.path(), "tar", {"-cSf", "a.tar", "sparse.bin"}));
    const QString tar = folder.filePath("a.tar");
    QString error;
    const auto container =
        OpenContainer(ContainerFormat::Tar, ContainerBytes::InFile(tar, 0, QFileInfo(tar).size()), 1 << 26, error);
    ASSERT_TRUE(container) << error.toStdString();
    ASSERT_EQ(container->members().size(), 1);
    const auto content = container->unpack(container->members().first(), 1 << 26);
    ASSERT_TRUE(content) << container->lastError().toStdString();
    EXPECT_EQ(*content, expected);
    // A position makes sense only for a member that lies in the archive as one unbroken run of its
    // own bytes, as the stored ZIP members of the next test do.
    EXPECT_FALSE(container->lastUnpackedAt()) << "the holes lie nowhere in the archive";
}

// Stored members are unpacked one ahead while the caller works on the one
// before: whatever the caller asks for next, in order or not, with the cap
// it was unpacked for or a smaller one, gets what it would have got
// without.
TEST(LibarchiveMembers, MembersUnpackedAheadComeOutAsAskedFor)
{
    QList<ZipWriterMember> stored;
    // The sizes run from 300000 to 300003, so no member can pass for its neighbour.
    for (int i = 0; i < 4; ++i)
        stored.push_back({QByteArray("m") + QByteArray::number(i), FakeProgramBytes(300000 + i, uint32_t(i + 1))});
    const QByteArray zip = WriteStoredZip(stored);
    QTemporaryDir folder;
    const QString path = folder.filePath("a.zip");
    ASSERT_TRUE(WriteFile(path, zip));
    QString error;
    const auto container = OpenContainer(ContainerFormat::Zip, ContainerBytes::InFile(path, 0, zip.size()), 1 << 26, error);
    ASSERT_TRUE(container) << error.toStdString();
    const QList<ContainerMember> members = container->members();
    ASSERT_EQ(members.size(), 4);
    // The result is compared as an optional, so a failed unpack is unequal to any expected bytes
    // and needs no check of its own.
    const auto unpacked = [&](int i, int64_t cap) { return container->unpack(members[i], cap); };

    ASSERT_EQ(unpacked(0, 1 << 26), stored[0].data);
    ASSERT_TRUE(container->lastUnpackedAt());
    // The position counts from the start of the file. The ZIP starts at 0 there, so the same
    // number works as an index into zip, and a stored member can be read from it directly.
    EXPECT_EQ(zip.mid(*container->lastUnpackedAt(), stored[0].data.size()), stored[0].data);
    // Unpacked ahead for its own size; asked for with less room, refused.
    EXPECT_FALSE(unpacked(1, stored[1].data.size() - 1));
    // The cap was 300000 for a member of 300001 bytes, one too few. The refusal must not use the
    // member up either, as the next call asks for it again with room enough.
    EXPECT_TRUE(container->lastError().contains(QStringLiteral("over the limit"))) << container->lastError().toStdString();
    EXPECT_EQ(unpacked(1, 1 << 26), stored[1].data);
    // Past the one unpacked ahead, and back to the start.
    EXPECT_EQ(unpacked(3, 1 << 26), stored[3].data);
    // From the last member back to the first, then to the third and the second: a reader that only
    // moves forward, or hands out whatever it has ready, would fail one of these.
    EXPECT_EQ(unpacked(0, 1 << 26), stored[0].data);
    EXPECT_EQ(unpacked(2, 1 << 26), stored[2].data);
    EXPECT_EQ(unpacked(1, 1 << 26), stored[1].data);
}

TEST(SevenZipMemberPaths, OnlyPlainRelativePathsAreTakenFromTheFolder)
{
    // Dots alone do no harm: "..a" and "a..b/c" hold two in a row, but no part between slashes is
    // exactly "..". The dollar sign and the space are ordinary characters here.
    for (const char *plain : {"intro.swf", "data/sub/intro.swf", "$PLUGINSDIR/a b.swf", "..a", "a..b/c"})
        EXPECT_TRUE(IsPlainMemberPath(QString::fromUtf8(plain))) << plain;
    // Each of these breaks one rule: an empty name, an absolute path, a part that is "." or "..",
    // an empty part as in a//b or after the slash of a/, a drive, a backslash, a dot or space at
    // the end, a wildcard, a control character.
    for (const char *rewritten : {"", "/abs.swf", "../up.swf", "a/../b", "a//b", "./a", "a/", "C:/abs.swf",
                                  "back\\slash", "trailing.", "trailing ", "wild*", "new\nline"})
        EXPECT_FALSE(IsPlainMemberPath(QString::fromUtf8(rewritten))) << rewritten;
}

TEST(SevenZipListing, BlocksBecomeMembersInOrder)
{
    // A blank line ends a block. The second has an empty size, which must come out as -1 for
    // unknown and not as 0, and the third is a folder with no size line at all.
    const QByteArray listing = "Path = sub/intro.swf\nSize = 24\nAttributes = A\n\n"
                               "Path = data.bin\nSize = \n\n"
                               "Path = folder\nFolder = +\n\n"
                               "Path = secret.swf\nSize = 5\nEncrypted = +\n";
    bool cut = false;
    bool solid = false;
    // Four blocks against a limit of 3: the first three are kept, secret.swf is dropped, and cut
    // reports that something was left out.
    const QList<ContainerMember> members = ParseSevenZipListing(listing, 3, &cut, &solid);
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members[0].name, QStringLiteral("sub/intro.swf"));
    EXPECT_EQ(members[0].size, 24);
    EXPECT_EQ(members[1].size, -1);
    EXPECT_TRUE(members[2].isDirectory);
    // The index counts from zero over the listing, folders included.
    EXPECT_EQ(members[2].index, 2);
    EXPECT_TRUE(cut);
}

TEST(SevenZipListing, SolidWhenAMemberSaysSoOrTwoShareABlock)
{
    // In the last row both folders have an empty block value. Equal but empty values must not
    // count as a shared block, or any archive with two folders would look solid. In the third row
    // both members name block 0, and that does count.
    const struct {
        const char *listing;
        bool solid;
    } rows[] = {
        {"Path = a\nSolid = +\n", true},
        {"Path = a\nSolid = -\n\nPath = b\nSolid = -\n", false},
        {"Path = a\nBlock = 0\n\nPath = b\nBlock = 0\n", true},
        {"Path = a\nBlock = 0\n\nPath = b\nBlock = 1\n\nPath = dir\nBlock = \n\nPath = dir2\nBlock = \n", false},
    };
    for (const auto &row : rows) {
        bool solid = false;
        // The limit of 10 is above the four blocks of the longest listing, so nothing is cut, and
        // null is passed for the flag that would say so.
        ParseSevenZipListing(row.listing, 10, nullptr, &solid);
        EXPECT_EQ(solid, row.solid) << row.listing;
    }
}

} // namespace
