// A termination signal to torvane-cli while a helper unpacks a container:
// the helper and its children end with the run, the run's temporary folder
// (with the container's copy in it) goes, and the process ends by the
// signal. The stand-in helper, first on PATH, ignores the polite signals
// and leaves a child, so only the end of its whole group stops it.

#include "CliRunner.h"
#include "containers/ContainerSources.h"
#include "support/CaseName.h"
#include "support/HelperStandIn.h"
#include "support/RarWriter.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using namespace torvane::test;

// Setup data's signature after a program stub: innoextract's work.
QByteArray InnoInstaller()
{
    return Stub(8192) + "Inno Setup Setup Data (6.2.0) (u)" + QByteArray(4096, '\0');
}

// The first header of an NSIS installer after a program stub: 7-Zip's work.
// Flags 0, the signature, a header of 64 bytes, 4096 bytes in all.
QByteArray NsisInstaller()
{
    return Stub(8192) + QByteArray("\0\0\0\0\xEF\xBE\xAD\xDENullsoftInst\x40\0\0\0\0\x10\0\0", 28)
           + QByteArray(4096, 'n');
}

// A self-extracting solid RAR 4 archive of movies: The Unarchiver's work,
// on a copy of the archive in the run's folder.
QByteArray SolidRarSelfExtractor()
{
    RarWriterMember first;
    first.name = "one.swf";
    first.data = Movie();
    first.unpackVersion = 29;
    RarWriterMember second = first;
    second.name = "two.swf";
    second.solid = true;
    RarWriterOptions options;
    options.solid = true;
    return MakeSelfExtractingSource(WriteStoredRar({first, second}, options));
}

struct HelperSignalCase {
    std::string name;
    const char *helper;          // the program the stand-in replaces
    QByteArray (*source)();
    int signalNumber;
};

void PrintTo(const HelperSignalCase &row, std::ostream *os)
{
    *os << row.name;
}

// A run of `torvane-cli list` whose helper is the stand-in, started and
// seen to have reached the helper.
class HelperStandInRun : protected CliRunner {
protected:
    void startWithStandIn(const char *helper, const QByteArray &sourceBytes)
    {
        ASSERT_TRUE(m_tools.isValid());
        marker = m_tools.filePath(QStringLiteral("marker"));
        ASSERT_TRUE(QDir().mkpath(marker));
        ASSERT_TRUE(WriteHelperStandIn(m_tools.filePath(QString::fromLatin1(helper)), marker));
        const QString source = writeFile(QStringLiteral("setup.exe"), sourceBytes);

        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("PATH"), m_tools.path() + u':' + env.value(QStringLiteral("PATH")));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(TORVANE_CLI_PATH), {QStringLiteral("list"), source});
        ASSERT_TRUE(cli.waitForStarted());
        ASSERT_TRUE(WaitFor([&] { return StandInPid(marker, QStringLiteral("leader")) > 0 || cli.state() != QProcess::Running; }));
        ASSERT_GT(StandInPid(marker, QStringLiteral("leader")), 0)
            << "the helper never ran: " << cli.readAllStandardError().constData();
    }

    // The stand-in's folder outlives the run, which ends first.
    QTemporaryDir m_tools;
    QString marker;
    QProcess cli;
};

class CliHelperSignal : public ::testing::TestWithParam<HelperSignalCase>, protected HelperStandInRun {};
class CliHelperSignalKill : public ::testing::Test, protected HelperStandInRun {};

TEST_P(CliHelperSignal, LeavesNoProcessAndNoTemporaryFolder)
{
    const HelperSignalCase &row = GetParam();
    startWithStandIn(row.helper, row.source());
    if (HasFatalFailure())
        return;

    ASSERT_EQ(::kill(pid_t(cli.processId()), row.signalNumber), 0);
    ASSERT_TRUE(cli.waitForFinished(60'000));

    EXPECT_EQ(cli.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(cli.exitCode(), row.signalNumber);
    const pid_t leader = StandInPid(marker, QStringLiteral("leader"));
    const pid_t child = StandInPid(marker, QStringLiteral("child"));
    EXPECT_TRUE(WaitFor([&] { return !ProcessRuns(leader); })) << "the helper still runs";
    EXPECT_TRUE(WaitFor([&] { return !ProcessRuns(child); })) << "the helper's child still runs";
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, CliHelperSignal,
    ::testing::Values(
        HelperSignalCase{.name = "InnoextractOnSIGTERM", .helper = "innoextract", .source = InnoInstaller,
                         .signalNumber = SIGTERM},
        HelperSignalCase{.name = "SevenZipOnSIGTERM", .helper = "7zz", .source = NsisInstaller,
                         .signalNumber = SIGTERM},
        HelperSignalCase{.name = "SevenZipOnCtrlC", .helper = "7zz", .source = NsisInstaller,
                         .signalNumber = SIGINT},
        HelperSignalCase{.name = "UnarOnSIGTERM", .helper = "unar", .source = SolidRarSelfExtractor,
                         .signalNumber = SIGTERM},
        HelperSignalCase{.name = "UnarOnHangup", .helper = "unar", .source = SolidRarSelfExtractor,
                         .signalNumber = SIGHUP}),
    CaseName{});

// SIGKILL leaves the run no chance to clean up; the helper is tied to it
// all the same, and ends with it instead of running on unseen.
TEST_F(CliHelperSignalKill, HelperEndsWithTheRunKilledOutright)
{
    startWithStandIn("innoextract", InnoInstaller());
    if (HasFatalFailure())
        return;
    const pid_t leader = StandInPid(marker, QStringLiteral("leader"));

    ASSERT_EQ(::kill(pid_t(cli.processId()), SIGKILL), 0);
    ASSERT_TRUE(cli.waitForFinished(60'000));
    EXPECT_TRUE(WaitFor([&] { return !ProcessRuns(leader); })) << "the helper outlived the run";
    // Its own children are beyond the reach of a killed run: ours to end.
    if (const pid_t child = StandInPid(marker, QStringLiteral("child")); ProcessRuns(child))
        ::kill(child, SIGKILL);
}

} // namespace
