/*
 * Checks the creation of nested folders on a real disk, and the question and error boxes shown
 * around it. CreateDirectoryTree reports failure by returning false and leaving a code in errno,
 * which GetLastErrorText turns into words; EnsureDirectory joins the two, asking first and then
 * showing that text if creation fails. Since errno is shared by the whole process thread, tests
 * that check it after a call clear it just before. The expected wording is that of a POSIX system
 * with English messages.
 */
#include "output/DirectoryCreation.h"
#include "output/MessageBoxes.h"

#include "support/TestDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace torvane {
namespace {

using test::TestDialogs;

class DirectoryCreation : public ::testing::Test {
protected:
    // Plain joining keeps the separators exactly as given, which the tests with a final or a
    // doubled slash depend on.
    QString path(const QString &relative) const { return m_dir.path() + u'/' + relative; }

    void makeFile(const QString &relative)
    {
        QFile file(path(relative));
        // A failed assertion here returns from this helper only; the calling test runs on. The
        // file is left empty and closes when the object goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Each test has its own fixture object, so it starts with an empty folder, which is removed
    // with its contents when the test ends.
    QTemporaryDir m_dir;
};

TEST_F(DirectoryCreation, CreatesEveryMissingLevel)
{
    const QString target = path(QStringLiteral("a/b/c"));
    ASSERT_TRUE(CreateDirectoryTree(target));
    EXPECT_TRUE(PathIsDirectory(path(QStringLiteral("a"))));
    EXPECT_TRUE(PathIsDirectory(path(QStringLiteral("a/b"))));
    EXPECT_TRUE(PathIsDirectory(target));
}

TEST_F(DirectoryCreation, AcceptsAFinalSeparatorAndExistingLevels)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("a")));
    EXPECT_TRUE(CreateDirectoryTree(path(QStringLiteral("a/b/"))));
    EXPECT_TRUE(PathIsDirectory(path(QStringLiteral("a/b"))));
    // By now each level exists, so creating the same tree again must count as success.
    EXPECT_TRUE(CreateDirectoryTree(path(QStringLiteral("a/b"))));
}

TEST_F(DirectoryCreation, StopsAtALevelThatIsAFile)
{
    makeFile(QStringLiteral("file"));
    errno = 0;
    EXPECT_FALSE(CreateDirectoryTree(path(QStringLiteral("file/b/c"))));
    // The code belongs to the level "file" itself: the walk ends there instead of trying "file/b",
    // which would give a different error.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("file/b"))));
}

TEST_F(DirectoryCreation, KeepsLevelsMadeBeforeAFailure)
{
    // Common file systems limit a name to 255 bytes, so 300 letters make the third level fail
    // after x and y have been made. Those two stay, as nothing is rolled back.
    const QString tooLong(300, u'n');
    errno = 0;
    EXPECT_FALSE(CreateDirectoryTree(path(QStringLiteral("x/y/") + tooLong + QStringLiteral("/z"))));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(PathIsDirectory(path(QStringLiteral("x/y"))));
}

TEST_F(DirectoryCreation, RefusesAMalformedPathBeforeCreatingAnything)
{
    errno = 0;
    EXPECT_FALSE(CreateDirectoryTree(path(QStringLiteral("new//x"))));
    EXPECT_EQ(errno, kInvalidPathError);
    // The first level is well formed on its own, so its absence shows that the whole path is
    // judged before any level is made.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new"))));
}

TEST(DirectoryCreationRules, RefusesRelativeAndEmptyPathsWithTheInvalidNameError)
{
    for (const QString &bad : {QString(), QStringLiteral("out"), QStringLiteral("movies/new")}) {
        errno = 0;
        EXPECT_FALSE(CreateDirectoryTree(bad)) << qPrintable(bad);
        EXPECT_EQ(errno, kInvalidPathError) << qPrintable(bad);
    }
    errno = kInvalidPathError;
    EXPECT_EQ(GetLastErrorText(), QStringLiteral("Invalid argument"));
}

class EnsuringDirectory : public DirectoryCreation {
protected:
    // Records each box shown in messages and takes the replies to give from answers.
    TestDialogs m_dialogs;
};

TEST_F(EnsuringDirectory, AcceptsAnExistingFolderWithoutAsking)
{
    EXPECT_TRUE(EnsureDirectory(m_dir.path()));
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(EnsuringDirectory, AcceptsAnExistingRelativeFolderBeforeLookingAtTheRules)
{
    // The current directory belongs to the whole process, so it is put back before the temporary
    // folder goes away. "out" breaks the rule against relative paths, yet passes because existence
    // is checked first.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("out")));
    EXPECT_TRUE(EnsureDirectory(QStringLiteral("out")));
    QDir::setCurrent(previous);
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(EnsuringDirectory, AsksOnceAndCreatesAfterYes)
{
    const QString target = path(QStringLiteral("x/y"));
    EXPECT_TRUE(EnsureDirectory(target));
    EXPECT_TRUE(PathIsDirectory(target));
    // No answer is scripted, so this test relies on the dialogs replying Yes by default. A single
    // message means success is not announced.
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_EQ(m_dialogs.messages[0].text,
              QStringLiteral("Directory \"%1\" Does Not Exist. Would You Like To Create It Now?").arg(target));
    EXPECT_EQ(m_dialogs.messages[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
}

// Only a Yes creates: a No, or a box closed some other way (a front end's
// Cancel or OK), leaves the disk as it was.
TEST_F(EnsuringDirectory, CreatesNothingAndSaysNothingMoreWithoutAYes)
{
    for (const int answer : {int(IDNO), int(IDCANCEL), int(IDOK)}) {
        SCOPED_TRACE(answer);
        // The three answers share one fixture, so messages from the previous round must go or the
        // count below would grow.
        m_dialogs.messages.clear();
        m_dialogs.answers = {answer};
        EXPECT_FALSE(EnsureDirectory(path(QStringLiteral("x"))));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x"))));
        EXPECT_EQ(m_dialogs.messages.size(), 1);
    }
}

TEST_F(EnsuringDirectory, ReportsTheSystemsReasonWhenCreationFails)
{
    makeFile(QStringLiteral("file"));
    EXPECT_FALSE(EnsureDirectory(path(QStringLiteral("file/sub"))));
    ASSERT_EQ(m_dialogs.messages.size(), 2);
    // The reason comes from the level that blocked creation, "file", though the path asked for was
    // "file/sub".
    EXPECT_EQ(m_dialogs.messages[1].text, QStringLiteral("Failed To Create Directory:\nFile exists"));
    EXPECT_EQ(m_dialogs.messages[1].style, unsigned(MB_ICONERROR | MB_OK));
}

TEST_F(EnsuringDirectory, AsksAboutAnEmptyPathThenCallsItsNameInvalid)
{
    // An empty path is not an existing folder, so the question comes first; the naming rules are
    // applied only after the Yes.
    EXPECT_FALSE(EnsureDirectory(QString()));
    ASSERT_EQ(m_dialogs.messages.size(), 2);
    EXPECT_EQ(m_dialogs.messages[0].text,
              QStringLiteral("Directory \"\" Does Not Exist. Would You Like To Create It Now?"));
    EXPECT_EQ(m_dialogs.messages[1].text, QStringLiteral("Failed To Create Directory:\nInvalid argument"));
}

TEST(ErrorText, GivesTheCodeWhenTheSystemHasNoText)
{
    errno = 98765;
    // A code without a system text is shown as the bare number in brackets, and a negative one
    // keeps its sign.
    EXPECT_EQ(GetLastErrorText(), QStringLiteral("(98765)"));
    EXPECT_EQ(ErrorCodeText(-4), QStringLiteral("(-4)"));
    EXPECT_EQ(ErrorCodeText(ENOSPC), QStringLiteral("No space left on device"));
}

} // namespace
} // namespace torvane
