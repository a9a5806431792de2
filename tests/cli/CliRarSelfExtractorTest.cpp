// Real WinRAR self-extractors (a public CC0 test set, read from the shared
// fixtures folder, never copied here): torvane-cli reads their own
// archives, RAR 4 and RAR 5, and lists and extracts the movies of archives
// of ours put behind their stubs in place of theirs.

#include "CliRunner.h"
#include "containers/ContainerSources.h"
#include "support/CaseName.h"
#include "support/Rar5Writer.h"
#include "support/RarWriter.h"
#include "support/ScopedEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace torvane::test;

// One real self-extractor and what the tests need to know to cut its archive off and put another
// in its place.
struct RarSelfExtractor {
    const char *file;
    // Doubles as the number of bytes kept from the front of the file when the archive is replaced.
    qsizetype archiveOffset;   // where the stub ends and its archive starts
    // Chooses both the writer of the new archive and the separator in its member names: a slash
    // for RAR 5, a backslash for RAR 4.
    bool rar5;
};

// GoogleTest finds this by overload when it prints a parameter. Without it, a failing case would
// be shown as a dump of the struct's raw bytes.
void PrintTo(const RarSelfExtractor &row, std::ostream *os)
{
    *os << row.file;
}

class CliRarSelfExtractor : public ::testing::TestWithParam<RarSelfExtractor>, protected CliRunner {
protected:
    // A skip or a fatal failure here keeps the test body from running, so the bodies can rely on
    // m_path and m_bytes being set.
    void SetUp() override
    {
        // With the variable unset this yields a path at the root of the file system, which is why
        // the check below tests the variable as well as the file.
        const QString folder = qEnvironmentVariable("TORVANE_FIXTURES") + QStringLiteral("/rar-sfx");
        m_path = folder + u'/' + QString::fromLatin1(GetParam().file);
        if (qEnvironmentVariableIsEmpty("TORVANE_FIXTURES") || !QFile::exists(m_path))
            GTEST_SKIP() << "the shared fixtures folder (TORVANE_FIXTURES/rar-sfx) is absent";
        m_bytes = readFile(m_path);
        // The file must reach past the offset, so that cutting there keeps the complete stub and
        // really removes something.
        ASSERT_GT(m_bytes.size(), GetParam().archiveOffset);
    }

    // Hands the run back through `listed` because the expected status differs: 1 for the archives
    // as they come, 0 for ours. Only a crash is judged here.
    QJsonArray listMovies(const QString &source, CliRun &listed)
    {
        listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
        EXPECT_FALSE(listed.crashed);
        return QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    }

    QString m_path;
    // The untouched self-extractor, from which the second test takes the stub.
    QByteArray m_bytes;
};

TEST_P(CliRarSelfExtractor, OwnArchiveIsReadWithoutAProblemAndHoldsNoMovie)
{
    // The walk's log names every container it could not open.
    const ScopedEnv log("QT_LOGGING_RULES", "torvane.discovery.debug=true");
    CliRun listed;
    const QJsonArray movies = listMovies(m_path, listed);
    // An empty list alone could also mean that the archive was not understood, so the checks on
    // the error output below are what show it was read.
    EXPECT_TRUE(movies.isEmpty()) << qPrintable(listed.out);
    EXPECT_EQ(listed.status, 1) << "no movie found";
    // These two phrases would appear in the log that was switched on above, which goes to the
    // error output.
    EXPECT_FALSE(listed.err.contains(QStringLiteral("cannot be read"))) << qPrintable(listed.err);
    EXPECT_FALSE(listed.err.contains(QStringLiteral("cannot be unpacked"))) << qPrintable(listed.err);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

TEST_P(CliRarSelfExtractor, MoviesOfAnArchivePutBehindTheStubAreListedAndExtracted)
{
    SKIP_WITHOUT_TOOL("zip", "zip");
    // Two ways to a movie are tried behind one stub: directly as a member, and one container
    // deeper.
    const RarSelfExtractor &row = GetParam();
    // One movie stored in the archive (its bytes in the source's own, listed
    // once under its member); one deflated in a ZIP that the archive stores.
    const QByteArray stored = SwfWriter().frameCount(2).showFrame().showFrame().end().bytes();
    const QByteArray packed = Movie();
    QTemporaryDir folder;
    ASSERT_TRUE(WriteFile(folder.filePath("intro.swf"), packed));
    // The ZIP is made by the external tool from the folder holding intro.swf, which gives the
    // member its name.
    const QByteArray zip = ReadFile(ZipOfMovie(folder.path()));
    ASSERT_FALSE(zip.isEmpty());
    // Both branches hold the same two members in the same order; the format and the separators in
    // the names are the difference.
    const QByteArray archive =
        row.rar5 ? WriteStoredRar5({{"game/title.swf", stored}, {"game/extra.zip", zip}})
                 : WriteStoredRar({StoredRarMember("game\\title.swf", stored), StoredRarMember("game\\extra.zip", zip)});
    // The list reports member names as the archive spells them, so the expected names need the
    // same separators as the ones written above.
    const QString zipName = row.rar5 ? QStringLiteral("game/extra.zip") : QStringLiteral("game\\extra.zip");
    const QString titleName = row.rar5 ? QStringLiteral("game/title.swf") : QStringLiteral("game\\title.swf");
    // For the first row this keeps bytes 0 to 69631 of the real file and puts the new archive at
    // 69632, where the stub's own one began.
    const QString source = writeFile(QString::fromLatin1(row.file), m_bytes.left(row.archiveOffset) + archive);

    CliRun listed;
    const QJsonArray movies = listMovies(source, listed);
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    // Exactly two: the stored movie lies uncompressed in the source's bytes, and a third entry
    // would mean it was reported a second time from there.
    ASSERT_EQ(movies.size(), 2) << qPrintable(listed.out);
    QJsonObject own;
    QJsonObject inZip;
    // The entries are told apart by their path of containers, so the test does not depend on the
    // order of the list.
    for (const QJsonValue &movie : movies) {
        const QJsonArray inside = movie.toObject()[u"inside"].toArray();
        // One name means the movie is itself a member of the archive; two names mean the ZIP first
        // and then the member inside it.
        if (inside == QJsonArray{titleName})
            own = movie.toObject();
        else if (inside == QJsonArray{zipName, QStringLiteral("intro.swf")})
            inZip = movie.toObject();
    }
    // An object left empty means that no entry had the expected path.
    ASSERT_FALSE(own.isEmpty()) << qPrintable(listed.out);
    ASSERT_FALSE(inZip.isEmpty()) << qPrintable(listed.out);
    EXPECT_EQ(own[u"length"].toInteger(), stored.size());
    // The offset counts from the start of the member, not of the source, hence 0 although the stub
    // lies before it.
    EXPECT_EQ(own[u"offset"].toInteger(), 0);
    EXPECT_EQ(inZip[u"offset"].toInteger(), 0);

    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), QStringLiteral("out")});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    // The name in the list is also the file name that extract gives the movie, so it can be used
    // to find the copy.
    EXPECT_EQ(readFile(workPath(QStringLiteral("out/") + own[u"name"].toString())), stored);
    EXPECT_EQ(readFile(workPath(QStringLiteral("out/") + inZip[u"name"].toString())), packed);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

// Each offset belongs to one exact file: with another build of the self-extractor the cut would
// fall in the wrong place.
INSTANTIATE_TEST_SUITE_P(WinRar, CliRarSelfExtractor,
                         ::testing::Values(RarSelfExtractor{"testfile.rar3.wincon.sfx.exe", 69632, false},
                                           RarSelfExtractor{"testfile.rar5.wincon.sfx.exe", 282624, true},
                                           RarSelfExtractor{"testfile.rar5.linux_sfx.bin", 199536, true}),
                         CaseName{});

} // namespace
