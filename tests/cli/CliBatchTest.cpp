// torvane-cli over many sources at once: files and walked folders, results
// whole per source, the exit status and last line summing up the run.

#include "CliRunner.h"
#include "support/CaseName.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

using torvane::test::CliRun;
using torvane::test::ProjectorWriter;
using torvane::test::SwfWriter;

// A fake program of 2000 bytes with `movies` movies behind it, so the first movie starts at offset
// 2000. With 0 it is a program that holds no movie.
QByteArray Game(int movies)
{
    ProjectorWriter writer;
    writer.prefix(torvane::test::FakeProgramBytes(2000));
    // The frame count grows with the index, so no two movies of one source have the same bytes:
    // Game(3) holds movies of 1, 2 and 3 frames.
    for (int i = 0; i < movies; ++i)
        writer.movie(SwfWriter().frameCount(uint16_t(i + 1)).showFrame().end().bytes());
    return writer.bytes();
}

// CliRunner is a protected base, so its helpers can't be called from outside the class. The
// lambdas of the status cases are outside, hence the public write() and work(), which only pass
// the call on.
class CliBatch : public ::testing::Test, protected torvane::test::CliRunner {
protected:
    QString folder(const QString &name)
    {
        const QString path = workPath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Drops empty parts, so the newline that ends the output doesn't count as one more line.
    QStringList lines(const QString &text) { return text.split(u'\n', Qt::SkipEmptyParts); }

public:
    QString write(const QString &name, const QByteArray &bytes) { return writeFile(name, bytes); }
    QString work(const QString &name) { return workPath(name); }
};

// ---- Exit status and last line ---------------------------------------------

struct StatusCase {
    const char *name;
    // Writes the sources into the runner's folder; returns the arguments.
    std::function<QStringList(CliBatch &)> arguments;
    // In the cases below: 0 when a movie was found, 1 when none was, 2 when a path failed, even if
    // others held movies, and 3 when a movie was not written.
    int status;
    // Without the "torvane-cli: " in front, which the test adds.
    const char *lastLine;
};

class CliBatchStatus : public CliBatch, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CliBatchStatus, SumsUpTheRun)
{
    // The callback writes its sources while the arguments are being built, so they exist before
    // the program starts.
    const CliRun result = run(GetParam().arguments(*this));
    EXPECT_EQ(result.status, GetParam().status) << qPrintable(result.err);
    const QStringList err = result.err.split(u'\n', Qt::SkipEmptyParts);
    // Must stop the test here: last() may not be called on an empty list.
    ASSERT_FALSE(err.isEmpty());
    EXPECT_EQ(err.last(), QStringLiteral("torvane-cli: ") + QLatin1String(GetParam().lastLine));
    EXPECT_TRUE(tempFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CliBatchStatus, ::testing::Values(
    StatusCase{"MoviesInEverySource", [](CliBatch &cli) {
        return QStringList{"list", cli.write("a.exe", Game(2)), cli.write("b.exe", Game(1))};
    }, 0, "2 sources, 3 movies, 0 errors"},
    StatusCase{"SomeWithoutMoviesIsStillSuccess", [](CliBatch &cli) {
        return QStringList{"list", cli.write("a.exe", Game(1)), cli.write("b.exe", QByteArray(3000, 'x'))};
    }, 0, "2 sources, 1 movie, 0 errors"},
    StatusCase{"NoMovieAnywhere", [](CliBatch &cli) {
        return QStringList{"list", cli.write("a.exe", QByteArray(10, 'x')), cli.write("b.exe", QByteArray(20, 'y'))};
    }, 1, "2 sources, 0 movies, 0 errors"},
    StatusCase{"MissingPathAmongGoodOnes", [](CliBatch &cli) {
        // The missing path counts as an error and not as a source, so two paths give "1 source".
        return QStringList{"list", "--jsonl", cli.write("a.exe", Game(1)), cli.work("missing.exe")};
    }, 2, "1 source, 1 movie, 1 error"},
    StatusCase{"MoviesAlreadyExtracted", [](CliBatch &cli) {
        const QString a = cli.write("a.exe", Game(1));
        const QString b = cli.write("b.exe", Game(2));
        QDir().mkpath(cli.work("a"));
        // Takes the name that the first movie of a.exe would be extracted to. The other two movies
        // are still written, so one of three is left over. The file is closed when the lambda
        // returns, before the run.
        QFile existing(cli.work("a/a[0].swf"));
        existing.open(QIODevice::WriteOnly);
        return QStringList{"extract", a, b};
    }, 3, "2 sources, 3 movies, 0 errors, 1 movie not written"}),
    torvane::test::CaseName());

// ---- Folders, order, output ---------------------------------------------------

TEST_F(CliBatch, WalksFoldersWithoutFollowingLinksAndKeepsEachSourceWhole)
{
    const QString root = folder(QStringLiteral("tree"));
    folder(QStringLiteral("tree/b/c"));
    const QString outside = writeFile(QStringLiteral("outside.exe"), Game(3));
    writeFile(QStringLiteral("tree/a.exe"), Game(1));
    writeFile(QStringLiteral("tree/b/c/deep.exe"), Game(2));
    // Has no movie and so no table, but still counts: it is the third source in the last line.
    writeFile(QStringLiteral("tree/b/empty.dat"), QByteArray());
    // If this link were followed, the three movies outside the tree would be added to the totals.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(root + "/b/out.exe").constData()), 0);
    // Leads from tree/b/c back to tree/b, a loop. Following it would reach deep.exe again, which
    // the count of "deep[" below would show.
    ASSERT_EQ(::symlink("..", QFile::encodeName(root + "/b/c/up").constData()), 0);

    // One job and four must give the same output, so the order can't depend on which source is
    // finished first.
    for (const char *jobs : {"1", "4"}) {
        const CliRun result = run({"list", root, "--jobs", jobs});
        EXPECT_EQ(result.status, 0) << qPrintable(result.err);
        // In the order of the walk, each table under its source's name.
        const QStringList out = lines(result.out);
        // Two headings, one movie of a.exe and two of deep.exe. The indexing below relies on this
        // size.
        ASSERT_EQ(out.size(), 5) << qPrintable(result.out);
        EXPECT_EQ(out[0], root + QStringLiteral("/a.exe:"));
        EXPECT_TRUE(out[1].startsWith(QStringLiteral("0  a[0].swf  offset 2000  FWS")));
        EXPECT_EQ(out[2], root + QStringLiteral("/b/c/deep.exe:"));
        EXPECT_TRUE(out[3].startsWith(QStringLiteral("0  deep[0].swf")));
        EXPECT_TRUE(out[4].startsWith(QStringLiteral("1  deep[1].swf")));
        EXPECT_EQ(result.out.count(QStringLiteral("deep[")), 2);
        EXPECT_FALSE(result.out.contains(QStringLiteral("outside")));
        EXPECT_EQ(result.err, QStringLiteral("torvane-cli: 3 sources, 3 movies, 0 errors\n"));
    }
}

TEST_F(CliBatch, JsonLinesHoldOneWholeObjectPerSource)
{
    QStringList args{"list", "--jsonl", "-j", "3"};
    // Movie counts run 0, 1, 2, 3 three times over, which makes 18 movies. Sources without a movie
    // must have their line too.
    for (int i = 0; i < 12; ++i)
        args.append(writeFile(QStringLiteral("game%1.exe").arg(i), Game(i % 4)));
    const CliRun result = run(args);
    EXPECT_EQ(result.status, 0);
    const QStringList out = lines(result.out);
    ASSERT_EQ(out.size(), 12);
    QStringList sources;
    for (const QString &line : out) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(line);
        // Reads the number back from the file name, so lines may come in any order: "game10.exe"
        // gives 10, and 10 % 4 means two movies.
        const int index = object[u"source"].toString().section(u'/', -1).mid(4).section(u'.', 0, 0).toInt();
        EXPECT_EQ(object[u"movies"].toArray().size(), index % 4);
        sources.append(object[u"source"].toString());
    }
    sources.sort();
    // Skips "list", "--jsonl", "-j" and "3", leaving the paths. With both lists sorted, a source
    // that is missing or reported twice makes them differ.
    QStringList expected = args.mid(4);
    expected.sort();
    EXPECT_EQ(sources, expected);
    // Not a terminal: nothing but the last line on stderr.
    EXPECT_EQ(result.err, QStringLiteral("torvane-cli: 12 sources, 18 movies, 0 errors\n"));
}

TEST_F(CliBatch, ExtractsEachSourceIntoItsOwnFolderUnderTheOneGiven)
{
    folder(QStringLiteral("x"));
    folder(QStringLiteral("y"));
    const QString first = writeFile(QStringLiteral("x/game.exe"), Game(1));
    const QString second = writeFile(QStringLiteral("y/game.exe"), Game(2));
    const QString other = writeFile(QStringLiteral("y/other.bin"), Game(1));
    const CliRun result = run({"extract", "-o", "out", first, second, other});
    ASSERT_EQ(result.status, 0) << qPrintable(result.err);
    EXPECT_TRUE(QFile::exists(workPath("out/game/game[0].swf")));
    // Both sources are called game.exe, so the second one's folder gets a number instead of mixing
    // its movies with the first one's.
    EXPECT_TRUE(QFile::exists(workPath("out/game (2)/game[1].swf")));
    EXPECT_TRUE(QFile::exists(workPath("out/other/other[0].swf")));
    EXPECT_EQ(result.out.count(QStringLiteral("wrote ")), 4);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(CliBatch, UnreadableEntriesAreReportedAndSkipped)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file whatever its mode";
    const QString root = folder(QStringLiteral("tree"));
    writeFile(QStringLiteral("tree/good.exe"), Game(1));
    const QString locked = writeFile(QStringLiteral("tree/locked.exe"), Game(1));
    const QString closed = folder(QStringLiteral("tree/closed"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // Without read and execute permission the folder can be neither listed nor entered.
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::WriteOwner));
    const CliRun result = run({"list", root});
    // Comes before the checks, so the folder can be opened again whatever they find.
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(closed + QStringLiteral(": ")));
    EXPECT_TRUE(result.err.contains(locked + QStringLiteral(": ")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("good[0].swf")));
    // The locked file and the closed folder are an error each and not sources, which leaves
    // good.exe as the only one.
    EXPECT_TRUE(result.err.endsWith(QStringLiteral("torvane-cli: 1 source, 1 movie, 2 errors\n")));
}

} // namespace
