// Runs build/bin/torvane itself on the offscreen platform: what a desktop
// session does to it at logout (SIGTERM), a terminal's Ctrl+C (SIGINT) and a
// closed terminal (SIGHUP) must leave no temporary movie behind, and a
// normal start prints only our own lines.

#include "support/DemoProjector.h"

#include "support/CaseName.h"
#include "support/ProcessFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace {

struct SignalCase {
    const char *name;
    int signalNumber;
    const char *loggingRules;  // QT_LOGGING_RULES; null: not set
    bool engineDetailShown;
};

std::ostream &operator<<(std::ostream &os, const SignalCase &c)
{
    return os << c.name;
}

// Lines that a run on a desktop does not print but this one may: the
// offscreen platform has no OpenGL for the engine, and as root Qt WebEngine
// echoes our own notice that the sandbox is off.
bool IsLineOfThisTestsSetting(const QString &line)
{
    static const QStringList lines{
        QStringLiteral("WebEngineContext used before QtWebEngineCore::initialize() or OpenGL "
                       "context creation failed."),
        QStringLiteral("No suitable graphics backend found"),
    };
    return lines.contains(line)
        || (::geteuid() == 0 && line == QStringLiteral("Sandboxing disabled by user."));
}

class WindowProcess : public testing::TestWithParam<SignalCase> {
protected:
    QTemporaryDir m_tmp;   // TMPDIR
    QTemporaryDir m_home;  // settings, the source and the session's runtime folder

    QStringList tempFiles() const
    {
        // The movies lie in the run's private folder inside TMPDIR.
        QStringList found;
        QDirIterator it(m_tmp.path(), {QStringLiteral("~*")}, QDir::Files | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        return found;
    }
};

TEST_P(WindowProcess, SignalClosesTheWindowAndRemovesItsTemporaryMovies)
{
    const SignalCase &c = GetParam();
#ifndef TORVANE_HAVE_PLAYER
    if (c.engineDetailShown)
        GTEST_SKIP() << "built without the preview: there is no engine to speak";
#endif
    const QString source = m_home.filePath(QStringLiteral("Demo Projector.exe"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(torvane::test::DemoProjector());
    }

    QProcessEnvironment env = torvane::test::WindowEnvironment(m_tmp.path(), m_home.path());
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (c.loggingRules)
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(c.loggingRules));
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(TORVANE_APP_PATH), {source});
    ASSERT_TRUE(window.waitForStarted());

    // The window writes the movies' temporary files as it opens the source.
    QDeadlineTimer deadline(120'000);
    while (tempFiles().size() < 3 && window.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_EQ(tempFiles().size(), 3) << qPrintable(window.readAllStandardError());

    ASSERT_EQ(::kill(pid_t(window.processId()), c.signalNumber), 0);
    ASSERT_TRUE(window.waitForFinished(60'000));
    // It ends by the signal it was sent, as the sender expects...
    EXPECT_EQ(window.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(window.exitCode(), c.signalNumber);
    // ...but only after its normal clean-up.
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
    // The run's private folder goes too, not only the movies in it.
    const QStringList runFolders = QDir(m_tmp.path()).entryList({QStringLiteral("torvane-*")},
                                                                QDir::AllEntries | QDir::Hidden | QDir::System);
    EXPECT_TRUE(runFolders.isEmpty()) << qPrintable(runFolders.join(u' '));

    const QString err = QString::fromLocal8Bit(window.readAllStandardError());
    if (c.engineDetailShown) {
        EXPECT_TRUE(err.contains(QStringLiteral("qt.webenginecontext"))) << qPrintable(err);
        return;
    }
    for (const QString &line : err.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QStringLiteral("torvane: ")) || IsLineOfThisTestsSetting(line))
            << qPrintable(line);
}

struct PrintCase {
    const char *name;
    const char *argument;
    QString startsWith;
};

std::ostream &operator<<(std::ostream &os, const PrintCase &c)
{
    return os << c.name;
}

class PrintsAndExits : public testing::TestWithParam<PrintCase> {};

// Answered before any window: with no display to open one on, the program
// would stop at once if it tried.
TEST_P(PrintsAndExits, WithoutOpeningTheWindow)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(TORVANE_APP_PATH), {QString::fromLatin1(GetParam().argument)});
    ASSERT_TRUE(window.waitForFinished(60'000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(window.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(GetParam().startsWith)) << qPrintable(out);
    EXPECT_TRUE(window.readAllStandardError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PrintsAndExits,
    testing::Values(PrintCase{.name = "help", .argument = "--help", .startsWith = "Usage: torvane [FILE | FOLDER]\n"},
                    PrintCase{.name = "short_help", .argument = "-h", .startsWith = "Usage: torvane "},
                    PrintCase{.name = "version", .argument = "--version",
                              .startsWith = QStringLiteral("torvane " TORVANE_VERSION "\n")}),
    torvane::test::CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Signals, WindowProcess,
    testing::Values(
        SignalCase{.name = "SIGTERM", .signalNumber = SIGTERM, .loggingRules = nullptr,
                   .engineDetailShown = false},
        SignalCase{.name = "SIGINT", .signalNumber = SIGINT, .loggingRules = nullptr,
                   .engineDetailShown = false},
        SignalCase{.name = "SIGHUP_with_the_engine_detail_asked_for", .signalNumber = SIGHUP,
                   .loggingRules = "qt.webenginecontext.info=true", .engineDetailShown = true}),
    torvane::test::CaseName{});

} // namespace
