// Runs build/bin/torvane-cli on projectors made by the test writers and
// checks what it prints, what it writes, its exit status and that it leaves
// no temporary movie file behind.

#include "CliRunner.h"
#include "support/ByteWriting.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace {

using torvane::test::CliRun;

class CliProcess : public ::testing::Test, protected torvane::test::CliRunner {};

using torvane::test::NoiseBytes;
using torvane::test::SmallMovie;
using torvane::test::SwfWriter;

constexpr qsizetype kPrefixLength = 3000;

QByteArray Projector(const QList<QByteArray> &movies)
{
    return torvane::test::ProjectorOf(movies, kPrefixLength);
}

TEST_F(CliProcess, HelpAndVersionSucceed)
{
    const CliRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("torvane-cli extract PATH... [-o DIR]")));
    const CliRun version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("torvane-cli ")));
}

TEST_F(CliProcess, BadUsageExitsTwoWithOneLineOnStderr)
{
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("list")},
                                    QStringList{QStringLiteral("frob"), QStringLiteral("x.exe")}}) {
        const CliRun result = run(args);
        EXPECT_EQ(result.status, 2) << qPrintable(args.join(u' '));
        EXPECT_EQ(result.err.count(u'\n'), 1) << qPrintable(result.err);
        EXPECT_TRUE(result.out.isEmpty());
    }
}

TEST_F(CliProcess, MissingSourceIsAnError)
{
    const CliRun result = run({QStringLiteral("list"), workPath(QStringLiteral("absent.exe"))});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("No such file or directory")));
}

TEST_F(CliProcess, SourceWithoutMoviesExitsOneAndStillPrintsTheJsonObject)
{
    const QString source = writeFile(QStringLiteral("empty.exe"), QByteArray(5000, 'x'));
    const CliRun result = run({QStringLiteral("list"), source, QStringLiteral("--json")});
    EXPECT_EQ(result.status, 1);
    const QJsonObject root = QJsonDocument::fromJson(result.out.toUtf8()).object();
    EXPECT_EQ(root[u"source"].toString(), source);
    EXPECT_EQ(root[u"route"].toString(), QStringLiteral("exe"));
    EXPECT_TRUE(root[u"movies"].isArray());
    EXPECT_TRUE(root[u"movies"].toArray().isEmpty());
    EXPECT_EQ(result.err.count(u'\n'), 1);
}

TEST_F(CliProcess, ListsEveryMovieWithItsFacts)
{
    SwfWriter plain;
    plain.version(9).frameRect({0, 11000, 0, 8019}).frameRate(128, 24).frameCount(7).showFrame().end();
    SwfWriter packed = plain;
    packed.compressed().version(10);
    const QByteArray plainMovie = plain.bytes();
    const QString source = writeFile(QStringLiteral("Space Game.exe"),
                                     Projector({plainMovie, packed.bytes()}));

    const CliRun result = run({QStringLiteral("list"), QStringLiteral("--json"), source});
    ASSERT_EQ(result.status, 0) << qPrintable(result.err);
    const QJsonObject root = QJsonDocument::fromJson(result.out.toUtf8()).object();
    EXPECT_EQ(root[u"route"].toString(), QStringLiteral("exe"));
    const QJsonArray movies = root[u"movies"].toArray();
    ASSERT_EQ(movies.size(), 2);
    const QJsonObject first = movies[0].toObject();
    EXPECT_EQ(first[u"name"].toString(), QStringLiteral("Space Game[0].swf"));
    EXPECT_EQ(first[u"offset"].toInteger(), kPrefixLength);
    EXPECT_EQ(first[u"signature"].toString(), QStringLiteral("FWS"));
    EXPECT_EQ(first[u"version"].toInt(), 9);
    EXPECT_EQ(first[u"file_length"].toInt(), plainMovie.size());
    EXPECT_EQ(first[u"compressed"], QJsonValue(false));
    EXPECT_EQ(first[u"frame_width"].toInt(), 550);
    EXPECT_EQ(first[u"frame_height"].toInt(), 400);
    EXPECT_EQ(first[u"frame_rate"].toInt(), 24);
    EXPECT_EQ(first[u"frame_count"].toInt(), 7);
    const QJsonObject second = movies[1].toObject();
    EXPECT_EQ(second[u"index"].toInt(), 1);
    EXPECT_EQ(second[u"offset"].toInteger(), kPrefixLength + plainMovie.size());
    EXPECT_EQ(second[u"signature"].toString(), QStringLiteral("CWS"));
    EXPECT_EQ(second[u"compressed"], QJsonValue(true));

    const CliRun table = run({QStringLiteral("list"), source});
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out.count(u'\n'), 2);
    EXPECT_TRUE(table.out.startsWith(QStringLiteral("0  Space Game[0].swf  offset 3000  FWS")));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(CliProcess, ExtractsBesideTheSourceAndNeverOverwrites)
{
    const QByteArray first = SmallMovie();
    const QByteArray second = SmallMovie(99);
    const QString source = writeFile(QStringLiteral("game.v2.exe"), Projector({first, second}));

    const CliRun result = run({QStringLiteral("extract"), source});
    ASSERT_EQ(result.status, 0) << qPrintable(result.err);
    const QString folder = workPath(QStringLiteral("game.v2"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/game.v2[0].swf")), first);
    EXPECT_EQ(readFile(folder + QStringLiteral("/game.v2[1].swf")), second);
    EXPECT_EQ(result.out.count(QStringLiteral("wrote ")), 2);

    const CliRun again = run({QStringLiteral("extract"), source});
    EXPECT_EQ(again.status, 3);
    EXPECT_TRUE(again.out.contains(QStringLiteral("game.v2[0].swf: already exists\n")));
    EXPECT_TRUE(again.out.contains(QStringLiteral("game.v2[1].swf: already exists\n")));
    EXPECT_EQ(again.err.count(u'\n'), 1);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(CliProcess, CreatesANamedFolderWithEveryLevelWithoutAsking)
{
    const QByteArray movie = SmallMovie();
    const QString source = writeFile(QStringLiteral("game.exe"), Projector({movie}));

    const CliRun result = run({QStringLiteral("extract"), source, QStringLiteral("-o"),
                               QStringLiteral("out/deeper")});  // relative to the working folder
    ASSERT_EQ(result.status, 0) << qPrintable(result.err);
    EXPECT_EQ(readFile(workPath(QStringLiteral("out/deeper/game[0].swf"))), movie);
}

// A source named relative to the working folder is the file there: listed
// under its absolute path, extracted beside it.
TEST_F(CliProcess, RelativeSourceIsMadeAbsolute)
{
    const QByteArray movie = SmallMovie();
    QDir(workPath({})).mkpath(QStringLiteral("demo"));
    writeFile(QStringLiteral("demo/Space Game.exe"), Projector({movie}));

    const CliRun listed =
        run({QStringLiteral("list"), QStringLiteral("--json"), QStringLiteral("demo/Space Game.exe")});
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    EXPECT_EQ(QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"source"].toString(),
              workPath(QStringLiteral("demo/Space Game.exe")));

    const CliRun extracted =
        run({QStringLiteral("extract"), QStringLiteral("./demo/../demo/Space Game.exe")});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    EXPECT_EQ(extracted.out,
              QStringLiteral("wrote %1\n").arg(workPath(QStringLiteral("demo/Space Game/Space Game[0].swf"))));
    EXPECT_EQ(readFile(workPath(QStringLiteral("demo/Space Game/Space Game[0].swf"))), movie);
}

TEST_F(CliProcess, FolderThatCannotBeMadeIsAnError)
{
    const QString source = writeFile(QStringLiteral("game.exe"), Projector({SmallMovie()}));
    writeFile(QStringLiteral("taken"), "a file");

    const CliRun result = run({QStringLiteral("extract"), source, QStringLiteral("-o"),
                               workPath(QStringLiteral("taken/out"))});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("File exists")));
    EXPECT_EQ(result.err.count(u'\n'), 1);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(CliProcess, ListingWritesNoTemporaryFile)
{
    const QByteArray compressed = SwfWriter().compressed().frameCount(3).showFrame().end().bytes();
    const QString source = writeFile(QStringLiteral("game.exe"), Projector({SmallMovie(), compressed}));

    const CliRun listed = run({QStringLiteral("list"), source});
    EXPECT_EQ(listed.status, 0) << qPrintable(listed.err);
    EXPECT_EQ(listed.out.count(u'\n'), 2);
    EXPECT_TRUE(listed.out.contains(QStringLiteral("compressed")));
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
    EXPECT_TRUE(QDir(tempFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                           QDir::System));

    // At no moment either: a temporary folder that takes no file changes
    // nothing. Nothing can be created in /proc, not even by root.
    const CliRun unwritable = run({QStringLiteral("list"), source}, QStringLiteral("/proc"));
    EXPECT_EQ(unwritable.status, 0) << qPrintable(unwritable.err);
    EXPECT_EQ(unwritable.out, listed.out);
}

TEST_F(CliProcess, TemporaryFolderThatTakesNoFileIsAnError)
{
    // Nothing can be created in /proc, not even by root; to anyone else it
    // does not even look writable, and /tmp is taken instead.
    if (::access("/proc", W_OK) != 0)
        GTEST_SKIP() << "/proc is not writable-looking to this user: /tmp is used instead";
    const QString source = writeFile(QStringLiteral("game.exe"), Projector({SmallMovie()}));
    const CliRun result = run({QStringLiteral("extract"), source}, QStringLiteral("/proc"));
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("/proc/: "))) << qPrintable(result.err);
}

TEST_F(CliProcess, InterruptionRemovesTheTemporaryMovies)
{
    // Movies that take a while to re-compress, so the signal arrives while
    // discovery is still writing temporary files.
    QList<QByteArray> movies;
    for (int i = 0; i < 3; ++i) {
        movies.append(SwfWriter()
                          .compressed()
                          .tag(87, NoiseBytes(1024 * 1024, uint32_t(i + 1)))
                          .showFrame()
                          .end()
                          .bytes());
    }
    const QString source = writeFile(QStringLiteral("big.exe"), Projector(movies));

    for (int signalNumber : {SIGINT, SIGTERM}) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(TORVANE_CLI_PATH), {QStringLiteral("extract"), source});
        ASSERT_TRUE(process.waitForStarted());
        const qint64 pid = process.processId();
        bool finished = false;
        while (tempFiles().isEmpty() && !finished)
            finished = process.waitForFinished(1);
        if (finished)
            GTEST_SKIP() << "the run ended before its first temporary movie was seen: no signal was sent";
        ::kill(pid_t(pid), signalNumber);
        ASSERT_TRUE(process.waitForFinished(120'000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
    }
}

} // namespace
