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
#include "support/SwfWriter.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

struct BackendCase {
    std::string name;
    const char *tool;
    const char *package;
    // Writes the source into the folder (which holds intro.swf) and returns its path.
    std::function<QString(const QString &folder)> build;
    ContainerFormat format;
    const char *backend;
    QString member;
};

void PrintTo(const BackendCase &row, std::ostream *os)
{
    *os << row.name;
}

class ContainerBackends : public ::testing::TestWithParam<BackendCase> {};

TEST_P(ContainerBackends, OpensTheFormatAndUnpacksTheMovieByteForByte)
{
    const BackendCase &row = GetParam();
    if (!HaveTool(row.tool))
        GTEST_SKIP() << row.tool << " is not installed (Debian package " << row.package << ")";
    if (!HaveTool("7zz"))
        GTEST_SKIP() << "7zz is not installed (Debian package 7zip)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray movie = Movie();
    ASSERT_TRUE(WriteFile(folder.filePath("intro.swf"), movie));
    const QString source = row.build(folder.path());
    ASSERT_FALSE(source.isEmpty());
    const QByteArray bytes = ReadFile(source);

    const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(bytes)));
    ASSERT_FALSE(spots.isEmpty());
    const ContainerSpot spot = spots.first();
    EXPECT_EQ(spot.format, row.format);
    QString error;
    const auto container =
        OpenContainer(spot.format, ContainerBytes::InFile(source, spot.offset, spot.length), 1 << 26, error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_EQ(container->backendName(), QString::fromLatin1(row.backend));
    const auto member = std::find_if(container->members().begin(), container->members().end(),
                                     [&](const ContainerMember &m) { return m.name == row.member; });
    ASSERT_NE(member, container->members().end());
    const auto content = container->unpack(*member, 1 << 26);
    ASSERT_TRUE(content) << container->lastError().toStdString();
    EXPECT_EQ(*content, movie);
}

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
                        QDir(f).mkdir("cd");
                        WriteFile(f + "/cd/game/intro.swf", ReadFile(f + "/intro.swf"));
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

class OutOfProcessReaders : public PrivateTempFolder {};

TEST_F(OutOfProcessReaders, TraversalNamesNeverBecomeFiles)
{
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    const QByteArray zip = WriteStoredZip({{"../../escaped.swf", "one"}, {"/tmp/absolute.swf", "two"}});
    SevenZipContainer container(ContainerFormat::Zip, ContainerBytes::InMemory(zip, 0, zip.size()));
    ASSERT_TRUE(container.open()) << container.lastError().toStdString();
    ASSERT_EQ(container.members().size(), 2);
    QList<QByteArray> contents;
    for (const ContainerMember &member : container.members()) {
        const auto content = container.unpack(member, 100);
        ASSERT_TRUE(content) << container.lastError().toStdString();
        contents.push_back(*content);
    }
    EXPECT_EQ(contents, (QList<QByteArray>{"one", "two"}));
    EXPECT_FALSE(QFile::exists(tempFolder() + "/../../escaped.swf"));
    EXPECT_FALSE(QFile::exists("/tmp/absolute.swf"));
}

TEST_F(OutOfProcessReaders, PrivateCopyIsRemovedWithTheContainer)
{
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    const QByteArray zip = WriteStoredZip({{"a.swf", "one"}});
    const QByteArray source = "stub bytes" + zip;
    {
        SevenZipContainer container(ContainerFormat::Zip, ContainerBytes::InMemory(source, 10, zip.size()));
        ASSERT_TRUE(container.open());
        EXPECT_EQ(tempEntries().size(), 1);
    }
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(OutOfProcessReaders, MembersSharingANameAreRefusedNotMixed)
{
    SKIP_WITHOUT_TOOL("7zz", "7zip");
    const QByteArray zip = WriteStoredZip({{"same.swf", "first"}, {"same.swf", "second!"}});
    SevenZipContainer container(ContainerFormat::Zip, ContainerBytes::InMemory(zip, 0, zip.size()));
    ASSERT_TRUE(container.open());
    EXPECT_FALSE(container.unpack(container.members()[0], 100));
    EXPECT_EQ(container.lastError(), QStringLiteral("another member has the same name"));
}

TEST_F(OutOfProcessReaders, InnoExtractRefusesWhatIsNoInnoSetupInstaller)
{
    SKIP_WITHOUT_TOOL("innoextract", "innoextract");
    const QByteArray program = BuildPeImage({}) + QByteArray("Inno Setup Setup Data (5.5.7)") + QByteArray(4096, '\0');
    InnoSetupContainer container(ContainerBytes::InMemory(program, 0, program.size()));
    EXPECT_FALSE(container.open(1 << 20));
    EXPECT_EQ(container.lastError(), QStringLiteral("innoextract cannot read it as an Inno Setup installer"));
}

TEST(SevenZipListing, BlocksBecomeMembersInOrder)
{
    const QByteArray listing = "Path = sub/intro.swf\nSize = 24\nAttributes = A\n\n"
                               "Path = data.bin\nSize = \n\n"
                               "Path = folder\nFolder = +\n\n"
                               "Path = secret.swf\nSize = 5\nEncrypted = +\n";
    bool cut = false;
    const QList<ContainerMember> members = ParseSevenZipListing(listing, 3, &cut);
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members[0].name, QStringLiteral("sub/intro.swf"));
    EXPECT_EQ(members[0].size, 24);
    EXPECT_EQ(members[1].size, -1);
    EXPECT_TRUE(members[2].isDirectory);
    EXPECT_EQ(members[2].index, 2);
    EXPECT_TRUE(cut);
}

} // namespace
