// Where containers sit in a source's bytes: signatures checked against the
// fields behind them, executable overlays, and bytes that only look like a
// container.

#include "containers/ContainerFinder.h"
#include "containers/ExecutableOverlay.h"

#include "DebianTools.h"
#include "support/DmgWriter.h"
#include "support/Rar5Writer.h"
#include "support/CaseName.h"
#include "support/ContainerHeaders.h"
#include "support/LinuxProjectorWriter.h"
#include "support/PeWriter.h"
#include "support/ProjectorWriter.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"
#include "support/ZipWriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

ByteView View(const QByteArray &bytes)
{
    return ByteView(QByteArrayView(bytes));
}

// A Windows program of the test writer's making, padded with code-like
// bytes to `size`: its image ends where the padding ends.
QByteArray ProgramOfSize(qsizetype size)
{
    QByteArray image = BuildPeImage({});
    const qsizetype imageEnd = image.size();
    if (size > imageEnd) {
        // Widen the last section over the padding so the overlay starts after it.
        image += FakeProgramBytes(size - imageEnd).mid(0, size - imageEnd);
        const PeOffsets offsets = PeImageOffsets();
        const quint32 raw = qFromLittleEndian<quint32>(image.constData() + offsets.sectionHeader + 16);
        const quint32 widened = qToLittleEndian<quint32>(raw + static_cast<quint32>(size - imageEnd));
        image.replace(offsets.sectionHeader + 16, 4, reinterpret_cast<const char *>(&widened), 4);
    }
    return image;
}

QByteArray Movie()
{
    return ColouredRectangleMovie({0, 2000, 0, 2000}, {255, 255, 255}, {200, 0, 0}, 12, false);
}

struct FinderCase {
    std::string name;
    std::function<QByteArray()> bytes;
    QList<ContainerSpot> expected;   // length -1: up to the end
    const char *tool = nullptr;      // the Debian tool the bytes need, if any
    const char *package = nullptr;
};

void PrintTo(const FinderCase &row, std::ostream *os)
{
    *os << row.name;
}

const QByteArray kZip = WriteStoredZip({{"intro.swf", Movie()}});
const QByteArray kRar = WriteStoredRar({StoredRarMember("intro.swf", Movie())});

QByteArray Damaged(QByteArray bytes, qsizetype at, char value)
{
    bytes[at] = value;
    return bytes;
}

// What `program` (a Debian archiver) writes to its standard output for
// `input` on its standard input.
QByteArray ToolOutput(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(180 * 1000) || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed";
    return process.readAllStandardOutput();
}

// A tar archive of one member, as GNU tar writes it.
QByteArray TarOf(const QByteArray &data)
{
    const QTemporaryDir folder;
    WriteFile(folder.path() + "/intro.swf", data);
    return ToolOutput("tar", {"-C", folder.path(), "--format=ustar", "-cf", "-", "intro.swf"}, {});
}

// A ZIP64 archive: the stored ZIP of our writer with its end records
// replaced by a ZIP64 end record, its locator, and an end record whose
// central directory fields say "see the ZIP64 record".
QByteArray Zip64Of(const QByteArray &zip)
{
    const qsizetype endRecord = zip.size() - 22;
    const quint16 entries = qFromLittleEndian<quint16>(zip.constData() + endRecord + 10);
    const quint32 cdSize = qFromLittleEndian<quint32>(zip.constData() + endRecord + 12);
    const quint32 cdOffset = qFromLittleEndian<quint32>(zip.constData() + endRecord + 16);
    QByteArray out = zip.left(endRecord);
    auto put = [&out](auto value) {
        const auto le = qToLittleEndian(value);
        out.append(reinterpret_cast<const char *>(&le), sizeof le);
    };
    const auto record = static_cast<quint64>(out.size());
    out += QByteArray("PK\x06\x06", 4);
    put(quint64{44});
    put(quint16{45});
    put(quint16{45});
    put(quint32{0});
    put(quint32{0});
    put(quint64{entries});
    put(quint64{entries});
    put(quint64{cdSize});
    put(quint64{cdOffset});
    out += QByteArray("PK\x06\x07", 4);
    put(quint32{0});
    put(record);
    put(quint32{1});
    out += QByteArray("PK\x05\x06", 4);
    put(quint16{0});
    put(quint16{0});
    put(quint16{0xFFFF});
    put(quint16{0xFFFF});
    put(quint32{0xFFFFFFFFu});
    put(quint32{0xFFFFFFFFu});
    put(quint16{0});
    return out;
}

// An LZH header of level 0 for a stored member: header size, checksum,
// method "-lh0-", and the level byte at 20.
QByteArray LzhHeader()
{
    QByteArray header("\x20\x00-lh0-", 7);
    header += QByteArray(13, '\0');
    header += '\0';
    return header + QByteArray(64, '\0');
}

// An HFS+ volume header where a volume's starts: 1024 bytes in.
QByteArray HfsPlusVolume()
{
    return QByteArray(1024, '\0') + QByteArray("H+\x00\x04", 4) + QByteArray(1020, '\0');
}

// A XAR header: signature, header size 28 and version 1 (big-endian).
QByteArray XarHeader()
{
    return QByteArray("xar!\x00\x1C\x00\x01", 8) + QByteArray(100, '\0');
}

// Plain bytes with `signature` starting at `offset`.
QByteArray Dots(qsizetype offset, const QByteArray &signature)
{
    return QByteArray(offset, '.') + signature;
}

class FindContainersTable : public ::testing::TestWithParam<FinderCase> {};

TEST_P(FindContainersTable, FindsWhatTheBytesHoldAndNothingElse)
{
    const FinderCase &row = GetParam();
    if (row.tool && !HaveTool(QString::fromUtf8(row.tool)))
        GTEST_SKIP() << row.tool << " is not installed (Debian package " << row.package << ")";
    const QByteArray bytes = row.bytes();
    QList<ContainerSpot> expected = row.expected;
    for (ContainerSpot &spot : expected) {
        if (spot.length < 0)
            spot.length = bytes.size() - spot.offset;
    }
    EXPECT_EQ(FindContainers(View(bytes)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, FindContainersTable,
    ::testing::Values(
        FinderCase{.name = "ZipAtTheStart",
                   .bytes = [] { return kZip; }, .expected = {{ContainerFormat::Zip, 0, kZip.size()}}},
        FinderCase{.name = "ZipAfterAStubFoundFromItsEndRecord",
                   .bytes = [] { return ProgramOfSize(5000) + kZip; },
                   .expected = {{ContainerFormat::Zip, 5000, kZip.size()}}},
        FinderCase{.name = "ZipInsideAZipIsASecondSpotInsideTheFirst",
                   .bytes = [] { return WriteStoredZip({{"inner.zip", kZip}}); },
                   .expected = {{ContainerFormat::Zip, 0, -1}, {ContainerFormat::Zip, 30 + 9, kZip.size()}}},
        FinderCase{.name = "ZipEndRecordAloneIsNoZip",
                   .bytes = [] { return FakeProgramBytes(3000) + kZip.right(22); }, .expected = {}},
        FinderCase{.name = "RarAfterAStubOfAnySize",
                   .bytes = [] { return MakeSelfExtractingSource(kRar, {}, 12345); },
                   .expected = {{ContainerFormat::Rar4, 12345, -1}}},
        FinderCase{.name = "RarWithADamagedMainHeaderIsNoRar",
                   .bytes = [] { return MakeSelfExtractingSource(Damaged(kRar, 10, 0x55), {}, 4096); }, .expected = {}},
        FinderCase{.name = "CabinetWithItsFieldsInOrder",
                   .bytes = [] { return FakeProgramBytes(3000) + CabHeader(0); },
                   .expected = {{ContainerFormat::Cab, 3000, 200}}},
        FinderCase{.name = "MscfWithNonZeroReservedFieldsIsNoCabinet",
                   .bytes = [] { return FakeProgramBytes(3000) + CabHeader(7); }, .expected = {}},
        FinderCase{.name = "SevenZipSignatureWithAWrongHeaderCrcIsNoArchive",
                   .bytes = [] { return QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + QByteArray(24, '\x01'); }, .expected = {}},
        FinderCase{.name = "IsoStandardIdentifierOutOfPlaceIsNoImage",
                   .bytes = [] { return QByteArray(0x7000, '\0') + QByteArray("\x01" "CD001\x01", 7); }, .expected = {}},
        FinderCase{.name = "GzipMagicInsideAProgramCountsOnlyInTheOverlay",
                   .bytes = [] {
                       QByteArray program = ProgramOfSize(8192);
                       program.replace(4000, 4, QByteArray("\x1F\x8B\x08\x00", 4));
                       return program + QByteArray("\x1F\x8B\x08\x00", 4) + QByteArray(100, '\0');
                   },
                   .expected = {{ContainerFormat::Gzip, 8192, -1}}},
        FinderCase{.name = "InnoSetupDataNamesTheWholeProgram",
                   .bytes = [] { return ProgramOfSize(4096) + QByteArray("Inno Setup Setup Data (5.5.7)") + QByteArray(64, '\0'); },
                   .expected = {{ContainerFormat::InnoSetup, 0, -1}}},
        FinderCase{.name = "SignaturesCutShortAtTheEndAreNothing",
                   .bytes = [] { return FakeProgramBytes(100) + QByteArray("7z\xBC\xAF\x27", 5); }, .expected = {}},
        FinderCase{.name = "Rar5AfterAStubWithItsLengthFromItsBlocks",
                   .bytes = [] { return FakeProgramBytes(7000) + WriteStoredRar5({{"intro.swf", Movie()}}); },
                   .expected = {{ContainerFormat::Rar5, 7000, -1}}},
        FinderCase{.name = "Rar5WithADamagedMainHeaderIsNoRar",
                   .bytes = [] { return FakeProgramBytes(7000) + Damaged(WriteStoredRar5({{"intro.swf", Movie()}}), 13, 0x55); },
                   .expected = {}},
        FinderCase{.name = "Zip64FoundThroughItsLocator",
                   .bytes = [] { return FakeProgramBytes(5000) + Zip64Of(kZip); },
                   .expected = {{ContainerFormat::Zip, 5000, -1}}},
        FinderCase{.name = "Zip64EndRecordWithoutItsLocatorIsNoZip",
                   .bytes = [] { return FakeProgramBytes(5000) + Damaged(Zip64Of(kZip), kZip.size() - 22 + 56 + 2, 'X'); },
                   .expected = {}},
        FinderCase{.name = "TarFoundByItsMagicAndHeaderChecksum",
                   .bytes = [] { return FakeProgramBytes(3000) + TarOf(Movie()); },
                   .expected = {{ContainerFormat::Tar, 3000, -1}}, .tool = "tar", .package = "tar"},
        FinderCase{.name = "TarWithAWrongHeaderChecksumIsNoArchive",
                   .bytes = [] { return FakeProgramBytes(3000) + Damaged(TarOf(Movie()), 0, 'J'); },
                   .expected = {}, .tool = "tar", .package = "tar"},
        FinderCase{.name = "XzStreamAfterAStub",
                   .bytes = [] { return FakeProgramBytes(3000) + ToolOutput("xz", {"-c"}, Movie()); },
                   .expected = {{ContainerFormat::Xz, 3000, -1}}, .tool = "xz", .package = "xz-utils"},
        FinderCase{.name = "XzStreamHeaderWithAWrongCrcIsNoStream",
                   .bytes = [] { return FakeProgramBytes(3000) + Damaged(ToolOutput("xz", {"-c"}, Movie()), 8, 0); },
                   .expected = {}, .tool = "xz", .package = "xz-utils"},
        FinderCase{.name = "Bzip2StreamAfterAStub",
                   .bytes = [] { return FakeProgramBytes(3000) + ToolOutput("bzip2", {"-c"}, Movie()); },
                   .expected = {{ContainerFormat::Bzip2, 3000, -1}}, .tool = "bzip2", .package = "bzip2"},
        FinderCase{.name = "BzhWithoutABlockMagicIsNoStream",
                   .bytes = [] { return Dots(3000, "BZh9" + QByteArray(20, '.')); }, .expected = {}},
        FinderCase{.name = "XarHeaderAfterAStub",
                   .bytes = [] { return FakeProgramBytes(3000) + XarHeader(); },
                   .expected = {{ContainerFormat::Xar, 3000, -1}}},
        FinderCase{.name = "DmgNamedWholeFromItsTrailer",
                   .bytes = [] { return WriteCompressedDmg(HfsPlusVolume()); },
                   .expected = {{ContainerFormat::Dmg, 0, -1}}},
        FinderCase{.name = "HfsVolumeAtTheStart",
                   .bytes = [] { return HfsPlusVolume(); }, .expected = {{ContainerFormat::Hfs, 0, -1}}},
        FinderCase{.name = "HfsVolumeInTheOverlay",
                   .bytes = [] { return ProgramOfSize(4096) + HfsPlusVolume(); },
                   .expected = {{ContainerFormat::Hfs, 4096, -1}}},
        FinderCase{.name = "HfsSignatureInsideAProgramIsNoVolume",
                   .bytes = [] { return FakeProgramBytes(1000) + HfsPlusVolume(); }, .expected = {}},
        FinderCase{.name = "LzhHeaderInTheOverlay",
                   .bytes = [] { return ProgramOfSize(4096) + LzhHeader(); },
                   .expected = {{ContainerFormat::Lzh, 4096, -1}}},
        FinderCase{.name = "LzhHeaderInsideAProgramIsNoArchive",
                   .bytes = [] { return FakeProgramBytes(1000) + LzhHeader(); }, .expected = {}},
        // The sweep reads 16 or 32 positions a block; a signature whose two
        // first bytes lie in two blocks is found all the same.
        FinderCase{.name = "CabinetStraddlingTheFirstSmallBlockEdge",
                   .bytes = [] { return Dots(15, CabHeader(0)); }, .expected = {{ContainerFormat::Cab, 15, 200}}},
        FinderCase{.name = "CabinetStraddlingTheFirstBlockEdge",
                   .bytes = [] { return Dots(31, CabHeader(0)); }, .expected = {{ContainerFormat::Cab, 31, 200}}},
        FinderCase{.name = "CabinetStartingTheSecondBlock",
                   .bytes = [] { return Dots(32, CabHeader(0)); }, .expected = {{ContainerFormat::Cab, 32, 200}}},
        FinderCase{.name = "CabinetStraddlingTheSecondBlockEdge",
                   .bytes = [] { return Dots(63, CabHeader(0)); }, .expected = {{ContainerFormat::Cab, 63, 200}}},
        FinderCase{.name = "CabinetJustAfterTheSecondBlockEdge",
                   .bytes = [] { return Dots(65, CabHeader(0)); }, .expected = {{ContainerFormat::Cab, 65, 200}}},
        FinderCase{.name = "RarStraddlingABlockEdgeAtTheVeryEnd",
                   .bytes = [] { return Dots(95, kRar); }, .expected = {{ContainerFormat::Rar4, 95, -1}}}),
    CaseName{});

TEST(FindContainers, ManySignaturesEndTheSearchAtTheSpotLimit)
{
    QByteArray bytes;
    for (int i = 0; i < 50; ++i)
        bytes += CabHeader(0);
    EXPECT_EQ(FindContainers(View(bytes), 10).size(), 10);
}

TEST(FindContainers, SpotInsideAnotherIsReadAsPartOfIt)
{
    const ContainerSpot outer{ContainerFormat::Iso9660, 0, 1000};
    EXPECT_TRUE(SpotInside({ContainerFormat::Zip, 500, 100}, outer));
    EXPECT_FALSE(SpotInside({ContainerFormat::Zip, 1000, 100}, outer));
    EXPECT_FALSE(SpotInside(outer, outer));
}

TEST(ExecutableOverlay, StartsWhereTheLastSectionEnds)
{
    const QByteArray program = ProgramOfSize(6000);
    EXPECT_EQ(ExecutableOverlayOffset(View(program + "overlay")), 6000);
    EXPECT_EQ(ExecutableOverlayOffset(View(program)), std::nullopt);
}

TEST(ExecutableOverlay, DamagedHeadersGiveNoOverlay)
{
    QByteArray program = ProgramOfSize(6000) + "overlay";
    program.replace(0x3C, 4, "\xF0\xFF\xFF\x7F");
    EXPECT_EQ(ExecutableOverlayOffset(View(program)), std::nullopt);
    EXPECT_EQ(ExecutableOverlayOffset(View(QByteArray("MZ"))), std::nullopt);
}

TEST(ExecutableOverlay, ElfImageEndsAfterItsHeaderAndTables)
{
    EXPECT_EQ(ExecutableOverlayOffset(View(ElfStub(true, 64) + "overlay")), 64);
    EXPECT_EQ(ExecutableOverlayOffset(View(ElfStub(false, 52) + "overlay")), 52);
}

} // namespace
