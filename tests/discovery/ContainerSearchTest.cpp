// The container search made on the stretches the movie scan reads: the
// same spots in the same order as the search over the same bytes in memory,
// wherever they fall against the stretches; a container that takes the
// whole source ends the search; and a source that changes while its
// containers are opened lists nothing.

#include "containers/ContainerFinder.h"
#include "discovery/SourcePipeline.h"
#include "discovery/ContainerSearchFeed.h"
#include "discovery/SourceScan.h"
#include "discovery/FileScanBytes.h"

#include "containers/ContainerSources.h"
#include "support/ByteWriting.h"
#include "support/CaseName.h"
#include "support/ContainerHeaders.h"
#include "support/LinuxProjectorWriter.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace torvane;
using namespace torvane::test;

namespace {

constexpr int64_t kStep = FileScanBytes::kStep;
constexpr int64_t kOverlap = FileScanBytes::kOverlap;

// Keeps what it is given, and gives it back when asked to.
class KeepingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        kept.push_back({record.members, record.source_offset});
        if (onAccept)
            onAccept(record);
        return true;
    }
    qsizetype held() const override { return kept.size(); }
    void withdrawTo(qsizetype count) override { kept.resize(std::min(count, kept.size())); }

    QList<QPair<QStringList, int64_t>> kept;
    std::function<void(const embed_headinf &)> onAccept;
};

// "CD001" of a primary volume descriptor, with the volume's size, where an
// image starting at `start` has it.
QByteArray IsoDescriptor()
{
    QByteArray descriptor = QByteArray("\x01" "CD001\x01", 7) + QByteArray(2041, '\0');
    descriptor.replace(80, 4, Le32(64));
    descriptor.replace(128, 2, QByteArray("\x00\x08", 2));
    return descriptor;
}

// `size` bytes of program-like filler with `parts` written over it.
QByteArray Source(int64_t size, const QList<QPair<int64_t, QByteArray>> &parts)
{
    QByteArray bytes = FakeProgramBytes(size);
    for (const auto &[at, part] : parts)
        bytes.replace(at, part.size(), part);
    return bytes.left(size);
}

const QByteArray kBigRar = WriteStoredRar({StoredRarMember("big.bin", FakeProgramBytes(3 * kOverlap, 5))});

class ContainerSearchFile : public PrivateTempFolder {
protected:
    // The spots the scan's own sweep finds in the file at `path`.
    QList<ContainerSpot> sweptByTheScan(const QString &path, std::optional<ContainerSpot> *covering = nullptr)
    {
        FileScanBytes source;
        bool nothing = false;
        EXPECT_TRUE(OpenSourceForScan(path, source, &nothing, report));
        ContainerSearch containers(source);
        KeepingSink sink;
        ContainerSearchFeed feed(containers);
        EXPECT_TRUE(ScanOpenedFile(path, source, sink, &feed, report));
        if (covering)
            *covering = containers.coveringWholeSource();
        return containers.take();
    }
    // The spots the search finds reading the file stretch by stretch alone.
    QList<ContainerSpot> searchedAlone(const QString &path)
    {
        FileScanBytes source;
        bool nothing = false;
        EXPECT_TRUE(OpenSourceForScan(path, source, &nothing, report));
        return FindContainers(source);
    }

    SourceReport report;
};

struct AgreeCase {
    const char *name;
    std::function<QByteArray()> bytes;
    int spots;   // how many the search in memory finds: the case is not empty
};

class SweepAgrees : public ContainerSearchFile, public testing::WithParamInterface<AgreeCase> {};

TEST_P(SweepAgrees, WithTheSearchInMemory)
{
    const QByteArray bytes = GetParam().bytes();
    const QList<ContainerSpot> inMemory = FindContainers(ByteView(QByteArrayView(bytes)));
    ASSERT_EQ(inMemory.size(), GetParam().spots);
    const QString path = writeSource(bytes);
    EXPECT_EQ(sweptByTheScan(path), inMemory);
    EXPECT_EQ(searchedAlone(path), inMemory);
    EXPECT_EQ(report.fileErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, SweepAgrees, testing::Values(
    AgreeCase{"ZipAfterAProgramWithinOneStretch", [] {
        return Stub(5000) + WriteStoredZip({{"intro.swf", Movie()}});
    }, 1},
    AgreeCase{"GzipInTheOverlayOfAProgramOverTheBufferSize", [] {
        return ElfStub(true, 64) + QByteArray("\x1F\x8B\x08\x00", 4) + FakeProgramBytes(3 * kStep, 3);
    }, 1},
    AgreeCase{"RarSignatureAcrossTheStepLineItsBlocksPastTheStretch", [] {
        return Source(3 * kStep, {{kStep - 3, kBigRar}});
    }, 1},
    AgreeCase{"SevenZipSignatureSplitByTheStepLine", [] {
        return Source(2 * kStep, {{kStep - 1, SevenZipStartHeader(1000, 10)}});
    }, 1},
    AgreeCase{"CabinetsOnBothSidesOfTheOverlapsEnd", [] {
        return Source(3 * kStep, {{kStep - 2, CabHeader()}, {kStep + kOverlap - 2, CabHeader()},
                                  {2 * kStep + kOverlap, CabHeader()}});
    }, 3},
    AgreeCase{"IsoDescriptorJustPastTheStepLine", [] {
        return Source(2 * kStep, {{kStep + 3, IsoDescriptor()}});
    }, 1},
    AgreeCase{"InnoLoaderTableSplitByTheStepLineNamesTheProgram", [] {
        QByteArray table = QByteArray("rDlPtS02") + QByteArray("\x87\x65\x56\x78", 4);
        return Stub(4096) + Source(2 * kStep, {{kStep - 4096 - 6, table}});
    }, 1},
    AgreeCase{"ZipWhoseEndRecordIsTwoStretchesAfterItsStart", [] {
        return Source(4 * kStep, {{kStep / 2, WriteStoredZip({{"big.bin", FakeProgramBytes(2 * kStep, 9)}})}});
    }, 1},
    AgreeCase{"MoreSignaturesThanTheSpotLimitAcrossStretches", [] {
        QList<QPair<int64_t, QByteArray>> cabs;
        for (int i = 0; i < kMaxContainerSpots + 40; ++i)
            cabs.push_back({int64_t{i} * 12000 + 7, CabHeader()});
        return Source(4 * kStep, cabs);
    }, kMaxContainerSpots}),
    CaseName());

// The signature search takes many positions at a time: a container is
// found wherever its signature falls in such a block, and after filler
// that holds the bytes of other signatures' starts.
TEST(ContainerSearchBlocks, EverySignatureIsFoundAtEveryPlaceInABlock)
{
    const QList<QPair<ContainerFormat, QByteArray>> containers{
        {ContainerFormat::Cab, CabHeader()},
        {ContainerFormat::SevenZip, SevenZipStartHeader(10, 10) + QByteArray(20, '\0')},
        {ContainerFormat::Rar4, WriteStoredRar({StoredRarMember("intro.swf", Movie())})},
        {ContainerFormat::Zip, WriteStoredZip({{"intro.swf", Movie()}})}};
    // The first bytes of the containers' starts, a few forming a start that
    // no signature follows.
    const QByteArray nearMisses("PaRKMnIDrSCZ7Bzus\xEF\xD0\xFD\xBExa\xCF" "7PK\x04" "RaBZ" "CD1" "ustr" "Ino" "7z\xBD");
    for (const auto &[format, container] : containers) {
        for (int at = 64; at < 64 + 66; ++at) {
            QByteArray bytes = nearMisses.repeated(8).left(at) + container + nearMisses;
            const QList<ContainerSpot> spots = FindContainers(ByteView(QByteArrayView(bytes)));
            ASSERT_EQ(spots.size(), 1) << ContainerFormatName(format).toStdString() << " at " << at;
            EXPECT_EQ(spots[0].format, format);
            EXPECT_EQ(spots[0].offset, at);
        }
    }
}

// The scan finds its movies in the sweep that searches for the containers:
// the same movies in the same order as the scan alone, and the same spots
// as the search in memory, wherever movie and container signatures meet:
// side by side, across the step line, in the overlap past it, and where a
// movie signature begins as a container's start goes on ("B" + "ZWS"
// against bzip2's "BZh").
TEST_F(ContainerSearchFile, MoviesSweptAlongTheContainersAreTheScanAlonesOwn)
{
    const QByteArray movie = Movie();
    auto packed = [](bool lzma) {
        SwfWriter writer;
        if (lzma)
            writer.lzma();
        else
            writer.compressed();
        return writer.defineFilledRectangle(1, {0, 100, 0, 100}, {1, 2, 3}).showFrame().end().bytes();
    };
    const QByteArray cab = CabHeader();
    const QByteArray bytes = Source(3 * kStep, {
        {100, cab + movie},
        {9000, packed(false) + cab},
        {kStep - 1, movie},
        {kStep + 4096, packed(true)},
        {kStep + kOverlap - 2, cab + packed(false)},
        {2 * kStep - cab.size(), cab + packed(true)},
        {2 * kStep + 777, "B" + packed(true)},
    });
    const QString path = writeSource(bytes);
    KeepingSink alone;
    ASSERT_TRUE(ScanSourceFile(path, alone, report));
    ASSERT_EQ(alone.kept.size(), 7);
    FileScanBytes source;
    bool nothing = false;
    ASSERT_TRUE(OpenSourceForScan(path, source, &nothing, report));
    ContainerSearch containers(source);
    ContainerSearchFeed feed(containers);
    KeepingSink along;
    ASSERT_TRUE(ScanOpenedFile(path, source, along, &feed, report));
    EXPECT_EQ(along.kept, alone.kept);
    const QList<ContainerSpot> inMemory = FindContainers(ByteView(QByteArrayView(bytes)));
    EXPECT_EQ(inMemory.size(), 4);
    EXPECT_EQ(containers.take(), inMemory);
}

// Holes are skipped by the scan's reads; the signatures after them are not.
TEST_F(ContainerSearchFile, SparseSourceAgreesWithTheSearchInMemory)
{
    const QByteArray rar = WriteStoredRar({StoredRarMember("intro.swf", Movie())});
    const int64_t rarAt = 5 * kStep + 17;
    QByteArray bytes(6 * kStep, '\0');
    bytes.replace(0, 4096, FakeProgramBytes(4096));
    bytes.replace(rarAt, rar.size(), rar);
    const QString path = sourcePath("Disk.img");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(bytes.size()));
        ASSERT_EQ(f.write(bytes.left(4096)), 4096);
        ASSERT_TRUE(f.seek(rarAt));
        ASSERT_EQ(f.write(rar), rar.size());
    }
    const QList<ContainerSpot> inMemory = FindContainers(ByteView(QByteArrayView(bytes)));
    ASSERT_EQ(inMemory.size(), 1);
    ASSERT_EQ(inMemory[0].offset, rarAt);
    EXPECT_EQ(sweptByTheScan(path), inMemory);
}

// An archive at offset 0 says it takes the whole source: the containers
// inside it are read by its back end, so the search ends at the archive.
TEST_F(ContainerSearchFile, SevenZipTakingTheWholeSourceEndsTheSearch)
{
    const int64_t size = 3 * kStep;
    const QByteArray bytes = Source(size, {{0, SevenZipStartHeader(size - 32 - 100, 100)}, {2 * kStep, CabHeader()}});
    const ContainerSpot archive{ContainerFormat::SevenZip, 0, size};
    ASSERT_EQ(FindContainers(ByteView(QByteArrayView(bytes))),
              (QList<ContainerSpot>{archive, {ContainerFormat::Cab, 2 * kStep, 200}}));
    std::optional<ContainerSpot> covering;
    EXPECT_EQ(sweptByTheScan(writeSource(bytes), &covering), QList<ContainerSpot>{archive});
    EXPECT_EQ(covering, archive);
}

TEST_F(ContainerSearchFile, IsoImageEndsTheSearchAtItsDescriptor)
{
    if (!HaveTool("xorriso") || !HaveTool("zip"))
        GTEST_SKIP() << "xorriso or zip is not installed (scripts/install-deps)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath("disc"));
    ASSERT_TRUE(WriteFile(folder.filePath("intro.swf"), Movie()));
    ASSERT_TRUE(RunTool(folder.path(), "zip", {"-q", "-0", "disc/stored.zip", "intro.swf"}));
    ASSERT_TRUE(WriteFile(folder.filePath("disc/filler.bin"), FakeProgramBytes(2 * kStep, 11)));
    ASSERT_TRUE(RunTool(folder.path(), "xorriso", {"-as", "mkisofs", "-quiet", "-o", "disc.iso", "disc"}));
    const QByteArray bytes = ReadFile(folder.filePath("disc.iso"));
    const ContainerSpot image{ContainerFormat::Iso9660, 0, bytes.size()};
    const QList<ContainerSpot> inMemory = FindContainers(ByteView(QByteArrayView(bytes)));
    ASSERT_EQ(inMemory.size(), 2);   // the image, and the stored ZIP in it
    ASSERT_EQ(inMemory[0], image);
    std::optional<ContainerSpot> covering;
    EXPECT_EQ(sweptByTheScan(writeSource(bytes, QStringLiteral("disc.iso")), &covering), QList<ContainerSpot>{image});
    EXPECT_EQ(covering, image);
}

class SourceWalk : public ContainerSearchFile {
protected:
    void SetUp() override
    {
        ContainerSearchFile::SetUp();
        if (!HaveTool("zip"))
            GTEST_SKIP() << "zip is not installed (scripts/install-deps)";
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(WriteFile(m_folder.filePath("intro.swf"), Movie()));
        const QString zip = ZipOfMovie(m_folder.path());
        ASSERT_FALSE(zip.isEmpty());
        m_zip = ReadFile(zip);
    }
    // A ZIP made by zip: its movie is packed, so only the walk finds it.
    const QByteArray &packedZip() const { return m_zip; }

private:
    QTemporaryDir m_folder;
    QByteArray m_zip;
};

// When the archive that was to read all of the source does not open, what
// lies inside it is searched for and opened after all.
TEST_F(SourceWalk, ContainersInsideAnArchiveThatDoesNotOpenAreStillOpened)
{
    const int64_t size = 2 * kStep;
    const QString path =
        writeSource(Source(size, {{0, SevenZipStartHeader(size - 32 - 100, 100)}, {kStep, packedZip()}}));
    KeepingSink sink;
    RunSourcePipeline(path, sink, report);
    ASSERT_EQ(sink.kept.size(), 1);
    EXPECT_EQ(sink.kept[0].first, QStringList{"intro.swf"});
    EXPECT_EQ(sink.kept[0].second, 0);
    EXPECT_EQ(report.fileErrorCount(), 0);
}

// The source shrinks while the movie of its first ZIP is being taken: the
// walk ends with the scan's error and nothing of the source stays listed,
// the movie in its own bytes neither.
TEST_F(SourceWalk, SourceChangedWhileItsContainersAreOpenedListsNothing)
{
    const QByteArray movie = Movie();
    const QString path = writeSource(Source(3 * kStep, {{100, movie}, {kStep, packedZip()}, {2 * kStep, packedZip()}}));
    KeepingSink sink;
    sink.onAccept = [&](const embed_headinf &record) {
        if (!record.members.isEmpty())
            QFile::resize(path, kStep + 10);
    };
    RunSourcePipeline(path, sink, report);
    EXPECT_TRUE(sink.kept.isEmpty());
    ASSERT_EQ(report.problems().size(), 1);
    EXPECT_EQ(report.problems()[0].kind, SourceProblem::Kind::SourceChanged);
    EXPECT_EQ(report.problems()[0].path, path);
    EXPECT_EQ(report.problems()[0].cause, SourceChangedText());
}

} // namespace
