// The helper runner: limits on time, output and the folder it writes in,
// and a missing program.

#include "containers/BoundedProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

ProcessLimits limits(int64_t maxOutput, int timeoutMs)
{
    ProcessLimits l;
    l.maxOutputBytes = maxOutput;
    l.maxAddressSpace = int64_t{1} << 30;
    l.timeoutMs = timeoutMs;
    return l;
}

} // namespace

TEST(BoundedProcess, OutputIsCollectedAndTheExitCodeKept)
{
    const ProcessResult result = RunBoundedProcess(QStandardPaths::findExecutable("sh"),
                                                   {"-c", "printf 'a b'; exit 3"}, limits(100, 10000));
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.exitedNormally);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, QByteArray("a b"));
}

// Output sent to a file is written there whole, up to the cap, and never
// held: a run past the cap keeps its first bytes and is killed.
TEST(BoundedProcess, OutputToAFileIsWrittenThereUpToTheCap)
{
    QTemporaryDir folder;
    for (const int64_t cap : {int64_t{3} << 20, int64_t{1} << 20}) {
        QFile output(folder.filePath(QString::number(cap)));
        ASSERT_TRUE(output.open(QIODevice::ReadWrite));
        ProcessLimits bounded = limits(cap, 10000);
        bounded.outputFd = output.handle();
        const ProcessResult result = RunBoundedProcess(QStandardPaths::findExecutable("head"),
                                                       {"-c", "2097152", "/dev/zero"}, bounded);
        const bool fits = cap > (2 << 20);
        EXPECT_EQ(result.exitedNormally, fits) << cap;
        EXPECT_EQ(result.outputTooLarge, !fits) << cap;
        EXPECT_TRUE(result.output.isEmpty()) << cap;
        const int64_t expected = fits ? 2 << 20 : cap;
        EXPECT_EQ(result.outputWritten, expected) << cap;
        EXPECT_EQ(output.size(), expected) << cap;
    }
}

TEST(BoundedProcess, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    const ProcessResult result = RunBoundedProcess(QStandardPaths::findExecutable("printf"),
                                                   {"%s|", "$(id) ; rm -rf x", "*"}, limits(100, 10000));
    EXPECT_EQ(result.output, QByteArray("$(id) ; rm -rf x|*|"));
}

TEST(BoundedProcess, HelperRunningTooLongIsKilledAtTheDeadline)
{
    QElapsedTimer timer;
    timer.start();
    const ProcessResult result = RunBoundedProcess(QStandardPaths::findExecutable("sleep"), {"30"}, limits(100, 300));
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.exitedNormally);
    // Well short of the helper's own 30 s, however busy the machine.
    EXPECT_LT(timer.elapsed(), 25000);
}

TEST(BoundedProcess, OutputBeyondTheCapKillsTheHelper)
{
    const ProcessResult result = RunBoundedProcess(QStandardPaths::findExecutable("yes"), {}, limits(1 << 20, 10000));
    EXPECT_TRUE(result.outputTooLarge);
    EXPECT_FALSE(result.exitedNormally);
    // Exactly the first bytes up to the cap: what came before it is whole.
    EXPECT_EQ(result.output.size(), 1 << 20);
    EXPECT_TRUE(result.output.startsWith("y\ny\n"));
}

struct FolderCase {
    std::string name;
    const char *script;   // run by sh in the watched folder ($1)
    bool tooLarge;
};

void PrintTo(const FolderCase &row, std::ostream *os)
{
    *os << row.name;
}

class WatchedFolder : public ::testing::TestWithParam<FolderCase> {};

// The cap is on all files together, however many and however deep; what a
// helper writes just before it ends counts as much as a slow stream.
TEST_P(WatchedFolder, FilesTogetherOverTheCapEndTheRun)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ProcessLimits l = limits(100, 20000);
    l.watchedFolder = folder.path();
    l.maxFolderBytes = 1 << 20;
    const ProcessResult result = RunBoundedProcess(QStandardPaths::findExecutable("sh"),
                                                   {"-c", GetParam().script, "sh", folder.path()}, l);
    EXPECT_EQ(result.folderTooLarge, GetParam().tooLarge);
    EXPECT_EQ(result.exitedNormally, !GetParam().tooLarge);
    // The cap ended the run, not the deadline.
    EXPECT_FALSE(result.timedOut);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, WatchedFolder,
    ::testing::Values(
        FolderCase{.name = "ManySmallFilesInSubfolders",
                   .script = "mkdir -p \"$1/a/b\"; i=0; while :; do head -c 65536 /dev/zero > \"$1/a/b/f$i\"; "
                             "i=$((i+1)); done",
                   .tooLarge = true},
        FolderCase{.name = "ABurstJustBeforeTheEnd",
                   .script = "head -c 2097152 /dev/zero > \"$1/f\"",
                   .tooLarge = true},
        FolderCase{.name = "UnderTheCap",
                   .script = "head -c 1000000 /dev/zero > \"$1/f\"; mkdir \"$1/d\"; ln -s /dev/zero \"$1/d/l\"",
                   .tooLarge = false}),
    torvane::test::CaseName{});

TEST(BoundedProcess, MissingProgramDoesNotStart)
{
    const ProcessResult result = RunBoundedProcess("/nonexistent/unar", {}, limits(100, 10000));
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.exitedNormally && result.exitCode == 0);
}

TEST(BoundedProcess, StandardErrorIsKeptUpToItsCapWithoutStallingTheOutput)
{
    // 1 MiB on standard error before any output: a helper blocked on a full
    // error pipe would run into the deadline instead.
    const ProcessResult result = RunBoundedProcess(
        QStandardPaths::findExecutable("sh"),
        {"-c", "head -c 1048576 /dev/zero | tr '\\0' e >&2; printf done"}, limits(100, 20000));
    EXPECT_TRUE(result.exitedNormally);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.output, QByteArray("done"));
    EXPECT_EQ(result.errorOutput, QByteArray(kMaxErrorOutput, 'e'));
}

namespace {

QStringList g_logged;

void KeepMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_logged.append(QString::fromLatin1(context.category) + u' ' + message);
}

} // namespace

TEST(BoundedProcess, FailingHelpersStandardErrorGoesToTheLog)
{
    g_logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("torvane.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    const std::optional<QByteArray> output = OutputOfSuccessfulRun(
        QStandardPaths::findExecutable("sh"), {"-c", "echo 'bad block header' >&2; exit 1"},
        limits(100, 10000));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_FALSE(output);
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(g_logged[0].startsWith(QStringLiteral("torvane.containers "))) << qPrintable(g_logged[0]);
    EXPECT_TRUE(g_logged[0].contains(QStringLiteral("exit code 1"))) << qPrintable(g_logged[0]);
    EXPECT_TRUE(g_logged[0].contains(QStringLiteral("bad block header"))) << qPrintable(g_logged[0]);
}
