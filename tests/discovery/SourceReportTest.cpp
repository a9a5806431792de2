// What discovery hands back about a source: the problems it met, in their
// order, each with the words the window and the command line show.

#include "common/RegularFile.h"
#include "discovery/SourcePipeline.h"
#include "discovery/SourceReport.h"
#include "discovery/SourceScan.h"

#include "support/CaseName.h"
#include "support/FileSizeLimit.h"
#include "support/HostileMovies.h"
#include "support/PrivateTempFolder.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// The words of each kind of problem, spelled out: a change here is a
// change of what the user reads.
struct WordsCase {
    const char *name;
    std::function<void(SourceReport &)> note;
    SourceProblem::Kind kind;
    bool fileError;
    bool told;
    QString words;
};

class ProblemWords : public testing::TestWithParam<WordsCase> {};

TEST_P(ProblemWords, AreTheTextsTheUserReads)
{
    SourceReport report;
    GetParam().note(report);
    ASSERT_EQ(report.problems().size(), 1);
    const SourceProblem &problem = report.problems()[0];
    EXPECT_EQ(problem.kind, GetParam().kind);
    EXPECT_EQ(problem.isFileError(), GetParam().fileError);
    EXPECT_EQ(problem.isTold(), GetParam().told);
    EXPECT_EQ(problem.describe(), GetParam().words);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.fileErrorCount(), GetParam().fileError ? 1 : 0);
    EXPECT_EQ(report.describe(), GetParam().told ? GetParam().words : QString());
    // Each kind told says some part of the source was not read; the RAR
    // route's silent member is read again by the plain route.
    EXPECT_EQ(problem.leftPartUnread(), GetParam().told);
    EXPECT_EQ(report.anyUnread(), GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProblemWords, testing::Values(
    WordsCase{"UnreadableSource", [](SourceReport &r) { r.sourceUnread("/in/a.exe", EACCES); },
              SourceProblem::Kind::SourceUnread, true, true, "/in/a.exe: Permission denied"},
    WordsCase{"NoRegularFile", [](SourceReport &r) { r.sourceUnread("/in/pipe", kNotRegularFile); },
              SourceProblem::Kind::SourceUnread, true, true, "/in/pipe: not a regular file"},
    WordsCase{"ChangedWhileRead", [](SourceReport &r) { r.sourceChanged("/in/a.exe"); },
              SourceProblem::Kind::SourceChanged, true, true,
              "/in/a.exe: The file changed while it was being read; nothing was listed from it."},
    WordsCase{"TemporaryFileNotWritten", [](SourceReport &r) { r.tempFileUnwritten("/tmp/~tmp0.swf", ENOSPC); },
              SourceProblem::Kind::TempFileUnwritten, true, true, "/tmp/~tmp0.swf: No space left on device"},
    WordsCase{"BoundStoppedTheSource", [](SourceReport &r) { r.scanStopped("/in/a.exe", ScanLimit::Kept); },
              SourceProblem::Kind::ScanStopped, false, true,
              "The scan of \"/in/a.exe\" stopped early: its movies overlap into more bytes than a source of its "
              "size can hold. The movies found up to that point are listed."},
    WordsCase{"BoundStoppedAMember", [](SourceReport &r) { r.scanStopped("a.zip › b.swf", ScanLimit::Candidates); },
              SourceProblem::Kind::ScanStopped, false, true,
              "The scan of \"a.zip › b.swf\" stopped early: it holds more candidate movies and tags than a source "
              "of its size can. The movies found up to that point are listed."},
    WordsCase{"BoundStoppedAMemberAlone", [](SourceReport &r) { r.scanStopped(QString(), ScanLimit::Decoded); },
              SourceProblem::Kind::ScanStopped, false, true,
              "The scan stopped early: its compressed movies decode to more bytes than a source of its size can. "
              "The movies found up to that point are listed."},
    WordsCase{"ContainersReadInPart",
              [](SourceReport &r) { r.containersInPart("/in/a.exe", {"x cannot be unpacked (bad)", "y too"}); },
              SourceProblem::Kind::ContainersInPart, false, true,
              "Not everything in the containers of \"/in/a.exe\" was read:\nx cannot be unpacked (bad)\ny too"},
    WordsCase{"RarMemberNotUnpacked", [](SourceReport &r) { r.memberNotUnpacked("movie.swf", "encrypted"); },
              SourceProblem::Kind::MemberNotUnpacked, false, false, "movie.swf could not be unpacked: encrypted"}),
    CaseName());

TEST(SourceReport, NothingNotedIsNoProblemAndABoundThatDidNotStopIsNone)
{
    SourceReport report;
    report.scanStopped("/in/a.exe", ScanLimit::None);
    report.containersInPart("/in/a.exe", {});
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(bool(report));
    EXPECT_FALSE(report.anyUnread());
    EXPECT_EQ(report.describe(), QString());
}

class PipelineReport;

// Sources that go wrong in each way, through the whole per-source pipeline:
// what the report holds, in order.
struct PipelineCase {
    const char *name;
    // Makes the source in the fixture's folder; returns its path.
    std::function<QString(PipelineReport &fixture)> source;
    QList<SourceProblem::Kind> kinds;
    // A text the first problem's words hold (the path is checked apart).
    QString words;
};

class PipelineReport : public PrivateTempFolder, public testing::WithParamInterface<PipelineCase> {
public:
    // The fixture's own helpers, for the table's rows.
    QString write(const QByteArray &bytes) { return writeSource(bytes, QStringLiteral("source.exe")); }
    QString path(const char *name) const { return sourcePath(QString::fromUtf8(name)); }
};

// Grows the source as the sink takes its first movie.
class GrowingSink final : public MovieSink {
public:
    QString path;
    bool accept(embed_headinf &) override
    {
        QFile::resize(path, QFileInfo(path).size() + 1);
        return true;
    }
};

TEST_P(PipelineReport, HoldsEachProblemInTheOrderMet)
{
    const QString path = GetParam().source(*this);
    ASSERT_FALSE(path.isEmpty());
    MovieList list;
    SourceReport report;
    {
        TempFileMovieSink sink(list, report);
        RunSourcePipeline(path, sink, report);
    }
    ClearMovieList(&list);
    QList<SourceProblem::Kind> kinds;
    for (const SourceProblem &problem : report.problems())
        kinds.append(problem.kind);
    EXPECT_EQ(kinds, GetParam().kinds) << qPrintable(report.describe());
    if (!report.problems().isEmpty()) {
        EXPECT_TRUE(report.problems()[0].describe().contains(GetParam().words)) << qPrintable(report.describe());
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, PipelineReport, testing::Values(
    PipelineCase{"NamedPipe",
                 [](PipelineReport &f) {
                     const QString fifo = f.path("pipe.exe");
                     return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 ? fifo : QString();
                 },
                 {SourceProblem::Kind::SourceUnread}, "pipe.exe: not a regular file"},
    PipelineCase{"BoundHit",
                 [](PipelineReport &f) { return f.write(NestedPlainMovies(20000)); },
                 {SourceProblem::Kind::ScanStopped}, "source.exe\" stopped early: its movies overlap"},
    PipelineCase{"ContainerMemberDamaged",
                 [](PipelineReport &f) {
                     // A stored member whose CRC32 does not match its bytes.
                     RarWriterMember damaged;
                     damaged.name = "a.swf";
                     damaged.data = QByteArray(10, 'x');
                     damaged.crc = 1u;
                     return f.write(WriteStoredRar({damaged}));
                 },
                 {SourceProblem::Kind::ContainersInPart}, "a.swf cannot be unpacked"},
    PipelineCase{"Clean",
                 [](PipelineReport &f) {
                     return f.write(QByteArray(2000, 'p') + SwfWriter().end().bytes());
                 },
                 {}, ""}),
    CaseName());

TEST_F(PipelineReport, SourceChangedWhileReadIsTheOnlyProblemAndListsNothing)
{
    const QString path = write(QByteArray(100, 'p') + SwfWriter().end().bytes() + QByteArray(100, 'q'));
    GrowingSink sink;
    sink.path = path;
    SourceReport report;
    RunSourcePipeline(path, sink, report);
    ASSERT_EQ(report.problems().size(), 1);
    EXPECT_EQ(report.problems()[0].kind, SourceProblem::Kind::SourceChanged);
    EXPECT_EQ(report.problems()[0].describe(), path + QStringLiteral(": ") + SourceChangedText());
}

// A file-size limit makes every temporary file fail as a full disk would:
// each failure is a problem of its own kind, naming the temporary file.
TEST_F(PipelineReport, TemporaryFilesNotWrittenAreKeptApartFromTheSource)
{
    const QByteArray large = SwfWriter().tag(kTagDefineShape, QByteArray(100000, 'L')).end().bytes();
    const QString path = write(QByteArray(50, 'x') + large + QByteArray(50, 'y') + large);
    MovieList list;
    SourceReport report;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.set());
        report = FindMoviesInExe(path, &list);
    }

    EXPECT_TRUE(list.isEmpty());
    ASSERT_EQ(report.problems().size(), 2);
    for (const SourceProblem &problem : report.problems()) {
        EXPECT_EQ(problem.kind, SourceProblem::Kind::TempFileUnwritten);
        EXPECT_TRUE(problem.path.startsWith(TempFolder())) << qPrintable(problem.path);
        EXPECT_NE(problem.path, path);
    }
    EXPECT_EQ(report.fileErrorCount(), 2);
}

} // namespace
