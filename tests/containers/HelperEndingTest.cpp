// A helper and everything it started end with its run, whichever way the
// run ends: by itself, at its deadline, at its output cap, on a stop
// request. The stand-in ignores the polite signals and leaves a child, as
// an installer's unpacker with a worker process might.

#include "common/StopRequest.h"
#include "containers/BoundedProcess.h"

#include "support/CaseName.h"
#include "support/HelperStandIn.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <pthread.h>

using namespace torvane;
using namespace torvane::test;

namespace {

ProcessLimits Limits(int64_t maxOutput, int timeoutMs)
{
    return {.maxOutputBytes = maxOutput, .maxAddressSpace = int64_t{1} << 30, .timeoutMs = timeoutMs};
}

constexpr int kTenMinutes = 600'000;

struct EndingCase {
    std::string name;
    QByteArray then;          // what the stand-in does after starting its child
    ProcessLimits limits;
    bool stopFromOutside;     // a stop is requested once the stand-in runs
    bool ProcessResult::*ending;  // the flag the run reports, or nullptr for a normal end
};

void PrintTo(const EndingCase &row, std::ostream *os)
{
    *os << row.name;
}

class HelperEnding : public ::testing::TestWithParam<EndingCase> {
protected:
    void TearDown() override { ClearStopRequest(); }
};

TEST_P(HelperEnding, LeavesNoProcessOfTheHelperRunning)
{
    const EndingCase &row = GetParam();
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QString program = tools.filePath(QStringLiteral("helper"));
    ASSERT_TRUE(WriteHelperStandIn(program, tools.path(), row.then));

    ProcessResult result;
    std::thread runner([&] { result = RunBoundedProcess(program, {}, row.limits); });
    if (row.stopFromOutside) {
        EXPECT_TRUE(WaitFor([&] { return StandInPid(tools.path(), QStringLiteral("leader")) > 0; }))
            << "the stand-in never started";
        RequestStop();
    }
    runner.join();

    if (row.ending) {
        EXPECT_TRUE(result.*row.ending);
    } else {
        EXPECT_TRUE(result.exitedNormally && result.exitCode == 0) << result.exitCode;
    }
    EXPECT_EQ(result.exitedNormally, row.ending == nullptr);
    const pid_t leader = StandInPid(tools.path(), QStringLiteral("leader"));
    const pid_t child = StandInPid(tools.path(), QStringLiteral("child"));
    if (row.stopFromOutside || !row.ending) {
        ASSERT_TRUE(leader > 0 && child > 0) << "the stand-in did not get as far as its child";
    }
    EXPECT_TRUE(WaitFor([&] { return !ProcessRuns(leader); })) << "the helper still runs";
    EXPECT_TRUE(WaitFor([&] { return !ProcessRuns(child); })) << "the helper's child still runs";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, HelperEnding,
    ::testing::Values(
        EndingCase{.name = "StopRequestedWhileItWaits",
                   .then = "exec sleep 600",
                   .limits = Limits(100, kTenMinutes),
                   .stopFromOutside = true,
                   .ending = &ProcessResult::stopped},
        EndingCase{.name = "StopRequestedWhileItWrites",
                   .then = "while :; do echo output; sleep 0.01; done",
                   .limits = Limits(1 << 20, kTenMinutes),
                   .stopFromOutside = true,
                   .ending = &ProcessResult::stopped},
        EndingCase{.name = "StopRequestedAfterItClosedItsOutput",
                   .then = "exec sleep 600 >/dev/null",
                   .limits = Limits(100, kTenMinutes),
                   .stopFromOutside = true,
                   .ending = &ProcessResult::stopped},
        EndingCase{.name = "DeadlineReached",
                   .then = "exec sleep 600",
                   .limits = Limits(100, 3000),
                   .stopFromOutside = false,
                   .ending = &ProcessResult::timedOut},
        EndingCase{.name = "OutputPastItsCap",
                   .then = "exec yes",
                   .limits = Limits(1 << 16, kTenMinutes),
                   .stopFromOutside = false,
                   .ending = &ProcessResult::outputTooLarge},
        EndingCase{.name = "LeaderExitsLeavingItsChild",
                   .then = "exit 0",
                   .limits = Limits(100, kTenMinutes),
                   .stopFromOutside = false,
                   .ending = nullptr}),
    CaseName{});

// Blocks every signal and ignores the termination signals for its lifetime,
// as the command line's worker threads and a shell's background job have it.
class DeafCaller {
public:
    DeafCaller()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &m_mask);
        for (int i = 0; i < 3; ++i)
            m_old[i] = ::signal(kIgnored[i], SIG_IGN);
    }
    ~DeafCaller()
    {
        for (int i = 0; i < 3; ++i)
            ::signal(kIgnored[i], m_old[i]);
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }

private:
    static constexpr int kIgnored[3] = {SIGTERM, SIGINT, SIGPIPE};
    sigset_t m_mask;
    sighandler_t m_old[3];
};

// What /proc says of the process: its group, its blocked and ignored
// signals. Read with the shell's own builtins: while it forks a command
// the shell blocks every signal for a moment, which a command reading the
// shell's status could see.
QByteArray DescribeSelf()
{
    return "read pid comm state ppid pgrp rest < /proc/self/stat; echo \"$pgrp\" $$;"
           " while read key value; do case $key in SigBlk:|SigIgn:) printf '%s\\t%s\\n' \"$key\" \"$value\";;"
           " esac; done < /proc/self/status";
}

TEST(HelperStart, HelperHearsSignalsTheCallerBlocksOrIgnoresAndHasItsOwnGroup)
{
    ProcessResult result;
    std::thread runner([&] {
        const DeafCaller deaf;
        result = RunBoundedProcess(QStandardPaths::findExecutable("sh"), {"-c", DescribeSelf()}, Limits(4096, 60'000));
    });
    runner.join();
    ASSERT_TRUE(result.exitedNormally) << result.errorOutput.constData();
    const QList<QByteArray> lines = result.output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << result.output.constData();
    const QList<QByteArray> ids = lines[0].split(' ');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0], ids[1]) << "the helper does not lead a group of its own";
    EXPECT_NE(ids[0].toInt(), int(::getpgrp()));
    EXPECT_EQ(lines[1], QByteArray("SigBlk:\t0000000000000000"));
    EXPECT_EQ(lines[2], QByteArray("SigIgn:\t0000000000000000"));
}

} // namespace
