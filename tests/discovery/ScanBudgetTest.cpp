// The work one source may cost grows with its size: overlapping and nested
// movies that would multiply what the scan decodes, walks and copies stop
// it at a bound, which is reported once; sound sources never meet one.

#include "discovery/SourceScan.h"

#include "common/StopRequest.h"
#include "support/CaseName.h"
#include "support/HostileMovies.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

using namespace torvane;
using namespace torvane::test;

namespace {

class CountingSink final : public MovieSink {
public:
    bool accept(embed_headinf &record) override
    {
        ++accepted;
        kept += record.extent;
        return true;
    }
    int accepted = 0;
    int64_t kept = 0;
};

struct BudgetCase {
    const char *name;
    QByteArray (*source)();
    ScanLimit limit;
};
void PrintTo(const BudgetCase &c, std::ostream *os) { *os << c.name; }

QByteArray Overlapping() { return OverlappingZlibHeaders(4300, 1 << 20); }
QByteArray Nested() { return NestedPlainMovies(20000); }
QByteArray Sound()
{
    ProjectorWriter projector;
    projector.prefix(FakeProgramBytes(200000));
    for (int i = 0; i < 20; ++i) {
        projector.movie(SwfWriter().compressed().tag(kTagDefineShape, QByteArray(400000, char(i))).end().bytes());
        projector.movie(SwfWriter().lzma().tag(kTagDefineShape, QByteArray(400000, char(i))).end().bytes());
    }
    return projector.bytes();
}

class WorkBound : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(WorkBound, StopsTheScanAtTheBoundItNames)
{
    const BudgetCase &c = GetParam();
    const QByteArray bytes = c.source();
    CountingSink sink;
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.constData());
    EXPECT_EQ(ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), sink), c.limit);
    EXPECT_LE(sink.kept, ScanBudget::kKeptPerByte * bytes.size() + ScanBudget::kKeptFloor);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, WorkBound,
    ::testing::Values(BudgetCase{.name = "OverlappingZlibHeadersSharingOneStream", .source = &Overlapping,
                                 .limit = ScanLimit::Decoded},
                      BudgetCase{.name = "TwentyThousandNestedPlainMovies", .source = &Nested,
                                 .limit = ScanLimit::Kept},
                      BudgetCase{.name = "FortyHighlyCompressedMoviesMeetNoBound", .source = &Sound,
                                 .limit = ScanLimit::None}),
    CaseName());

class ScanLimitReport : public PrivateTempFolder {};

TEST_F(ScanLimitReport, IsShownOnceNamingTheSourceAndTheMoviesFoundAreKept)
{
    MovieList list;
    const QString source = writeSource(NestedPlainMovies(300) + NestedPlainMovies(20000));
    const SourceReport report = FindMoviesInExe(source, &list);
    ASSERT_EQ(report.problems().size(), 1);
    const SourceProblem &stopped = report.problems()[0];
    EXPECT_EQ(stopped.kind, SourceProblem::Kind::ScanStopped);
    EXPECT_FALSE(stopped.isFileError());
    EXPECT_TRUE(stopped.describe().contains(source));
    EXPECT_TRUE(stopped.describe().contains(QStringLiteral("stopped early")));
    EXPECT_GT(list.size(), 300);
    EXPECT_LT(list.size(), 20300);
    for (const embed_headinf &movie : std::as_const(list))
        EXPECT_EQ(QFileInfo(movie.temp_path).size(), movie.extent);
    ClearMovieList(&list);
}

TEST(ScanStop, RequestedBeforeTheScanListsNothing)
{
    const QByteArray bytes = SwfWriter().end().bytes() + SwfWriter().compressed().end().bytes();
    CountingSink sink;
    const auto *begin = reinterpret_cast<const uint8_t *>(bytes.constData());
    RequestStop();
    ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), sink);
    ClearStopRequest();
    EXPECT_EQ(sink.accepted, 0);
    ScanMoviesInBytes(begin, begin + bytes.size(), bytes.size(), sink);
    EXPECT_EQ(sink.accepted, 2);
}

} // namespace
