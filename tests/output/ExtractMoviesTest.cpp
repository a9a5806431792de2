/*
 * Runs movie extraction against real files in temporary folders and compares the returned report,
 * the files on disk and the recorded dialogs. The fixture writes three source files with their
 * records, listAll turns these into ticked entries, and a test then changes entries, destination
 * or folder before it starts the run. RunExtractCommand is used where the messages matter,
 * ExtractMovies mostly where the report is enough. Failures come from real permissions and
 * symlinks, or from system calls swapped through FaultyFileCalls. Since entries point into the
 * fixture's movie list, the records must stay in place until the run is over.
 */
#include "output/ExtractMovies.h"
#include "output/MovieFileCopy.h"

#include "support/CaseName.h"
#include "support/TestDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

namespace torvane {
namespace {

using test::TestDialogs;

// Entries as a list box would hold them.
class ListedEntries final : public ExtractEntrySource {
public:
    struct Entry {
        QString text;
        // Not owned: it points into the fixture's m_movies. Null stands for an entry without a
        // movie, which the run has to skip.
        const embed_headinf *record = nullptr;
        bool checked = true;
        QStringList folders = {};
    };

    int count() const override { return int(entries.size()); }
    bool isChecked(int index) const override { return entries[index].checked; }
    const embed_headinf *record(int index) const override { return entries[index].record; }
    QString text(int index) const override { return entries[index].text; }
    QStringList folders(int index) const override { return entries[index].folders; }
    QString destination() const override
    {
        // Counted so that tests can tell whether, and how often, a run asked for the folder. The
        // counter is mutable because this getter is const.
        ++destinationReads;
        return destinationPath;
    }
    int ownLevels() const override { return levels; }

    QList<Entry> entries;
    QString destinationPath;
    // How many trailing levels of the destination the tool named itself. At 0 the whole path
    // counts as given by the user, so links in it may be followed.
    int levels = 0;
    mutable int destinationReads = 0;
};

// Replaces the copy's system calls for the life of the object.
class FaultyFileCalls {
public:
    // SetFileCopyCalls hands back the set it replaces, and the destructor puts that set back, so a
    // fault can't leak into the next test. The object needs a name: an unnamed temporary would
    // restore the calls at the end of its own statement.
    explicit FaultyFileCalls(const FileCopyCalls &calls) : m_previous(SetFileCopyCalls(calls)) {}
    ~FaultyFileCalls() { SetFileCopyCalls(m_previous); }

private:
    FileCopyCalls m_previous;
};

// A disk that takes 10,000 bytes and then is full.
size_t g_bytesLeftOnDisk = 0;
// Accepts part of a request when the remaining space is smaller, as write may, and fails with
// ENOSPC only on the next call. With 9,979 bytes left, a request for 20,000 returns 9,979 and the
// one after it returns -1. The copy therefore has to carry on after a short count to meet the
// error.
ssize_t WriteUntilDiskFull(int fd, const void *data, size_t size)
{
    if (g_bytesLeftOnDisk == 0) {
        errno = ENOSPC;
        return -1;
    }
    const size_t taken = std::min(size, g_bytesLeftOnDisk);
    g_bytesLeftOnDisk -= taken;
    return ::write(fd, data, taken);
}

// Has the parameters of openat, so it can stand in for createTarget. It sets errno because the
// reason in the report is derived from it.
int RefuseOnReadOnlyFileSystem(int, const char *, int, mode_t)
{
    errno = EROFS;
    return -1;
}

// Holds the sources in m_temp and the results in m_out, two separate folders, so a source file
// can't be mistaken for an extracted one. Both folders are removed with the fixture.
class ExtractingMovies : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entries point at records: adding one later must not move them.
        m_movies.reserve(8);
        // The sizes are 21, 100,021 and 200,021 bytes: four leading bytes plus 17, 100,017 or
        // 200,017 of filler. The full-disk test relies on the first being small and the second
        // exceeding 10,000. The filler letter differs per movie, so swapped contents would show
        // up.
        for (int i = 0; i < 3; ++i) {
            QByteArray bytes = "FWS" + QByteArray(1, char(10)) + QByteArray(100'000 * i + 17, char('a' + i));
            addMovie(bytes);
        }
        m_entries.destinationPath = outPath(QStringLiteral("Space Game"));
    }

    // Returns void because the ASSERT macros need that. The file is named after the current list
    // size, and its buffered bytes reach the disk when it closes on return, before a run reads
    // them.
    void addMovie(const QByteArray &bytes)
    {
        embed_headinf record;
        record.temp_path = m_temp.path() + QStringLiteral("/~tmp%1.swf").arg(m_movies.size());
        QFile file(record.temp_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        // Both lists grow together, so m_contents[i] stays the expected content of m_movies[i]
        // even when a test later alters the file itself.
        m_contents.append(bytes);
        m_movies.append(record);
    }

    // One ticked entry per movie, named as the window names them.
    void listAll()
    {
        // Appends rather than replaces, so a second call would list each movie twice. Movies added
        // after the call stay unlisted.
        for (qsizetype i = 0; i < m_movies.size(); ++i)
            m_entries.entries.append({QStringLiteral("Space Game[%1].swf").arg(i), &m_movies[i]});
    }

    QString outPath(const QString &relative) const { return m_out.path() + u'/' + relative; }
    // Built from the current destination, so a test that changes destinationPath must do so before
    // it asks for a target. It ignores an entry's own folders.
    QString targetPath(int i) const
    {
        return m_entries.destinationPath + QStringLiteral("/Space Game[%1].swf").arg(i);
    }
    QByteArray contentsOf(const QString &path) const
    {
        QFile file(path);
        // A file that can't be opened reads as empty. That can't pass for a fixture movie, as the
        // smallest has 21 bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList filesInDestination() const
    {
        // System makes dangling symlinks show up and Hidden makes dot files show up, so leftovers
        // of a failed copy are caught as well. Subfolders are not listed, and a missing folder
        // gives an empty list too.
        return QDir(m_entries.destinationPath).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    QTemporaryDir m_temp;
    QTemporaryDir m_out;
    MovieList m_movies;
    QList<QByteArray> m_contents;
    ListedEntries m_entries;
    TestDialogs m_dialogs;
};

// Compared exactly, so the spaces on both sides are part of the expected text.
const QString kFinished = QStringLiteral("      Extract Finished!      ");

TEST_F(ExtractingMovies, AsksOnceCreatesTheFolderAndCopiesEveryMovieByteForByte)
{
    // Two levels are missing here, \"games\" and \"Space Game\", so one confirmation has to cover
    // the creation of both.
    m_entries.destinationPath = outPath(QStringLiteral("games/Space Game"));
    listAll();
    const ExtractReport report = RunExtractCommand(m_entries);

    EXPECT_TRUE(report.destinationReady);
    EXPECT_EQ(report.written.size(), 3);
    EXPECT_TRUE(report.notWritten.isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(contentsOf(targetPath(i)), m_contents[i]) << i;
    // A single read means the path in the question, the folder created and the folder written to
    // can't differ, even if the field were edited meanwhile.
    EXPECT_EQ(m_entries.destinationReads, 1);
    // The question comes first and the result second. No answer is scripted, and the run is
    // expected to go on as if the user had said yes.
    ASSERT_EQ(m_dialogs.messages.size(), 2);
    EXPECT_EQ(m_dialogs.messages[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(m_dialogs.messages[1].text, kFinished);
    EXPECT_EQ(m_dialogs.messages[1].style, unsigned(MB_ICONINFORMATION | MB_OK));
}

TEST_F(ExtractingMovies, SecondRunReplacesNothingAndNamesEveryMovieNotWritten)
{
    listAll();
    RunExtractCommand(m_entries);
    // QFile::copy refuses to overwrite, so the old source has to go before the changed bytes can
    // take its name.
    QFile::remove(m_movies[0].temp_path);
    addMovie("changed since");  // not listed: only makes entry 0's source differ
    QFile::copy(m_movies.last().temp_path, m_movies[0].temp_path);
    // Drops the question and result of the first run, so that the count below covers the second
    // run alone.
    m_dialogs.messages.clear();

    const ExtractReport report = RunExtractCommand(m_entries);

    EXPECT_TRUE(report.written.isEmpty());
    ASSERT_EQ(report.notWritten.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // For movie 0 this is the real check: its source now holds other bytes, so a replaced
        // target would no longer match m_contents[0].
        EXPECT_EQ(contentsOf(targetPath(i)), m_contents[i]) << i;
        EXPECT_EQ(report.notWritten[i].error, EEXIST);
    }
    // One result, and never the closing message first.
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_EQ(m_dialogs.messages[0].text,
              QStringLiteral("0 Of 3 Movies Were Written Into \"%1\".\n"
                             "These Movies Were Not Written:\n"
                             "Space Game[0].swf: already exists\n"
                             "Space Game[1].swf: already exists\n"
                             "Space Game[2].swf: already exists")
                  .arg(m_entries.destinationPath));
    EXPECT_EQ(m_dialogs.messages[0].style, unsigned(MB_ICONERROR | MB_OK));
}

TEST_F(ExtractingMovies, FolderThatRefusesWritesGivesOneResultNamingEachMovie)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into folders without write permission";
    listAll();
    ASSERT_TRUE(QDir().mkpath(m_entries.destinationPath));
    // Read and execute stay, so the folder can still be listed and entered, and only creating a
    // file in it fails. As it exists already, no question is asked.
    QFile::setPermissions(m_entries.destinationPath, QFile::ReadOwner | QFile::ExeOwner);
    RunExtractCommand(m_entries);
    // Restored before the first assertion, since a failing ASSERT would leave the test at once and
    // the folder would stay locked during clean-up.
    QFile::setPermissions(m_entries.destinationPath,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_TRUE(m_dialogs.messages[0].text.startsWith(
        QStringLiteral("0 Of 3 Movies Were Written Into \"%1\".\n").arg(m_entries.destinationPath)));
    EXPECT_TRUE(m_dialogs.messages[0].text.endsWith(
        QStringLiteral("\nSpace Game[2].swf: Permission denied")));
    EXPECT_FALSE(m_dialogs.messages[0].text.contains(QStringLiteral("Finished")));
}

// Neither asks about the folder: there is nothing to write, or nowhere.
TEST_F(ExtractingMovies, NothingTickedAndAnEmptyFolderFieldEachGetTheirOwnMessage)
{
    struct Case {
        const char *name;
        bool ticked;
        QString destination;
        QString message;
        // 0 shows that the ticks are checked before the folder field is read at all; 1 shows that
        // the empty field was read and then rejected.
        int destinationReads;
    };
    const Case cases[] = {
        {"nothing ticked", false, QStringLiteral("/no/such/folder"),
         QStringLiteral("No Movie Is Ticked. Tick The Movies To Extract."), 0},
        {"empty folder field", true, QString(),
         QStringLiteral("Please Enter The Folder To Save The Movies To."), 1},
    };
    listAll();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (auto &entry : m_entries.entries)
            entry.checked = c.ticked;
        m_entries.destinationPath = c.destination;
        // The fixture is shared by both rows, so the counter and the messages start afresh for
        // each.
        m_entries.destinationReads = 0;
        m_dialogs.messages.clear();
        const ExtractReport report = RunExtractCommand(m_entries);

        EXPECT_TRUE(report.written.isEmpty());
        EXPECT_EQ(m_entries.destinationReads, c.destinationReads);
        ASSERT_EQ(m_dialogs.messages.size(), 1);
        EXPECT_EQ(m_dialogs.messages[0].text, c.message);
        EXPECT_EQ(m_dialogs.messages[0].style, unsigned(MB_ICONWARNING | MB_OK));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/no/such/folder")));
}

TEST_F(ExtractingMovies, SkipsUntickedEntriesAndEntriesWithoutRecord)
{
    listAll();
    // Entry 0 stays ticked but has no record, while entry 1 has a record but no tick. Either
    // condition alone must keep an entry out, which leaves movie 2.
    m_entries.entries[0].record = nullptr;
    m_entries.entries[1].checked = false;
    const ExtractReport report = RunExtractCommand(m_entries);

    EXPECT_EQ(report.written, QStringList{targetPath(2)});
    EXPECT_EQ(filesInDestination(), QStringList{QStringLiteral("Space Game[2].swf")});
}

TEST_F(ExtractingMovies, EndsWithoutClosingMessageWhenCreationIsDeclined)
{
    listAll();
    m_dialogs.answers = {IDNO};
    const ExtractReport report = RunExtractCommand(m_entries);

    EXPECT_FALSE(report.destinationReady);
    EXPECT_FALSE(QFileInfo::exists(m_entries.destinationPath));
    // The one message is the question itself. Declining is the user's choice, so no error or
    // result follows it.
    EXPECT_EQ(m_dialogs.messages.size(), 1);
}

TEST_F(ExtractingMovies, KeepsTheOneSeparatorItAddsAfterADestinationEndingInOne)
{
    // The joining separator is added regardless, so the reported path contains \"Space Game//Space
    // Game[0].swf\". The system treats the double slash as one, which is why the file can still be
    // read through that path.
    m_entries.destinationPath += u'/';
    listAll();
    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::AskFirst);
    ASSERT_EQ(report.written.size(), 3);
    EXPECT_TRUE(report.written[0].endsWith(QStringLiteral("Space Game//Space Game[0].swf")));
    EXPECT_EQ(contentsOf(report.written[0]), m_contents[0]);
}

TEST_F(ExtractingMovies, CreatesAMissingFolderSilentlyWhenAskedTo)
{
    m_entries.destinationPath = outPath(QStringLiteral("a/b"));
    listAll();
    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::CreateSilently);
    EXPECT_EQ(report.written.size(), 3);
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(ExtractingMovies, ReportsAFolderThatCannotBeMadeSilentlyWhenAskedTo)
{
    // A plain file occupies the name \"a\", which \"a/b\" needs as a folder. The expected error is
    // EEXIST, from the level that is in the way, and it reaches the caller through the report
    // only.
    QFile file(outPath(QStringLiteral("a")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    m_entries.destinationPath = outPath(QStringLiteral("a/b"));
    listAll();
    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::CreateSilently);
    EXPECT_FALSE(report.destinationReady);
    EXPECT_EQ(report.destinationError, EEXIST);
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(ExtractingMovies, FullDiskLeavesNoPartialMovie)
{
    listAll();
    // Movie 0 takes 21 bytes and leaves 9,979. Movie 1 needs 100,021, so it is cut off midway and
    // its partial file has to be removed. Movie 2 then fails on its first write.
    g_bytesLeftOnDisk = 10'000;
    // Starts from the real calls and replaces only write, so creating, closing and removing files
    // still act on the disk.
    FileCopyCalls calls = SystemFileCopyCalls();
    calls.write = WriteUntilDiskFull;
    const FaultyFileCalls fault(calls);
    const ExtractReport report = RunExtractCommand(m_entries);

    // The first movie fits; the others run out of space midway or at once.
    EXPECT_EQ(report.written, QStringList{targetPath(0)});
    ASSERT_EQ(report.notWritten.size(), 2);
    EXPECT_EQ(report.notWritten[0].reason, QStringLiteral("No space left on device"));
    EXPECT_EQ(filesInDestination(), QStringList{QStringLiteral("Space Game[0].swf")});
    ASSERT_EQ(m_dialogs.messages.size(), 2);  // the folder question, then the one result
    EXPECT_EQ(m_dialogs.messages[1].text,
              QStringLiteral("1 Of 3 Movies Were Written Into \"%1\".\n"
                             "These Movies Were Not Written:\n"
                             "Space Game[1].swf: No space left on device\n"
                             "Space Game[2].swf: No space left on device")
                  .arg(m_entries.destinationPath));
}

TEST_F(ExtractingMovies, ReadOnlyDestinationNamesEveryMovieWithTheSystemsReason)
{
    listAll();
    FileCopyCalls calls = SystemFileCopyCalls();
    // Only the creation of target files is refused. The destination folder itself is still made,
    // so the run gets as far as the movies and reports each of them.
    calls.createTarget = RefuseOnReadOnlyFileSystem;
    const FaultyFileCalls fault(calls);
    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::AskFirst);

    ASSERT_EQ(report.notWritten.size(), 3);
    for (const MovieNotWritten &movie : report.notWritten)
        EXPECT_EQ(movie.reason, QStringLiteral("Read-only file system"));
    EXPECT_TRUE(filesInDestination().isEmpty());
}

TEST_F(ExtractingMovies, FolderWithoutWritePermissionNamesEveryMovie)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into folders without write permission";
    listAll();
    ASSERT_TRUE(QDir().mkpath(m_entries.destinationPath));
    QFile::setPermissions(m_entries.destinationPath, QFile::ReadOwner | QFile::ExeOwner);
    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::AskFirst);
    // Made writable again before any assertion can end the test, so the temporary folder can be
    // removed.
    QFile::setPermissions(m_entries.destinationPath,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_EQ(report.notWritten.size(), 3);
    EXPECT_EQ(report.notWritten[0].reason, QStringLiteral("Permission denied"));
    EXPECT_TRUE(filesInDestination().isEmpty());
}

TEST_F(ExtractingMovies, NeverWritesThroughASymlinkPlantedUnderATargetName)
{
    listAll();
    ASSERT_TRUE(QDir().mkpath(m_entries.destinationPath));
    const QString victim = outPath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString dangling = outPath(QStringLiteral("would-be-created"));
    // Two kinds of link are needed. Following the first would overwrite an existing file;
    // following the second would create a new one, because opening a dangling link for creation
    // makes the file it points to.
    ASSERT_TRUE(QFile::link(victim, targetPath(0)));
    ASSERT_TRUE(QFile::link(dangling, targetPath(1)));

    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::AskFirst);

    EXPECT_EQ(report.written, QStringList{targetPath(2)});
    ASSERT_EQ(report.notWritten.size(), 2);
    EXPECT_EQ(report.notWritten[0].reason, QStringLiteral("already exists"));
    EXPECT_EQ(contentsOf(victim), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(dangling));
}

TEST_F(ExtractingMovies, FoldersUnderTheDestinationAreMadeButNeverEnteredThroughALink)
{
    const QStringList games{QStringLiteral("example.com"), QStringLiteral("games")};
    const QStringList planted{QStringLiteral("example.com"), QStringLiteral("planted")};
    // The entries differ in one respect each: the first has a free place, the second must pass
    // through a linked folder, and the third repeats the first one's path. The repeat fails with
    // EEXIST and the first movie's bytes stay.
    m_entries.entries = {{QStringLiteral("fly.swf"), &m_movies[0], true, games},
                         {QStringLiteral("run.swf"), &m_movies[1], true, planted},
                         {QStringLiteral("fly.swf"), &m_movies[2], true, games}};
    const QString elsewhere = outPath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // This real folder is made beforehand, so the run must accept an existing level and still
    // create \"games\" below it.
    ASSERT_TRUE(QDir().mkpath(m_entries.destinationPath + QStringLiteral("/example.com")));
    ASSERT_TRUE(QFile::link(elsewhere, m_entries.destinationPath + QStringLiteral("/example.com/planted")));

    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::CreateSilently);

    const QString fly = m_entries.destinationPath + QStringLiteral("/example.com/games/fly.swf");
    EXPECT_EQ(report.written, QStringList{fly});
    EXPECT_EQ(contentsOf(fly), m_contents[0]);
    ASSERT_EQ(report.notWritten.size(), 2);
    // The name in the report includes the entry's folders, which tells apart equal file names from
    // different places.
    EXPECT_EQ(report.notWritten[0].name, QStringLiteral("example.com/planted/run.swf"));
    EXPECT_EQ(report.notWritten[0].error, ELOOP);
    EXPECT_EQ(report.notWritten[1].error, EEXIST);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// Where the folder the tool names itself, or the one the user gave, is a
// link made before the run.
struct LinkedFolderCase {
    const char *name;
    int ownLevels;        // levels of the destination the tool named
    bool linkedFolder;    // "Space Game" itself links elsewhere
    bool linkedParent;    // the folder above it links elsewhere
    bool followed;        // the movies land in the folder linked to
};

// Adds the parameter through WithParamInterface, because ExtractingMovies already derives from
// Test and TestWithParam would bring in a second Test base.
class LinkedDestination : public ExtractingMovies, public ::testing::WithParamInterface<LinkedFolderCase> {};

TEST_P(LinkedDestination, IsFollowedOnlyWhereTheUserNamedIt)
{
    const LinkedFolderCase &row = GetParam();
    const QString elsewhere = outPath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QString parent = outPath(QStringLiteral("out"));
    if (row.linkedParent) {
        ASSERT_TRUE(QFile::link(elsewhere, parent));
    } else {
        ASSERT_TRUE(QDir().mkpath(parent));
    }
    m_entries.destinationPath = parent + QStringLiteral("/Space Game");
    if (row.linkedFolder) {
        ASSERT_TRUE(QFile::link(elsewhere, m_entries.destinationPath));
    }
    // Counted from the end of the path: with 1, only \"Space Game\" is the tool's own and may not
    // be a link, while \"out\" above it may.
    m_entries.levels = row.ownLevels;
    listAll();

    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::CreateSilently);

    // What lands depends on the link. A linked \"Space Game\" puts the three movies here directly;
    // a linked parent puts a new folder \"Space Game\" here. Folders are therefore listed as well
    // as files.
    const QStringList landed = QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    if (row.followed) {
        EXPECT_TRUE(report.destinationReady);
        EXPECT_EQ(report.written.size(), 3);
        EXPECT_FALSE(landed.isEmpty());
    } else {
        EXPECT_FALSE(report.destinationReady);
        EXPECT_EQ(report.destinationError, ELOOP);
        EXPECT_TRUE(report.written.isEmpty());
        EXPECT_TRUE(landed.isEmpty()) << qPrintable(landed.join(u' '));
    }
}

// The first two rows differ only in ownLevels, so the same link is refused at 1 and followed at 0.
// The third shows that naming the last level doesn't forbid a link above it.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkedDestination,
    ::testing::Values(
        LinkedFolderCase{.name = "OwnFolderLinkedIsRefused", .ownLevels = 1, .linkedFolder = true,
                         .linkedParent = false, .followed = false},
        LinkedFolderCase{.name = "GivenFolderLinkedIsFollowed", .ownLevels = 0, .linkedFolder = true,
                         .linkedParent = false, .followed = true},
        LinkedFolderCase{.name = "GivenParentOfOwnFolderLinkedIsFollowed", .ownLevels = 1,
                         .linkedFolder = false, .linkedParent = true, .followed = true}),
    test::CaseName());

TEST_F(ExtractingMovies, OwnFolderLinkedIsRefusedWithAMessageWhenTheUserIsAsked)
{
    const QString elsewhere = outPath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, m_entries.destinationPath));
    m_entries.levels = 1;
    listAll();
    const ExtractReport report = RunExtractCommand(m_entries);

    EXPECT_FALSE(report.destinationReady);
    // The name is taken by the link, so there is nothing to ask about and the failure is the only
    // message. Its second line is the system's text for ELOOP.
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_EQ(m_dialogs.messages[0].text,
              QStringLiteral("Failed To Create Directory:\nToo many levels of symbolic links"));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(ExtractingMovies, VanishedTemporaryFileLeavesNoEmptyCopy)
{
    listAll();
    // Removed after listing, so the entry still looks valid and the loss only shows when the copy
    // opens its source.
    QFile::remove(m_movies[1].temp_path);
    const ExtractReport report = ExtractMovies(m_entries, MissingDestination::AskFirst);

    ASSERT_EQ(report.notWritten.size(), 1);
    EXPECT_EQ(report.notWritten[0].name, QStringLiteral("Space Game[1].swf"));
    EXPECT_EQ(report.notWritten[0].reason, QStringLiteral("No such file or directory"));
    // An empty file left here would look like an extracted movie and would block a later run with
    // \"already exists\".
    EXPECT_FALSE(QFileInfo::exists(targetPath(1)));
}

} // namespace
} // namespace torvane
