// A termination signal while the window asks something is never an
// answer: each modal question of the window closes as refused, nothing is
// written, the work in progress (a helper of an import) ends, the run's
// temporary folder goes with all in it, and the process ends by the signal.

#include "support/CaseName.h"
#include "support/HelperStandIn.h"
#include "support/ProcessFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using namespace torvane::test;

enum class Argument { None, MissingFolder, StandInHelper };

struct QuestionCase {
    std::string name;
    const char *question;   // what the probe asks
    Argument argument;
    const char *answer;     // the line it prints once the question is closed
};

void PrintTo(const QuestionCase &row, std::ostream *os)
{
    *os << row.name;
}

class SignalDuringQuestion : public ::testing::TestWithParam<QuestionCase> {
protected:
    QTemporaryDir m_tmp;   // TMPDIR
    QTemporaryDir m_home;  // settings, the folder asked for, the stand-in

    QStringList tempEntries() const { return EntriesBelow(m_tmp.path()); }
};

// Reads the probe's lines until `line` comes or the probe ends.
bool WaitForLine(QProcess &probe, const QByteArray &line, QByteArray &seen)
{
    // Output is gathered in `seen` across polls, so a line that arrives in pieces is still found
    // and later lines are not lost. The probe's end also stops the wait, so the text is searched
    // once more to tell the two apart.
    return WaitFor([&] {
        probe.waitForReadyRead(50);
        seen += probe.readAllStandardOutput();
        return seen.contains(line + '\n') || probe.state() != QProcess::Running;
    }) && seen.contains(line + '\n');
}

TEST_P(SignalDuringQuestion, ClosesItAsRefusedWritesNothingAndEndsByTheSignal)
{
    const QuestionCase &row = GetParam();
    ASSERT_TRUE(m_tmp.isValid() && m_home.isValid());
    QString argument;
    const QString marker = m_home.filePath(QStringLiteral("marker"));
    ASSERT_TRUE(QDir().mkpath(marker));
    // Neither out nor new exists, so the check at the end can look for out and catch a half-made
    // path too.
    if (row.argument == Argument::MissingFolder)
        argument = m_home.filePath(QStringLiteral("out/new"));
    if (row.argument == Argument::StandInHelper) {
        argument = m_home.filePath(QStringLiteral("unpacker"));
        ASSERT_TRUE(WriteHelperStandIn(argument, marker));
    }

    QProcess probe;
    probe.setProcessEnvironment(WindowEnvironment(m_tmp.path(), m_home.path()));
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(TORVANE_SIGNAL_PROBE_PATH), {QString::fromLatin1(row.question), argument});
    ASSERT_TRUE(probe.waitForStarted());

    QByteArray seen;
    ASSERT_TRUE(WaitForLine(probe, "shown", seen)) << seen.constData() << probe.readAllStandardError().constData();
    // The progress dialog can show before the helper runs; a signal sent that early would not test
    // the stopping of the helper.
    if (row.argument == Argument::StandInHelper) {
        ASSERT_TRUE(WaitFor([&] { return StandInPid(marker, QStringLiteral("leader")) > 0; }))
            << "the import's helper never started";
    }
    // Without this the later check for an empty folder would pass even if nothing had been there
    // to remove.
    ASSERT_FALSE(tempEntries().isEmpty()) << "the probe left nothing to clean up";

    ASSERT_EQ(::kill(pid_t(probe.processId()), SIGTERM), 0);
    ASSERT_TRUE(probe.waitForFinished(60'000));
    seen += probe.readAllStandardOutput();

    EXPECT_TRUE(seen.contains(QByteArray("answer ") + row.answer + '\n')) << seen.constData();
    // QProcess reports death by a signal as CrashExit, with the signal's number as the exit code;
    // a plain return from main would be NormalExit with 0.
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(probe.exitCode(), SIGTERM);
    EXPECT_TRUE(tempEntries().isEmpty()) << qPrintable(tempEntries().join(u' '));
    if (row.argument == Argument::MissingFolder) {
        EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral("out")))) << "the folder was made";
    }
    if (row.argument == Argument::StandInHelper) {
        const pid_t leader = StandInPid(marker, QStringLiteral("leader"));
        const pid_t child = StandInPid(marker, QStringLiteral("child"));
        EXPECT_TRUE(WaitFor([&] { return !ProcessRuns(leader) && !ProcessRuns(child); }))
            << "the import's helper or its child still runs";
    }
}

// The answers 7 and 2 are the Windows values IDNO and IDCANCEL; a yes-no box has no Cancel, so No
// is its refusal. The line end is matched too, so "file:" and "2 folder:" hold only when no path
// follows.
INSTANTIATE_TEST_SUITE_P(
    Questions, SignalDuringQuestion,
    ::testing::Values(
        QuestionCase{.name = "CreateTheMissingDestination", .question = "create-folder",
                     .argument = Argument::MissingFolder, .answer = "refused"},
        QuestionCase{.name = "YesOrNo", .question = "yes-no", .argument = Argument::None, .answer = "7"},
        QuestionCase{.name = "OkOrCancel", .question = "ok-cancel", .argument = Argument::None, .answer = "2"},
        QuestionCase{.name = "FolderChooser", .question = "folder", .argument = Argument::None,
                     .answer = "2 folder:"},
        QuestionCase{.name = "SourceChooser", .question = "open-file", .argument = Argument::None,
                     .answer = "file:"},
        QuestionCase{.name = "ImportProgressWhileAHelperRuns", .question = "import",
                     .argument = Argument::StandInHelper, .answer = "cancelled"}),
    CaseName{});

} // namespace
