// Scanning a source: which movies are listed, in which order, and what
// their temporary files hold.

#include "discovery/SourceScan.h"

#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/CountingSink.h"
#include "support/DemoProjector.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace torvane;
using namespace torvane::test;

namespace {

QByteArray PlainMovie(uint8_t rate = 24)
{
    return ColouredRectangleMovie({0, 11000, 0, 8000, -1}, {255, 255, 255}, {200, 0, 0}, rate, false);
}

QByteArray CompressedMovie(uint8_t rate = 30)
{
    return ColouredRectangleMovie({0, 6400, 0, 4800, -1}, {0, 0, 0}, {0, 200, 0}, rate, true);
}

class ScanExe : public PrivateTempFolder {
protected:
    MovieList scan(const QByteArray &source)
    {
        MovieList list;
        report = FindMoviesInExe(writeSource(source), &list);
        return list;
    }
    SourceReport report;
};

TEST_F(ScanExe, ProjectorEndingWithAPlainMovieGivesItsExactBytes)
{
    const QByteArray movie = PlainMovie();
    const ProjectorWriter projector = ProjectorWriter().prefix(FakeProgramBytes(20000)).movie(movie);
    MovieList list = scan(projector.bytes());
    ASSERT_EQ(list.size(), 1);
    const embed_headinf &r = list[0];
    EXPECT_EQ(r.info.version, 10);
    EXPECT_EQ(r.info.file_length, movie.size());
    EXPECT_FALSE(r.info.compressed());
    EXPECT_EQ(r.info.x_max, 11000);
    EXPECT_EQ(r.info.y_max, 8000);
    EXPECT_EQ(r.info.frame_rate, 24);
    EXPECT_EQ(r.info.frame_count, 1);
    EXPECT_EQ(r.body, nullptr);
    EXPECT_EQ(r.source_offset, projector.movieOffset(0));
    EXPECT_EQ(r.signature_bytes, QByteArray("FWS"));
    EXPECT_EQ(r.temp_path, tempPath("~tmp0.swf"));
    EXPECT_EQ(ReadAll(r.temp_path), movie);
    EXPECT_EQ(report.fileErrorCount(), 0);
    ClearMovieList(&list);
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(ScanExe, CompressedMovieIsCopiedAsItLies)
{
    const QByteArray movie = CompressedMovie();
    MovieList list = scan(ProjectorWriter().prefix(FakeProgramBytes(5000)).movie(movie).bytes());
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].info.compressed());
    EXPECT_EQ(list[0].info.compression, MovieCompression::Zlib);
    EXPECT_EQ(list[0].info.frame_rate, 30);
    EXPECT_EQ(list[0].extent, movie.size());
    EXPECT_EQ(ReadAll(list[0].temp_path), movie);
    ClearMovieList(&list);
}

TEST_F(ScanExe, PlainMoviesAreListedBeforeCompressedOnesWhateverTheirPlace)
{
    const QByteArray compressed = CompressedMovie();
    const QByteArray plain = PlainMovie();
    MovieList list = scan(ProjectorWriter().prefix(FakeProgramBytes(3000)).movie(compressed)
                              .filler(FakeProgramBytes(500, 3)).movie(plain).bytes());
    ASSERT_EQ(list.size(), 2);
    EXPECT_FALSE(list[0].info.compressed());
    EXPECT_TRUE(list[1].info.compressed());
    EXPECT_EQ(list[0].temp_path, tempPath("~tmp0.swf"));
    EXPECT_EQ(list[1].temp_path, tempPath("~tmp1.swf"));
    ClearMovieList(&list);
}

TEST_F(ScanExe, MovieInsideAnotherMovieIsListedAfterItsHost)
{
    const QByteArray inner = PlainMovie(12);
    const QByteArray outer = SwfWriter().frameRate(0, 25).tag(777, inner).showFrame().end().bytes();
    MovieList list = scan(ProjectorWriter().prefix(FakeProgramBytes(1000)).movie(outer).bytes());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].info.frame_rate, 25);
    EXPECT_EQ(list[1].info.frame_rate, 12);
    EXPECT_EQ(ReadAll(list[0].temp_path), outer);
    EXPECT_EQ(ReadAll(list[1].temp_path), inner);
    ClearMovieList(&list);
}

TEST_F(ScanExe, LowerCaseSignatureIsKeptInTheTemporaryFile)
{
    const QByteArray movie = SwfWriter().signature("fws").end().bytes();
    MovieList list = scan(FakeProgramBytes(100) + movie);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].signature_bytes, QByteArray("fws"));
    EXPECT_TRUE(ReadAll(list[0].temp_path).startsWith("fws"));
    ClearMovieList(&list);
}

TEST_F(ScanExe, ThreeMoviesGetTemporaryFilesZeroOneAndTwo)
{
    MovieList list = scan(ProjectorWriter().prefix(FakeProgramBytes(2000)).movie(PlainMovie(1))
                              .movie(PlainMovie(2)).movie(CompressedMovie(3)).bytes());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(tempEntries(), (QStringList{"~tmp0.swf", "~tmp1.swf", "~tmp2.swf"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].info.frame_rate, i + 1);
        EXPECT_EQ(list[i].temp_path, tempPath(QStringLiteral("~tmp%1.swf").arg(i)));
    }
    ClearMovieList(&list);
}

TEST_F(ScanExe, NumberingStartsAgainAfterTheListIsCleared)
{
    MovieList list = scan(PlainMovie(1) + PlainMovie(2));
    ASSERT_EQ(list.size(), 2);
    ClearMovieList(&list);
    FindMoviesInExe(writeSource(PlainMovie(3), "Other.exe"), &list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(tempEntries(), QStringList{"~tmp0.swf"});
    ClearMovieList(&list);
}

TEST_F(ScanExe, CompressedMovieShrinkingMoreThanFiveTimesAtTheEndIsFound)
{
    const QByteArray movie =
        SwfWriter().compressed().tag(kTagDefineShape, QByteArray(200000, '\0')).showFrame().end().bytes();
    // The header declares the plain length: more than five times the stored bytes.
    ASSERT_GT(qFromLittleEndian<quint32>(movie.constData() + 4), quint32(movie.size() * 5));
    MovieList list = scan(ProjectorWriter().prefix(FakeProgramBytes(60000)).movie(movie).bytes());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].info.file_length, 8 + 13 + 6 + 200000 + 2 + 2);
    ClearMovieList(&list);
}

struct RejectCase {
    const char *name;
    QByteArray source;
};

class ScanRejects : public ScanExe, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(ScanRejects, ListsNothingAndWritesNothing)
{
    MovieList list = scan(GetParam().source);
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(tempEntries().isEmpty());
    EXPECT_EQ(report.fileErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ScanRejects,
    ::testing::Values(
        RejectCase{.name = "EmptyFile", .source = QByteArray()},
        RejectCase{.name = "NoSignatureAnywhere", .source = FakeProgramBytes(50000)},
        RejectCase{.name = "SignatureTwiceInARowWithoutAHeader", .source = FakeProgramBytes(100) + "FWSFWS" + QByteArray(40, '\xEE')},
        RejectCase{.name = "SignatureCutOffByTheEnd", .source = FakeProgramBytes(100) + "FW"},
        RejectCase{.name = "PlainMovieRunningPastTheEndOfTheFile", .source = FakeProgramBytes(100) + PlainMovie().chopped(10)},
        RejectCase{.name = "CompressedMovieWithADamagedStream", .source = FakeProgramBytes(100) + CompressedMovie().left(30) + QByteArray(40, '\x55')},
        RejectCase{.name = "LzmaSignatureBeforePlainBytes", .source = FakeProgramBytes(100) + QByteArray("ZWS\x0D", 4) + SwfWriter().end().bytes().mid(4)}),
    CaseName());

TEST_F(ScanExe, DemoProjectorHoldsTwoPlainMoviesAndOneCompressed)
{
    MovieList list = scan(DemoProjector());
    ASSERT_EQ(list.size(), 3);
    EXPECT_FALSE(list[0].info.compressed());
    EXPECT_FALSE(list[1].info.compressed());
    EXPECT_TRUE(list[2].info.compressed());
    EXPECT_EQ(list[0].info.x_max / 20, 550);
    EXPECT_EQ(list[1].info.x_max / 20, 320);
    EXPECT_EQ(list[2].info.x_max / 20, 800);
    ClearMovieList(&list);
}

TEST_F(ScanExe, NamedPipeIsNoSourceAndDoesNotHang)
{
    const QString fifo = sourcePath("pipe.exe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    MovieList list;
    report = FindMoviesInExe(fifo, &list);
    EXPECT_EQ(list.size(), 0);
    ASSERT_EQ(report.problems().size(), 1);
    EXPECT_EQ(report.problems()[0].path, fifo);
    EXPECT_EQ(report.problems()[0].cause, QStringLiteral("not a regular file"));
}

TEST(ScanBytes, CompressedMoviesBeyondAMillionFalseHitsKeepTheirOrder)
{
    // More compressed signatures than the scan keeps aside while it handles
    // the plain ones: the rest are searched for again, in the same order.
    const QByteArray early = CompressedMovie(1);
    const QByteArray plain = PlainMovie();
    const QByteArray late = CompressedMovie(2);
    const QByteArray last = CompressedMovie(3);
    QByteArray bytes = early + plain;
    bytes += QByteArray("CWS").repeated((1 << 20) + 100);
    const int64_t lateAt = bytes.size();
    bytes += late + QByteArray("cws").repeated(10);
    const int64_t lastAt = bytes.size();
    bytes += last;
    CountingSink sink;
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.constData());
    ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), sink);
    EXPECT_EQ(sink.offsets, (QList<int64_t>{early.size(), 0, lateAt, lastAt}));
}

TEST_F(ScanExe, MissingFileLeavesTheListAsItWasWithoutAMessage)
{
    MovieList list;
    embed_headinf earlier;
    AppendMovie(list, earlier);
    report = FindMoviesInExe(sourcePath("does not exist.exe"), &list);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(report.fileErrorCount(), 0);
    FindMoviesInExe(writeSource(PlainMovie()), nullptr);
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(ScanExe, FolderGivenAsSourceListsNothing)
{
    MovieList list;
    FindMoviesInExe(tempFolder(), &list);
    EXPECT_EQ(list.size(), 0);
}

} // namespace
