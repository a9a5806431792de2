// torvane-cli opens a source the way the Import button does: a
// self-extracting RAR archive first, the plain scan when that gives nothing.

#include "CliRunner.h"
#include "support/ProjectorWriter.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using torvane::test::RarWriterMember;
using torvane::test::SwfWriter;

// CliRunner supplies the work folder and the program runs; the class adds one helper that the
// tests here share.
class CliRarRoute : public ::testing::Test, protected torvane::test::CliRunner {
protected:
    // Checks the exit status without stopping the test. Output that is not JSON comes back as an
    // empty object, so the caller's checks on its fields fail rather than crash.
    QJsonObject listJson(const QString &source, int expectedStatus)
    {
        const torvane::test::CliRun result =
            run({QStringLiteral("list"), QStringLiteral("--json"), source});
        EXPECT_EQ(result.status, expectedStatus) << qPrintable(result.err);
        return QJsonDocument::fromJson(result.out.toUtf8()).object();
    }
};

// Takes the data as it stands, for members that are not movies; MovieMember goes through it after
// adding the leading bytes.
RarWriterMember Member(const QByteArray &name, const QByteArray &data)
{
    RarWriterMember member;
    member.name = name;
    member.data = data;
    return member;
}

// Every movie member of these archives carries 5 bytes before its SWF data.
RarWriterMember MovieMember(const QByteArray &name, const QByteArray &swf)
{
    return Member(name, QByteArray(5, '\x01') + swf);
}

TEST_F(CliRarRoute, ListsAndExtractsTheMovieMembersOfASelfExtractingArchive)
{
    // The two movies differ in frame count, compression and version, so the list shows which entry
    // came from which member.
    const QByteArray plain = SwfWriter().frameCount(3).showFrame().end().bytes();
    const QByteArray packed = SwfWriter().compressed().version(9).showFrame().end().bytes();
    // The text file stands first and must not be counted, which leaves two movies. The upper-case
    // extension of the second checks that the case of the name does not matter.
    const QByteArray archive = torvane::test::WriteStoredRar({
        Member("readme.txt", "not a movie"),
        MovieMember("movies\\intro.swf", plain),
        MovieMember("movies\\level.SWF", packed),
    });
    const QString source =
        writeFile(QStringLiteral("Setup.exe"), torvane::test::MakeSelfExtractingSource(archive));

    const QJsonObject root = listJson(source, 0);
    // The route tells that the archive was read as such. Finding the movies by scanning the raw
    // file would not be enough to pass.
    EXPECT_EQ(root[u"route"].toString(), QStringLiteral("rar"));
    const QJsonArray movies = root[u"movies"].toArray();
    ASSERT_EQ(movies.size(), 2);
    EXPECT_EQ(movies[0].toObject()[u"frame_count"].toInt(), 3);
    EXPECT_TRUE(movies[0].toObject()[u"offset"].isNull());  // a packed member has none
    EXPECT_EQ(movies[1].toObject()[u"compressed"], QJsonValue(true));
    EXPECT_EQ(movies[1].toObject()[u"version"].toInt(), 9);

    const torvane::test::CliRun extracted = run({QStringLiteral("extract"), source});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    // With no output folder given, the files land in one named after the source, Setup. Equality
    // with the plain movie also proves that the 5 bytes in front of it were dropped.
    EXPECT_EQ(readFile(workPath(QStringLiteral("Setup/Setup[0].swf"))), plain);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

TEST_F(CliRarRoute, FallsBackToThePlainScanWhenTheArchiveHoldsNoMovie)
{
    // Four frames mark this movie as the one from the extractor part, checked again at the end.
    const QByteArray movie = SwfWriter().frameCount(4).showFrame().end().bytes();
    // The extractor part itself carries a projector-like movie.
    const QByteArray extractor =
        torvane::test::ProjectorWriter().prefix(torvane::test::FakeProgramBytes(2000)).movie(movie).bytes();
    // The only member is filler without a movie, so the archive route opens the archive and still
    // comes back with nothing.
    const QByteArray archive =
        torvane::test::WriteStoredRar({Member("data\\level.dat", QByteArray(400, 'd'))});
    // The projector takes the place of the default extractor, in front of the archive. The
    // finished file thus starts with 2000 filler bytes, and the movie follows them.
    const QString source = writeFile(QStringLiteral("Setup.exe"),
                                     torvane::test::MakeSelfExtractingSource(archive, extractor));

    const QJsonObject root = listJson(source, 0);
    // A route of "exe" shows that the plain scan gave the result.
    EXPECT_EQ(root[u"route"].toString(), QStringLiteral("exe"));
    const QJsonArray movies = root[u"movies"].toArray();
    ASSERT_EQ(movies.size(), 1);
    // Unlike a packed member, a movie met by the scan has a place in the source: 2000, the length
    // of the filler before it.
    EXPECT_EQ(movies[0].toObject()[u"offset"].toInteger(), 2000);
    EXPECT_EQ(movies[0].toObject()[u"frame_count"].toInt(), 4);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
}

} // namespace
