// Runs build/bin/torvane-cli on hostile sources: what is not a file, names
// that are not UTF-8 or hold control characters, sources without an
// extension, a full temporary folder, and termination signals in every
// phase. Each must end promptly, clearly, and with no temporary file left.

#include "CliRunner.h"
#include "support/CaseName.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using torvane::test::CaseName;
using torvane::test::CliRun;
using torvane::test::ProjectorOf;
using torvane::test::SmallMovie;
using torvane::test::SwfWriter;

class CliHostile : public ::testing::Test, protected torvane::test::CliRunner {
protected:
    // Runs with arguments given as raw bytes, which QProcess would pass as
    // UTF-8: the shell's printf makes them from octal escapes.
    CliRun runBytes(const QList<QByteArray> &args) const
    {
        QByteArray script = "exec '" TORVANE_CLI_PATH "'";
        for (const QByteArray &arg : args) {
            QByteArray escaped;
            for (const char c : arg)
                escaped += "\\0" + QByteArray::number(static_cast<unsigned char>(c), 8);
            script += " \"$(printf '%b' '" + escaped + "')\"";
        }
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script)});
        EXPECT_TRUE(process.waitForFinished(120'000));
        return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

// ---- Sources that are not plain files -------------------------------------

struct SourceCase {
    const char *name;
    // Makes the source in `folder`; returns its path, or empty to skip.
    std::function<QString(const QString &folder)> make;
    const char *error;  // expected on stderr
};

class NotAFile : public CliHostile, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(NotAFile, IsRefusedAtOnceWithTheReasonAndNoTemporaryFile)
{
    const QString source = GetParam().make(workPath(QString()));
    if (source.isEmpty())
        GTEST_SKIP() << "cannot make this kind of file here";
    for (const char *command : {"list", "extract"}) {
        const CliRun result = run({QString::fromLatin1(command), source});
        EXPECT_EQ(result.status, 2) << command;
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(GetParam().error))) << qPrintable(result.err);
        EXPECT_EQ(result.err.count(u'\n'), 1) << qPrintable(result.err);
        EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NotAFile,
    ::testing::Values(
        SourceCase{.name = "FifoWithNoWriter",
                   .make = [](const QString &folder) {
                       const QString path = folder + QStringLiteral("pipe.exe");
                       return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
                   },
                   .error = "pipe.exe: not a regular file"},
        SourceCase{.name = "CharacterDevice",
                   .make = [](const QString &) { return QStringLiteral("/dev/null"); },
                   .error = "/dev/null: not a regular file"},
        SourceCase{.name = "Socket",
                   .make = [](const QString &folder) {
                       const QString path = folder + QStringLiteral("sock.exe");
                       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                       sockaddr_un address{};
                       address.sun_family = AF_UNIX;
                       const QByteArray bytes = QFile::encodeName(path);
                       if (fd < 0 || size_t(bytes.size()) >= sizeof address.sun_path)
                           return QString();
                       std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
                       const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
                       ::close(fd);
                       return bound ? path : QString();
                   },
                   .error = "sock.exe: not a regular file"},
        SourceCase{.name = "Missing",
                   .make = [](const QString &folder) { return folder + QStringLiteral("absent.exe"); },
                   .error = "No such file or directory"},
        SourceCase{.name = "SymlinkLoop",
                   .make = [](const QString &folder) {
                       const QString path = folder + QStringLiteral("loop.exe");
                       return QFile::link(path, path) ? path : QString();
                   },
                   .error = "Too many levels of symbolic links"},
        SourceCase{.name = "NameTooLong",
                   .make = [](const QString &folder) { return folder + QString(300, u'n') + QStringLiteral(".exe"); },
                   .error = "File name too long"}),
    CaseName());

// A folder given is walked for the files in it: a pipe, device or socket
// inside is never opened, so the walk neither hangs nor reports it.
TEST_F(CliHostile, FolderIsWalkedWithoutOpeningWhatIsNotAFileInIt)
{
    ASSERT_TRUE(QDir().mkpath(workPath(QStringLiteral("walked"))));
    writeFile(QStringLiteral("walked/game.exe"), ProjectorOf({SmallMovie()}));
    if (::mkfifo(QFile::encodeName(workPath(QStringLiteral("walked/pipe.exe"))).constData(), 0600) != 0)
        GTEST_SKIP() << "cannot make a named pipe here";
    for (const char *command : {"list", "extract"}) {
        const CliRun result = run({QString::fromLatin1(command), workPath(QStringLiteral("walked"))});
        EXPECT_EQ(result.status, 0) << command << qPrintable(result.err);
        EXPECT_TRUE(result.out.contains(QStringLiteral("game[0].swf"))) << qPrintable(result.out);
        EXPECT_FALSE(result.out.contains(QStringLiteral("pipe"))) << qPrintable(result.out);
        EXPECT_EQ(result.err, QStringLiteral("torvane-cli: 1 source, 1 movie, 0 errors\n"));
        EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
    }
}

// ---- Names -----------------------------------------------------------------

TEST_F(CliHostile, NameThatIsNotUtf8IsOpenedWithItsOwnBytes)
{
    const QByteArray movie = SmallMovie();
    const QByteArray folder = QFile::encodeName(workPath(QString()));
    const QByteArray source = folder + "lat\xe9.exe";
    {
        const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray bytes = ProjectorOf({movie});
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    const CliRun listed = runBytes({"list", source});
    EXPECT_EQ(listed.status, 0) << qPrintable(listed.err);
    // The table escapes the byte as ls would.
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("0  $'lat\\351[0].swf'  "))) << qPrintable(listed.out);
    // The JSON gives it in the same form: valid UTF-8, no lone surrogate.
    const CliRun json = runBytes({"list", "--jsonl", source});
    EXPECT_EQ(json.status, 0) << qPrintable(json.err);
    EXPECT_FALSE(json.out.contains(QStringLiteral("\\ud"))) << qPrintable(json.out);
    EXPECT_FALSE(json.out.contains(QChar::ReplacementCharacter)) << qPrintable(json.out);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_TRUE(object[u"source"].toString().endsWith(QStringLiteral("/lat\\351.exe'"))) << qPrintable(json.out);
    EXPECT_EQ(object[u"movies"].toArray().first().toObject()[u"name"].toString(), QStringLiteral("$'lat\\351[0].swf'"));

    const CliRun extracted = runBytes({"extract", source});
    EXPECT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    const QByteArray target = folder + "lat\xe9/lat\xe9[0].swf";
    struct stat st {};
    ASSERT_EQ(::stat(target.constData(), &st), 0) << qPrintable(extracted.out);
    EXPECT_EQ(st.st_size, movie.size());
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(CliHostile, ControlCharactersInNamesAreEscapedInPlainOutput)
{
    const QString source = writeFile(QStringLiteral("a\nb\x1b[31m.exe"), ProjectorOf({SmallMovie()}));
    const CliRun listed = run({QStringLiteral("list"), source});
    EXPECT_EQ(listed.status, 0) << qPrintable(listed.err);
    EXPECT_EQ(listed.out.count(u'\n'), 1) << qPrintable(listed.out);
    EXPECT_TRUE(listed.out.contains(QStringLiteral("$'a\\nb\\e[31m[0].swf'"))) << qPrintable(listed.out);
    EXPECT_FALSE(listed.out.contains(QChar(0x1b)));

    // Into a plain folder: a destination folder named with control
    // characters is refused as an invalid path.
    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), workPath(QStringLiteral("out"))});
    EXPECT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    EXPECT_EQ(extracted.out.count(u'\n'), 1) << qPrintable(extracted.out);
    EXPECT_TRUE(extracted.out.startsWith(QStringLiteral("wrote $'"))) << qPrintable(extracted.out);
}

// ---- Default destinations --------------------------------------------------

struct DestinationCase {
    const char *name;
    const char *source;
    const char *folder;  // where the movie must land
};

class DefaultDestination : public CliHostile, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(DefaultDestination, IsAFolderOfItsOwnNeitherTheSourceNorItsParent)
{
    const QByteArray movie = SmallMovie();
    const QString source = writeFile(QString::fromUtf8(GetParam().source), ProjectorOf({movie}));
    const CliRun result = run({QStringLiteral("extract"), source});
    ASSERT_EQ(result.status, 0) << qPrintable(result.err);
    const QString folder = workPath(QString::fromUtf8(GetParam().folder));
    const QStringList written = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(written.size(), 1) << qPrintable(result.out);
    EXPECT_EQ(readFile(folder + u'/' + written.value(0)), movie);
    // Nothing beside the source but the source and that folder.
    EXPECT_EQ(QDir(workPath(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DefaultDestination,
    ::testing::Values(DestinationCase{.name = "WithExtension", .source = "game.exe", .folder = "game"},
                      DestinationCase{.name = "WithoutExtension", .source = "noext", .folder = "noext movies"},
                      DestinationCase{.name = "NothingBeforeTheExtension", .source = ".exe", .folder = ".exe movies"},
                      DestinationCase{.name = "TrailingFullStop", .source = "game.", .folder = "game"}),
    CaseName());

// ---- Failures that must be told once and clean up ---------------------------

TEST_F(CliHostile, FullTemporaryFolderIsToldOnceWithACount)
{
    // A file-size limit fails every temporary file as a full disk would.
    QList<QByteArray> movies;
    for (int i = 0; i < 20; ++i)
        movies.append(SwfWriter().tag(87, QByteArray(8192, char('a' + i))).showFrame().end().bytes());
    const QString source = writeFile(QStringLiteral("many.exe"), ProjectorOf(movies));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // inherited by the child
    struct rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Listing writes no temporary file; extraction writes one per movie.
    const CliRun result = run({QStringLiteral("extract"), source, QStringLiteral("-o"), workPath(QStringLiteral("out"))});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("20 temporary files could not be written in ")))
        << qPrintable(result.err);
    EXPECT_TRUE(result.err.contains(QStringLiteral("File too large")));
    EXPECT_LE(result.err.count(u'\n'), 2) << qPrintable(result.err);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

TEST_F(CliHostile, FailedExtractionRemovesTheFolderItMade)
{
    // Every entry name is longer than a name may be, so nothing is written.
    const QString base(250, u'g');
    const QString source = writeFile(base + QStringLiteral(".e"), ProjectorOf({SmallMovie()}));
    const QString destination = workPath(QStringLiteral("new/deeper"));
    const CliRun result = run({QStringLiteral("extract"), source, QStringLiteral("-o"), destination});
    EXPECT_EQ(result.status, 3) << qPrintable(result.err);
    EXPECT_TRUE(result.out.contains(QStringLiteral("File name too long"))) << qPrintable(result.out);
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("new"))));
}

// ---- Signals ---------------------------------------------------------------

enum class Phase { Discovery, Copy };

struct SignalCase {
    const char *name;
    int signalNumber;
    Phase phase;
};

bool InPhase(Phase phase, const QStringList &tempFiles, const QString &destination)
{
    const bool copying = !QDir(destination).entryList(QDir::Files).isEmpty();
    if (phase == Phase::Copy)
        return copying;
    return !copying && tempFiles.filter(QStringLiteral("~tmp")).size() >= 1;
}

// True once every thread of `pid` is stopped: SIGSTOP is only asked for
// by kill(), the threads stop when the kernel next gets to them.
bool AllThreadsStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile stat(tasks + thread + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        // The state follows the name, which is in parentheses and may hold
        // any byte. A thread on its way out runs no more either.
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        if (nameEnd < 0 || nameEnd + 2 >= line.size() || !QByteArray("TZX").contains(line[nameEnd + 2]))
            return false;
    }
    return !threads.isEmpty();
}

class StopSignal : public CliHostile, public ::testing::WithParamInterface<SignalCase> {
protected:
    // Stops the run while it is in `phase`; if it moved on before it
    // stopped, lets it go and waits for the phase again. False when the run
    // ended first.
    bool holdInPhase(QProcess &process, Phase phase, const QString &destination) const
    {
        const auto pid = pid_t(process.processId());
        for (;;) {
            while (!InPhase(phase, tempFiles(), destination)) {
                if (process.waitForFinished(1))
                    return false;
            }
            ::kill(pid, SIGSTOP);
            while (!AllThreadsStopped(pid)) {
                if (process.waitForFinished(1))
                    return false;
            }
            if (InPhase(phase, tempFiles(), destination))
                return true;
            ::kill(pid, SIGCONT);
        }
    }
};

TEST_P(StopSignal, EndsByTheSignalWithAnEmptyTemporaryFolder)
{
    // Large plain movies: discovery writes them out one by one and the copy
    // phase copies them one by one, each long enough to be caught at.
    QList<QByteArray> movies;
    for (int i = 0; i < 24; ++i)
        movies.append(SwfWriter().tag(87, QByteArray(4 << 20, char('a' + i))).showFrame().end().bytes());
    const QString source = writeFile(QStringLiteral("big.exe"), ProjectorOf(movies));
    const QString destination = workPath(QStringLiteral("out"));

    // No core dump for SIGQUIT: writing one would be the slow part.
    struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);

    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(TORVANE_CLI_PATH),
                  {QStringLiteral("extract"), source, QStringLiteral("-o"), destination});
    ASSERT_TRUE(process.waitForStarted());
    const auto pid = pid_t(process.processId());
    // Held still while the signal is sent, so it lands in this phase.
    if (!holdInPhase(process, GetParam().phase, destination))
        GTEST_SKIP() << "the run ended before it reached the phase: no signal was sent";
    ::kill(pid, GetParam().signalNumber);
    ::kill(pid, SIGCONT);
    // A safety net only: the signal ends the run at once, however busy the
    // machine; how soon is the benchmark's to measure.
    const bool ended = process.waitForFinished(60'000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running a minute after the signal";
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), GetParam().signalNumber);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
    // No half movie: every file in the destination is a whole one.
    for (const QString &name : QDir(destination).entryList(QDir::Files))
        EXPECT_EQ(QFileInfo(destination + u'/' + name).size(), movies[0].size()) << qPrintable(name);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopSignal,
    ::testing::Values(SignalCase{.name = "InterruptInDiscovery", .signalNumber = SIGINT, .phase = Phase::Discovery},
                      SignalCase{.name = "TerminateInDiscovery", .signalNumber = SIGTERM, .phase = Phase::Discovery},
                      SignalCase{.name = "HangUpInDiscovery", .signalNumber = SIGHUP, .phase = Phase::Discovery},
                      SignalCase{.name = "QuitInDiscovery", .signalNumber = SIGQUIT, .phase = Phase::Discovery},
                      SignalCase{.name = "User1InDiscovery", .signalNumber = SIGUSR1, .phase = Phase::Discovery},
                      SignalCase{.name = "BrokenPipeInDiscovery", .signalNumber = SIGPIPE, .phase = Phase::Discovery},
                      SignalCase{.name = "InterruptInCopy", .signalNumber = SIGINT, .phase = Phase::Copy},
                      SignalCase{.name = "TerminateInCopy", .signalNumber = SIGTERM, .phase = Phase::Copy},
                      SignalCase{.name = "HangUpInCopy", .signalNumber = SIGHUP, .phase = Phase::Copy},
                      SignalCase{.name = "QuitInCopy", .signalNumber = SIGQUIT, .phase = Phase::Copy},
                      SignalCase{.name = "User1InCopy", .signalNumber = SIGUSR1, .phase = Phase::Copy},
                      SignalCase{.name = "BrokenPipeInCopy", .signalNumber = SIGPIPE, .phase = Phase::Copy}),
    CaseName());

} // namespace
