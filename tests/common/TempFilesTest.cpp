// Temporary movie files: where they go, how they are numbered, and that a
// name someone else holds, or has planted, is never written through.

#include "common/ProgramFolder.h"
#include "discovery/SourceScan.h"
#include "common/TempFiles.h"

#include "support/CaseName.h"
#include "support/FileSizeLimit.h"
#include "support/PrivateTempFolder.h"
#include "support/SwfWriter.h"
#include "common/UserDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// Gives the tests below a private temporary folder and one shared way to run a scan. scanOneMovie
// returns the movie list and leaves the scan's report in the fixture, so a test can check both; a
// further call replaces the report.
class TempFiles : public PrivateTempFolder {
protected:
    MovieList scanOneMovie()
    {
        MovieList list;
        // The movie stands after 100 filler bytes, so the scan has to find it inside the file and
        // not at its start.
        report = FindMoviesInExe(writeSource(QByteArray(100, 'x') + SwfWriter().end().bytes()), &list);
        return list;
    }
    SourceReport report;
};

TEST_F(TempFiles, NamesAreNumberedFromZeroInTheTemporaryFolder)
{
    EXPECT_EQ(MakeFreeTempFileName(QStringLiteral("~tmp"), QStringLiteral("swf")), tempPath("~tmp0.swf"));
    EXPECT_EQ(MakeFreeTempFileName(), tempPath("~0.tmp"));
    EXPECT_EQ(MakeFreeTempFileName(QStringLiteral("~"), QStringLiteral("rar")), tempPath("~0.rar"));
    // The calls above only propose names. None of them may leave a file behind, or the next
    // request would find that number taken.
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(TempFiles, FolderEndingInASeparatorGetsNoSecondOne)
{
    qputenv("TMPDIR", QFile::encodeName(tempFolder() + "//"));
    EXPECT_EQ(TempFolder(), tempFolder() + "/");
    EXPECT_TRUE(RunTempFolder().path.startsWith(tempFolder() + "/torvane-")) << RunTempFolder().path.toStdString();
    // The path ends in a single separator. The leftover cases below rely on it when they append
    // "container-..." straight to the path.
    EXPECT_FALSE(RunTempFolder().path.endsWith("//"));
}

struct TmpdirCase {
    const char *name;
    // Takes the private folder because the missing path is built inside it. A null pointer and a
    // function returning an empty array are different cases: the first removes the variable, the
    // second sets it to nothing. The rows' lambdas capture nothing, which lets them convert to
    // this plain pointer.
    QByteArray (*value)(const QString &tempFolder);  // nullptr: unset
};

class UnusableTmpdir : public TempFiles, public ::testing::WithParamInterface<TmpdirCase> {};

TEST_P(UnusableTmpdir, FallsBackToSlashTmpNeverTheProgramFolder)
{
    if (GetParam().value)
        qputenv("TMPDIR", GetParam().value(tempFolder()));
    else
        qunsetenv("TMPDIR");
    EXPECT_EQ(TempFolder(), QStringLiteral("/tmp/"));
    EXPECT_FALSE(RunTempFolder().path.startsWith(ProgramFolder())) << RunTempFolder().path.toStdString();
    // The fallback puts this run folder in the machine's real /tmp, outside the fixture's private
    // folder, so the test removes it itself.
    RemoveRunTempFolder();
}

// A relative value would depend on the working directory, and /proc/self/exe exists yet is a file,
// so a check for existence alone would accept it.
INSTANTIATE_TEST_SUITE_P(
    Values, UnusableTmpdir,
    ::testing::Values(TmpdirCase{.name = "Unset", .value = nullptr},
                      TmpdirCase{.name = "Empty", .value = [](const QString &) { return QByteArray(); }},
                      TmpdirCase{.name = "Relative", .value = [](const QString &) { return QByteArray("tmp"); }},
                      TmpdirCase{.name = "Missing",
                                 .value = [](const QString &folder) { return QFile::encodeName(folder + "/absent"); }},
                      TmpdirCase{.name = "AFile",
                                 .value = [](const QString &) { return QByteArray("/proc/self/exe"); }}),
    CaseName());

TEST_F(TempFiles, RunFolderIsPrivateAndItsFilesTooEvenFromAPublicSource)
{
    QFile file;
    const CreatedTempFile created = CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), file);
    ASSERT_TRUE(created) << created.error;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(RunTempFolder().path).constData(), &st), 0);
    // The mask 07777 keeps the set-user, set-group and sticky bits along with the nine permission
    // bits, so 0700 with one of those added fails too.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(created.path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(TempFiles, LeftoversOfEarlierRunsInTheTemporaryFolderAreLeftAloneAndSkipNothing)
{
    for (int n = 0; n < 3; ++n) {
        // These files lie in the temporary folder itself, while tempPath names files in the run's
        // own folder. The names ~tmp0 to ~tmp2 therefore do not collide, and the movie still gets
        // number 0.
        QFile stale(tempFolder() + QStringLiteral("/~tmp%1.swf").arg(n));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("earlier run");
    }
    MovieList list = scanOneMovie();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].temp_path, tempPath("~tmp0.swf"));
    // Clearing comes before the last check, so that check also shows that clearing leaves the file
    // of the earlier run in place.
    ClearMovieList(&list);
    EXPECT_EQ(ReadAll(tempFolder() + "/~tmp2.swf"), QByteArray("earlier run"));
}

TEST_F(TempFiles, NumberingGoesOnFromTheLastNameAndStartsAgainOnceTheFilesAreGone)
{
    QStringList names;
    for (int n = 0; n < 4; ++n) {
        QFile file;
        // The file object closes at the end of its pass, but the file stays on disk and keeps its
        // number taken, so four passes give ~tmp0 to ~tmp3.
        names.append(CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), file).path);
    }
    EXPECT_EQ(names.last(), tempPath("~tmp3.swf"));
    // The newest file removed (a failed write): its number is free again.
    ASSERT_TRUE(QFile::remove(names.last()));
    EXPECT_EQ(MakeFreeTempFileName(QStringLiteral("~tmp"), QStringLiteral("swf")), tempPath("~tmp3.swf"));
    // All removed (the list was cleared): numbering starts at zero.
    for (const QString &name : names)
        QFile::remove(name);
    // With all four gone the next file is ~tmp0 and not ~tmp4. It is really created, so the check
    // after it shows that an existing ~tmp0.swf does not move the number of ~0.rar.
    QFile file;
    EXPECT_EQ(CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), file).path, tempPath("~tmp0.swf"));
    // Other prefixes and extensions keep their own numbers.
    EXPECT_EQ(MakeFreeTempFileName(QStringLiteral("~"), QStringLiteral("rar")), tempPath("~0.rar"));
}

TEST_F(TempFiles, RemovingTheRunFolderTakesEverythingInItAndTheNextUseMakesANewOne)
{
    QFile file;
    const CreatedTempFile created = CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), file);
    ASSERT_TRUE(created);
    file.close();
    // The path is saved before the removal because RunTempFolder makes a new folder when none is
    // there. The check for an empty temporary folder has to precede the last call for the same
    // reason.
    const QString folder = RunTempFolder().path;
    RemoveRunTempFolder();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QDir(tempFolder()).isEmpty());
    EXPECT_NE(RunTempFolder().path, folder);
}

// What a run leaves in its folder besides movies: a container's private
// folder holding a copied installer, and the trees helpers unpack into it.
struct LeftoverCase {
    const char *name;
    // runFolder arrives with its trailing separator, so names are appended directly. outside is
    // the folder of the file that must survive; the link case alone uses it.
    void (*make)(const QString &runFolder, const QString &outside);
};

class RunFolderLeftovers : public TempFiles, public ::testing::WithParamInterface<LeftoverCase> {};

void WriteFile(const QString &path, const QByteArray &bytes = QByteArray(64, 'x'))
{
    QFile file(path);
    // A failed ASSERT returns from this helper only: the caller goes on, with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

TEST_P(RunFolderLeftovers, RemovingTheRunFolderTakesTheWholeTreeAndNothingOutsideIt)
{
    const TempPathResult folder = RunTempFolder();
    ASSERT_TRUE(folder) << folder.error;
    // Beside the sources, outside the temporary folder.
    const QString keep = writeSource(QByteArray(64, 'k'), QStringLiteral("keep"));
    // The link case builds its target as outside + "/keep", so that literal and the name given to
    // writeSource above have to stay the same.
    GetParam().make(folder.path, QFileInfo(keep).path());

    RemoveRunTempFolder();

    EXPECT_FALSE(QFileInfo::exists(folder.path));
    EXPECT_TRUE(QDir(tempFolder()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(keep)) << "a link was followed out of the run's folder";
}

INSTANTIATE_TEST_SUITE_P(
    Trees, RunFolderLeftovers,
    ::testing::Values(
        LeftoverCase{.name = "ContainerFolderWithACopiedInstaller",
                     .make = [](const QString &run, const QString &) {
                         ASSERT_TRUE(QDir(run).mkdir("container-AbC123"));
                         WriteFile(run + "container-AbC123/setup.exe", QByteArray(1 << 20, 'M'));
                     }},
        LeftoverCase{.name = "DeepUnpackedTree",
                     .make = [](const QString &run, const QString &) {
                         const QString deep = run + "container-x/app/{app}/data/a/b/c/d/e/f";
                         ASSERT_TRUE(QDir().mkpath(deep));
                         // Climbs from the deepest folder to container-x and puts a file in each
                         // of the ten levels. One step further the path is the run folder without
                         // its separator, one character shorter than run, which ends the loop.
                         for (QString level = deep; level.size() >= run.size(); level = QFileInfo(level).path())
                             WriteFile(level + "/file.bin");
                     }},
        LeftoverCase{.name = "ManyEntriesInOneFolder",
                     .make = [](const QString &run, const QString &) {
                         ASSERT_TRUE(QDir(run).mkdir("container-many"));
                         for (int i = 0; i < 500; ++i)
                             WriteFile(run + QStringLiteral("container-many/member-with-a-long-name-%1.swf").arg(i));
                     }},
        LeftoverCase{.name = "EmptySubfolders",
                     .make = [](const QString &run, const QString &) {
                         ASSERT_TRUE(QDir().mkpath(run + "container-e/one/two"));
                         ASSERT_TRUE(QDir().mkpath(run + "container-f"));
                     }},
        LeftoverCase{.name = "LinksToAFolderAndAFileOutside",
                     .make = [](const QString &run, const QString &outside) {
                         // Removal has to delete the links without entering them. Going through
                         // folder-link would reach the keep file, whose survival the test checks
                         // at the end.
                         ASSERT_TRUE(QDir(run).mkdir("container-l"));
                         ASSERT_TRUE(QFile::link(outside, run + "container-l/folder-link"));
                         ASSERT_TRUE(QFile::link(outside + "/keep", run + "container-l/file-link"));
                     }}),
    CaseName());

TEST_F(TempFiles, RunFolderThatCannotBeMadeSaysWhyAndWhere)
{
    // A usable folder whose name leaves no room for the run folder's.
    QString base = tempFolder();
    // Nests folders until the path is exactly PATH_MAX - 8 long, with names of at most 200
    // characters. With PATH_MAX 4096 and a start of 50, twenty passes add 201 each and reach 4070;
    // the last adds a slash and 17 letters, giving 4088. A slash and "torvane-" then make 4097,
    // over the limit.
    while (base.size() < PATH_MAX - 8) {
        base += '/' + QString(std::min<qsizetype>(200, PATH_MAX - 8 - base.size() - 1), 'd');
        ASSERT_EQ(::mkdir(QFile::encodeName(base).constData(), 0700), 0) << errno;
    }
    qputenv("TMPDIR", QFile::encodeName(base));
    // The long folder itself is usable, so it must not be replaced by /tmp, where making the run
    // folder would succeed and the test would prove nothing.
    ASSERT_EQ(TempFolder(), base + '/');

    const TempPathResult folder = RunTempFolder();
    EXPECT_FALSE(folder);
    EXPECT_EQ(folder.error, ENAMETOOLONG);
    // On failure path holds the folder in which the run folder was to be made, and error the errno
    // value.
    EXPECT_EQ(folder.path, base + '/');
}

struct TakenCase {
    const char *name;
    // path is the name to occupy. victim is a file in the source folder that does not exist and
    // must still not exist after the scan.
    void (*take)(const QString &path, const QString &victim);
};

class TakenName : public TempFiles, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(TakenName, FirstMovieGoesToTheNextNumberAndTheTakenNameIsUntouched)
{
    const QString taken = tempPath("~tmp0.swf");
    const QString victim = sourcePath("victim.txt");
    GetParam().take(taken, victim);
    MovieList list = scanOneMovie();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].temp_path, tempPath("~tmp1.swf"));
    EXPECT_FALSE(QFile::exists(victim));  // nothing written through a planted link
    // isFile follows links, so it is false both for the folder and for the link without a target.
    // The content check is left to the row that writes a file, and the two texts have to match.
    if (QFileInfo(taken).isFile()) {
        EXPECT_EQ(ReadAll(taken), QByteArray("earlier run"));
    }
    EXPECT_EQ(report.fileErrorCount(), 0);
    ClearMovieList(&list);
    // exists follows links too and is false for a link whose target is absent, so isSymLink is
    // needed to see that the planted link is still there after clearing.
    EXPECT_TRUE(QFileInfo(taken).exists() || QFileInfo(taken).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(
    Names, TakenName,
    ::testing::Values(
        TakenCase{.name = "FileLeftByAnEarlierRun",
                  .take = [](const QString &path, const QString &) {
                      QFile f(path);
                      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                      f.write("earlier run");
                  }},
        TakenCase{.name = "FolderOfThatName",
                  .take = [](const QString &path, const QString &) { ASSERT_TRUE(QDir().mkdir(path)); }},
        TakenCase{.name = "SymlinkToAFileNotYetThere",
                  .take = [](const QString &path, const QString &victim) {
                      ASSERT_TRUE(QFile::link(victim, path));
                  }}),
    CaseName());

TEST_F(TempFiles, NameTakenAfterTheProbeIsNotTruncated)
{
    // Another process wins the race for ~tmp0.swf: creation skips to ~tmp1.
    QFile first;
    const QString name = CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), first).path;
    ASSERT_EQ(name, tempPath("~tmp0.swf"));
    first.write("mine");
    // Closing flushes the bytes, so the ReadAll below finds them on disk. A second creation that
    // opened the same name with truncation would lose them.
    first.close();
    QFile second;
    EXPECT_EQ(CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), second).path, tempPath("~tmp1.swf"));
    EXPECT_EQ(ReadAll(name), QByteArray("mine"));
}

TEST_F(TempFiles, FailedWriteIsReportedThePartialFileRemovedAndTheScanGoesOn)
{
    // A file-size limit makes the writes of the large movie fail (EFBIG),
    // as a full disk would; the small movie after it still fits.
    const QByteArray large = SwfWriter().tag(kTagDefineShape, QByteArray(100000, 'L')).end().bytes();
    const QByteArray small = SwfWriter().frameRate(0, 7).end().bytes();
    // The source is written before the limit is set, because its 100000-byte tag alone puts it far
    // over 4096 bytes.
    const QString source = writeSource(QByteArray(50, 'x') + large + small);
    MovieList list;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.set());
        report = FindMoviesInExe(source, &list);
    }

    ASSERT_EQ(list.size(), 1);
    // Only the small movie was given frame rate 7, so this tells which of the two survived.
    EXPECT_EQ(list[0].info.frame_rate, 7);
    ASSERT_EQ(report.problems().size(), 1);
    EXPECT_EQ(report.problems()[0].kind, SourceProblem::Kind::TempFileUnwritten);
    // The problem keeps the path that failed, although the later movie now holds a good file under
    // the same path.
    EXPECT_EQ(report.problems()[0].path, tempPath("~tmp0.swf"));
    EXPECT_EQ(report.problems()[0].cause, SystemErrorText(EFBIG));
    // The failed file is gone, so the next movie took its number.
    EXPECT_EQ(list[0].temp_path, tempPath("~tmp0.swf"));
    EXPECT_EQ(tempEntries(), QStringList{"~tmp0.swf"});
    ClearMovieList(&list);
}

} // namespace
