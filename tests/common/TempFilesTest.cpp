// Temporary movie files: where they go, how they are numbered, and that a
// name someone else holds, or has planted, is never written through.

#include "common/ProgramFolder.h"
#include "discovery/ExeScanner.h"
#include "common/TempFiles.h"

#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/SwfWriter.h"
#include "support/TestDialogs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace torvane;
using namespace torvane::test;

namespace {

class TempFiles : public PrivateTempFolder {
protected:
    MovieList scanOneMovie()
    {
        MovieList list;
        FindMoviesInExe(writeSource(QByteArray(100, 'x') + SwfWriter().end().bytes()), &list);
        return list;
    }
    TestDialogs dialogs;
};

TEST_F(TempFiles, NamesAreNumberedFromZeroInTheTemporaryFolder)
{
    EXPECT_EQ(MakeFreeTempFileName(QStringLiteral("~tmp"), QStringLiteral("swf")), tempPath("~tmp0.swf"));
    EXPECT_EQ(MakeFreeTempFileName(), tempPath("~0.tmp"));
    EXPECT_EQ(MakeFreeTempFileName(QStringLiteral("~"), QStringLiteral("rar")), tempPath("~0.rar"));
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(TempFiles, FolderEndingInASeparatorGetsNoSecondOne)
{
    qputenv("TMPDIR", QFile::encodeName(tempFolder() + "/"));
    EXPECT_EQ(MakeFreeTempFileName(QStringLiteral("~tmp"), QStringLiteral("swf")), tempFolder() + "/~tmp0.swf");
}

TEST_F(TempFiles, WithoutAUsableTemporaryFolderTheProgramFolderIsUsed)
{
    qputenv("TMPDIR", QFile::encodeName(tempPath("no such folder")));
    const QString name = MakeFreeTempFileName(QStringLiteral("~tmp"), QStringLiteral("swf"));
    EXPECT_TRUE(name.startsWith(ProgramFolder() + "/~tmp")) << name.toStdString();
    EXPECT_FALSE(ProgramFolder().endsWith('/'));
}

struct TakenCase {
    const char *name;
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
    if (QFileInfo(taken).isFile()) {
        EXPECT_EQ(ReadAll(taken), QByteArray("earlier run"));
    }
    EXPECT_TRUE(dialogs.fileErrors.isEmpty());
    ClearMovieList(&list);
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
    const QString name = CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), first);
    ASSERT_EQ(name, tempPath("~tmp0.swf"));
    first.write("mine");
    first.close();
    QFile second;
    EXPECT_EQ(CreateFreeTempFile(QStringLiteral("~tmp"), QStringLiteral("swf"), second), tempPath("~tmp1.swf"));
    EXPECT_EQ(ReadAll(name), QByteArray("mine"));
}

// Makes a folder refuse new entries, even to root where the file system
// allows it; false when neither way works here.
bool MakeFolderRefuseNewFiles(const QString &folder)
{
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString probe = folder + "/probe";
    QFile p(probe);
    if (!p.open(QIODevice::WriteOnly))
        return true;
    p.close();
    QFile::remove(probe);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                    && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    ::close(fd);
    return ok;
}

void LetFolderTakeFilesAgain(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(TempFiles, UnwritableTemporaryFolderIsReportedAndTheMovieLeftOut)
{
    const QString folder = tempPath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    qputenv("TMPDIR", QFile::encodeName(folder));
    if (!MakeFolderRefuseNewFiles(folder)) {
        LetFolderTakeFilesAgain(folder);
        GTEST_SKIP() << "cannot make a folder refuse new files here (root without the immutable attribute)";
    }
    MovieList list = scanOneMovie();
    LetFolderTakeFilesAgain(folder);
    EXPECT_EQ(list.size(), 0);
    ASSERT_EQ(dialogs.fileErrors.size(), 1);
    EXPECT_EQ(dialogs.fileErrors[0].path, folder + "/~tmp0.swf");
    EXPECT_FALSE(dialogs.fileErrors[0].cause.isEmpty());
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(TempFiles, FailedWriteIsReportedThePartialFileRemovedAndTheScanGoesOn)
{
    // A file-size limit makes the writes of the large movie fail (EFBIG),
    // as a full disk would; the small movie after it still fits.
    const QByteArray large = SwfWriter().tag(kTagDefineShape, QByteArray(100000, 'L')).end().bytes();
    const QByteArray small = SwfWriter().frameRate(0, 7).end().bytes();
    const QString source = writeSource(QByteArray(50, 'x') + large + small);
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    MovieList list;
    FindMoviesInExe(source, &list);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].info.frame_rate, 7);
    ASSERT_EQ(dialogs.fileErrors.size(), 1);
    EXPECT_EQ(dialogs.fileErrors[0].path, tempPath("~tmp0.swf"));
    EXPECT_EQ(dialogs.fileErrors[0].cause, SystemErrorText(EFBIG));
    // The failed file is gone, so the next movie took its number.
    EXPECT_EQ(list[0].temp_path, tempPath("~tmp0.swf"));
    EXPECT_EQ(tempEntries(), QStringList{"~tmp0.swf"});
    ClearMovieList(&list);
}

} // namespace
