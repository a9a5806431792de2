// The scan of a file read piece by piece: the same movies in the same order
// as the scan of the same bytes in memory, wherever they fall against the
// pieces, and nothing listed from a source that changes while it is read.

#include "discovery/SourceScan.h"
#include "discovery/FileScanBytes.h"
#include "discovery/ImportRoute.h"
#include "discovery/ScanProgress.h"

#include "common/StopRequest.h"
#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace torvane;
using namespace torvane::test;

namespace {

constexpr int64_t kStep = FileScanBytes::kStep;
constexpr int64_t kOverlap = FileScanBytes::kOverlap;

QByteArray PlainMovie(int payload = 0)
{
    SwfWriter movie;
    if (payload > 0)
        movie.tag(kTagDefineShape, QByteArray(payload, '\x5A'));
    return movie.showFrame().end().bytes();
}

QByteArray CompressedMovie(int payload = 0, bool lzma = false)
{
    SwfWriter movie;
    if (lzma)
        movie.lzma();
    else
        movie.compressed();
    if (payload > 0)
        movie.tag(kTagDefineShape, FakeProgramBytes(payload, 7));
    return movie.showFrame().end().bytes();
}

// `size` bytes of program-like filler with `movies` written over it.
QByteArray Source(int64_t size, const QList<QPair<int64_t, QByteArray>> &movies)
{
    QByteArray bytes = FakeProgramBytes(size);
    for (const auto &[at, movie] : movies)
        bytes.replace(at, movie.size(), movie);
    return bytes.left(size);
}

QByteArray LittleEndian32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(v >> (8 * i));
    return b;
}

// Random bytes full of signatures whose headers pass the first rules: a
// version, a length that fits in the source, a frame rectangle. Their tags
// give out at all sorts of places, many of them beyond a piece. With
// `lzma`, a third of the compressed ones are LZMA headers with usable
// properties and a data length that fits in the source.
QByteArray SignatureNoise(int64_t size, bool lzma = false)
{
    std::mt19937 random(13);
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    for (int i = 0; i < 400; ++i) {
        const int64_t at = random() % (size - 32);
        const bool compressed = i % 3 == 0;
        QByteArray header = compressed ? QByteArray("CWS") : QByteArray(i % 2 ? "FWS" : "fws");
        header += char(1 + random() % 20);
        header += LittleEndian32(static_cast<uint32_t>(16 + random() % (size - at)));
        header += compressed ? QByteArray("\x78\x9C") : QByteArray("\x50\x00\x10\x00\x20\x00", 6);
        if (lzma && i % 9 == 0) {
            header = QByteArray("ZWS") + char(1 + random() % 20);
            header += LittleEndian32(static_cast<uint32_t>(16 + random() % (size - at)));
            header += LittleEndian32(static_cast<uint32_t>(random() % (size - at)));
            header += QByteArray("\x5D\x00\x00\x01\x00", 5);
        }
        bytes.replace(at, header.size(), header);
    }
    return bytes;
}

struct Listed {
    int64_t offset;
    QByteArray signature;
    swf_headinf info;
    int64_t extent;
    QList<qsizetype> inside;
    bool operator==(const Listed &o) const
    {
        return offset == o.offset && signature == o.signature && extent == o.extent && inside == o.inside
               && info.version == o.info.version
               && info.file_length == o.info.file_length && info.compression == o.info.compression
               && info.x_max == o.info.x_max && info.y_max == o.info.y_max
               && info.frame_rate == o.info.frame_rate && info.frame_count == o.info.frame_count;
    }
};

void PrintTo(const Listed &l, std::ostream *os)
{
    *os << l.signature.constData() << "@" << l.offset << " length " << l.info.file_length << " extent "
        << l.extent << " inside " << l.inside.size();
}

class RecordingSink : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        listed.append({record.source_offset, record.signature_bytes, record.info, record.extent, record.inside});
        if (onAccept)
            onAccept();
        return true;
    }
    QList<Listed> listed;
    std::function<void()> onAccept;
};

struct SameListCase {
    const char *name;
    std::function<QByteArray()> source;
    int expectedMovies;  // -1: whatever the scan in memory lists
};

class FileScan : public PrivateTempFolder {
protected:
    SourceReport report;
};

class SameListAsInMemory : public FileScan, public testing::WithParamInterface<SameListCase> {};

TEST_P(SameListAsInMemory, MoviesOrderAndFacts)
{
    const QByteArray bytes = GetParam().source();
    RecordingSink inMemory;
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.constData());
    ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), inMemory);
    if (GetParam().expectedMovies >= 0) {
        ASSERT_EQ(inMemory.listed.size(), GetParam().expectedMovies);
    }

    RecordingSink fromFile;
    EXPECT_TRUE(ScanMoviesInFile(writeSource(bytes), fromFile, report));
    EXPECT_EQ(fromFile.listed, inMemory.listed);
    EXPECT_TRUE(report.fileErrorCount() == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SameListAsInMemory, testing::Values(
    SameListCase{"MovieAcrossTheFirstPieceEnd", [] {
        return Source(3 * kStep, {{kStep - 40, PlainMovie()}, {kStep - 2, CompressedMovie()}});
    }, 2},
    SameListCase{"CompressedHeadersAtAPieceEndAndCutByTheSourceEnd", [] {
        return Source(2 * kStep, {{kStep - 1, CompressedMovie()}, {kStep + kOverlap - 3, CompressedMovie(0, true)}})
               + CompressedMovie().left(9);
    }, 2},
    SameListCase{"SignatureSplitAtEachPlace", [] {
        return Source(4 * kStep, {{kStep - 1, PlainMovie()}, {2 * kStep - 2, PlainMovie()},
                                  {3 * kStep - 3, CompressedMovie()}});
    }, 3},
    SameListCase{"MovieEndingPastTheOverlap", [] {
        return Source(2 * kStep + kOverlap, {{kStep - 10, PlainMovie(int(kOverlap))}});
    }, 1},
    SameListCase{"MoviesLargerThanAPiece", [] {
        return Source(6 * kStep, {{kStep / 2, PlainMovie(int(2 * kStep))},
                                  {kStep * 3 + 5, CompressedMovie(int(kStep + 77))}});
    }, 2},
    SameListCase{"HighlyCompressedMovieAtTheEnd", [] {
        const QByteArray last = SwfWriter().compressed().tag(kTagDefineShape, QByteArray(8 << 20, '\0')).end().bytes();
        return Source(2 * kStep, {{2 * kStep - last.size(), last}});
    }, 1},
    SameListCase{"PlainMovieOneByteShortOfTheEnd", [] {
        const QByteArray movie = PlainMovie(int(kStep));
        return Source(2 * kStep, {{2 * kStep - movie.size() + 1, movie}});
    }, 0},
    SameListCase{"SignatureNoiseWithMoviesAmongIt", [] {
        QByteArray bytes = SignatureNoise(5 * kStep);
        bytes.replace(kStep + 3, PlainMovie(300000).size(), PlainMovie(300000));
        bytes.replace(4 * kStep, CompressedMovie(200000).size(), CompressedMovie(200000));
        return bytes;
    }, -1},
    SameListCase{"LzmaMoviesAcrossAndLargerThanAPiece", [] {
        return Source(6 * kStep, {{kStep - 20, CompressedMovie(0, true)},
                                  {2 * kStep + 5, CompressedMovie(int(kStep + 77), true)},
                                  {4 * kStep, PlainMovie()}});
    }, 3},
    SameListCase{"MoviesNestedInCompressedOnesAcrossAPiece", [] {
        const QByteArray inner = PlainMovie(100);
        const QByteArray zlib = SwfWriter().compressed().tag(87, inner).tag(87, inner).showFrame().end().bytes();
        const QByteArray lzma = SwfWriter().lzma().tag(87, zlib).showFrame().end().bytes();
        return Source(3 * kStep, {{kStep - 30, zlib}, {2 * kStep - 10, lzma}});
    }, 7},
    SameListCase{"LzmaSignatureNoiseWithMoviesAmongIt", [] {
        QByteArray bytes = SignatureNoise(5 * kStep, true);
        bytes.replace(kStep + 3, CompressedMovie(300000, true).size(), CompressedMovie(300000, true));
        bytes.replace(4 * kStep, CompressedMovie(200000).size(), CompressedMovie(200000));
        return bytes;
    }, -1}),
    CaseName());

// Ranges passed over (searched already, as an image's stored files): a
// movie that begins in one is not listed, one that begins outside is, even
// when it runs on into a range or a range follows within a few bytes.
struct PassOverCase {
    const char *name;
    QList<ByteRange> ranges;
    QList<int64_t> movieOffsets;
    QList<int64_t> listedOffsets;
};

void PrintTo(const PassOverCase &row, std::ostream *os)
{
    *os << row.name;
}

class PassedOver : public FileScan, public testing::WithParamInterface<PassOverCase> {};

TEST_P(PassedOver, OnlyMoviesBeginningOutsideTheRangesAreListed)
{
    const PassOverCase &row = GetParam();
    QList<QPair<int64_t, QByteArray>> movies;
    for (const int64_t at : row.movieOffsets)
        movies.push_back({at, PlainMovie(5000)});
    const QString path = writeSource(Source(6 * kStep, movies));
    FileScanBytes source;
    ASSERT_EQ(source.open(path), FileScanBytes::Opened::Yes);
    source.passOver(row.ranges);
    RecordingSink sink;
    EXPECT_TRUE(ScanOpenedFile(path, source, sink, nullptr, report));
    QList<int64_t> listed;
    for (const Listed &movie : sink.listed)
        listed.push_back(movie.offset);
    EXPECT_EQ(listed, row.listedOffsets);
    EXPECT_TRUE(report.fileErrorCount() == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassedOver, testing::Values(
    PassOverCase{"NoRanges", {}, {100, 3 * kStep}, {100, 3 * kStep}},
    PassOverCase{"MovieInsideARange", {{kStep, kStep}}, {100, kStep + 10, 3 * kStep}, {100, 3 * kStep}},
    PassOverCase{"MovieRunningIntoARange", {{kStep, kStep}}, {kStep - 2000, 3 * kStep}, {kStep - 2000, 3 * kStep}},
    PassOverCase{"MovieRightAfterARange", {{kStep, 8000}}, {kStep + 10, kStep + 8000}, {kStep + 8000}},
    PassOverCase{"SignatureStraddlingARangeStart", {{kStep + 1, 10000}}, {kStep - 1}, {kStep - 1}},
    PassOverCase{"SmallGapsBetweenRanges",
                 {{0, kStep}, {kStep + 2048, kStep}, {2 * kStep + 4096, 3 * kStep}},
                 {10, kStep + 100, kStep + 2048 + 7000, 2 * kStep + 2048 + 10, 3 * kStep, 5 * kStep + 4096 + 10},
                 {kStep + 100, 2 * kStep + 2048 + 10, 5 * kStep + 4096 + 10}},
    PassOverCase{"OverlappingAndUnsortedRanges", {{3 * kStep, kStep}, {kStep, kStep}, {kStep + 100, 2 * kStep}},
                 {50, kStep + 50, 2 * kStep + 200, 4 * kStep + 1}, {50, 4 * kStep + 1}},
    PassOverCase{"RangeToTheEnd", {{2 * kStep, 100 * kStep}}, {kStep, 2 * kStep + 5}, {kStep}},
    PassOverCase{"EverythingPassedOver", {{0, 6 * kStep}}, {0, kStep, 5 * kStep}, {}}),
    CaseName());

// A sparse source past 4 GiB: movies on both sides of the 32-bit line are
// listed at their true offsets.
TEST_F(FileScan, SourcePastFourGiBListsMoviesAtTheirTrueOffsets)
{
    const QByteArray first = PlainMovie();
    const QByteArray late = PlainMovie(1000);
    const QByteArray last = CompressedMovie(1000);
    const int64_t lateAt = (int64_t{1} << 32) + 12345;
    const int64_t size = (int64_t{1} << 32) + (int64_t{8} << 20);
    const int64_t lastAt = size - last.size();
    const QString path = sourcePath("Disk.img");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (!f.resize(size))  // sparse: costs no disk
            GTEST_SKIP() << "the file system does not take a file past 4 GiB";
        ASSERT_EQ(f.write(first), first.size());
        ASSERT_TRUE(f.seek(lateAt));
        ASSERT_EQ(f.write(late), late.size());
        ASSERT_TRUE(f.seek(lastAt));
        ASSERT_EQ(f.write(last), last.size());
    }
    MovieList list;
    report = FindMoviesInExe(path, &list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].source_offset, 0);
    EXPECT_EQ(list[1].source_offset, lateAt);
    EXPECT_EQ(list[2].source_offset, lastAt);
    EXPECT_EQ(ReadAll(list[1].temp_path), late);
    EXPECT_TRUE(list[2].info.compressed());
    EXPECT_TRUE(report.fileErrorCount() == 0);
    ClearMovieList(&list);
}

struct ChangeCase {
    const char *name;
    std::function<void(const QString &path)> change;
};

class ChangedWhileRead : public FileScan, public testing::WithParamInterface<ChangeCase> {};

// The change comes when the first movie was taken, before the scan reaches
// the rest of the source.
TEST_P(ChangedWhileRead, IsReportedAndDoesNotFinish)
{
    const QString path = writeSource(Source(8 * kStep, {{100, PlainMovie()}, {6 * kStep, PlainMovie()}}));
    RecordingSink sink;
    sink.onAccept = [&] {
        if (sink.listed.size() == 1)
            GetParam().change(path);
    };
    EXPECT_FALSE(ScanMoviesInFile(path, sink, report));
    ASSERT_EQ(report.problems().size(), 1);
    EXPECT_EQ(report.problems()[0].path, path);
    EXPECT_EQ(report.problems()[0].cause, SourceChangedText());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedWhileRead, testing::Values(
    ChangeCase{"ShrinksBeforeTheLaterMovie", [](const QString &path) {
        ASSERT_TRUE(QFile::resize(path, 3 * kStep));
    }},
    ChangeCase{"ShrinksInTheLastPiece", [](const QString &path) {
        ASSERT_TRUE(QFile::resize(path, 8 * kStep - 10));
    }},
    ChangeCase{"GrowsMeanwhile", [](const QString &path) {
        ASSERT_TRUE(QFile::resize(path, 9 * kStep));
    }},
    ChangeCase{"IsRewrittenInPlace", [](const QString &path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat before {};
        ASSERT_EQ(::fstat(fd, &before), 0);
        EXPECT_EQ(::pwrite(fd, "x", 1, 7 * kStep), 1);
        // Within the file system's time stamp granularity the write alone
        // may leave the time as it was: move it on by a whole second.
        const struct timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
        EXPECT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }}),
    CaseName());

// What the window and the CLI see: the list unchanged and no temporary file
// left, whether the source shrank or a stop was asked for midway.
class StoppedMidway : public FileScan {
protected:
    // Scans a source with a movie at each end and runs `midway` once the
    // scan has passed half of it, the first movie's temporary file written.
    MovieList scanAndMeanwhile(const std::function<void(const QString &)> &midway, bool throughImportRoute = false)
    {
        const int64_t size = 8 * kStep;
        const QString path = writeSource(Source(size, {{0, PlainMovie()}, {size - PlainMovie().size(), PlainMovie()}}));
        class Halfway final : public ScanProgress {
        public:
            Halfway(std::function<void()> action) : m_action(std::move(action)) {}
            void advanced(int64_t done, int64_t total) override
            {
                if (done >= total / 2 && m_action)
                    std::exchange(m_action, nullptr)();
            }

        private:
            std::function<void()> m_action;
        } halfway([&] {
            EXPECT_TRUE(QFile::exists(tempPath(QStringLiteral("~tmp0.swf"))));
            midway(path);
        });
        ScanProgress *previous = SetThreadScanProgress(&halfway);
        MovieList list;
        if (throughImportRoute)
            DiscoverMoviesForImport(path, list, report);
        else
            report = FindMoviesInExe(path, &list);
        SetThreadScanProgress(previous);
        return list;
    }
};

TEST_F(StoppedMidway, ShrunkSourceListsNothingAndLeavesNoTemporaryFile)
{
    MovieList list = scanAndMeanwhile([](const QString &path) { QFile::resize(path, 6 * kStep); });
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(tempEntries().isEmpty());
    ASSERT_EQ(report.problems().size(), 1);
    EXPECT_EQ(report.problems()[0].cause, SourceChangedText());
}

// The route hands the scan sinks that pass movies on (counting them,
// marking where they lie); taking back what was handed over must reach
// through them to the list.
TEST_F(StoppedMidway, ShrunkSourceThroughTheImportRouteListsNothingAndLeavesNoTemporaryFile)
{
    MovieList list = scanAndMeanwhile([](const QString &path) { QFile::resize(path, 6 * kStep); }, true);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(tempEntries().isEmpty());
    ASSERT_EQ(report.problems().size(), 1);
    EXPECT_EQ(report.problems()[0].cause, SourceChangedText());
}

TEST_F(StoppedMidway, StopRequestListsNothingAndLeavesNoTemporaryFile)
{
    ClearStopRequest();
    MovieList list = scanAndMeanwhile([](const QString &) { RequestStop(); });
    ClearStopRequest();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(tempEntries().isEmpty());
    EXPECT_TRUE(report.fileErrorCount() == 0);
    EXPECT_TRUE(report.ok());
}

} // namespace
