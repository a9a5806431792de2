// The helper runner: limits on time and output, and a missing program.

#include "containers/BoundedProcess.h"

#include <QElapsedTimer>
#include <QStandardPaths>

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
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(BoundedProcess, OutputBeyondTheCapKillsTheHelper)
{
    const ProcessResult result = RunBoundedProcess(QStandardPaths::findExecutable("yes"), {}, limits(1 << 20, 10000));
    EXPECT_TRUE(result.outputTooLarge);
    EXPECT_FALSE(result.exitedNormally);
    EXPECT_LE(result.output.size(), 1 << 20);
}

TEST(BoundedProcess, MissingProgramDoesNotStart)
{
    const ProcessResult result = RunBoundedProcess("/nonexistent/unar", {}, limits(100, 10000));
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.exitedNormally && result.exitCode == 0);
}
