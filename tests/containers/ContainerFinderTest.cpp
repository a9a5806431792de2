// Where containers sit in a source's bytes: signatures checked against the
// fields behind them, executable overlays, and bytes that only look like a
// container.

#include "containers/ContainerFinder.h"
#include "containers/ExecutableOverlay.h"

#include "DebianTools.h"
#include "support/CaseName.h"
#include "support/ContainerHeaders.h"
#include "support/LinuxProjectorWriter.h"
#include "support/PeWriter.h"
#include "support/ProjectorWriter.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"
#include "support/ZipWriter.h"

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

class FindContainersTable : public ::testing::TestWithParam<FinderCase> {};

TEST_P(FindContainersTable, FindsWhatTheBytesHoldAndNothingElse)
{
    const FinderCase &row = GetParam();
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
                   .bytes = [] { return FakeProgramBytes(100) + QByteArray("7z\xBC\xAF\x27", 5); }, .expected = {}}),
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
