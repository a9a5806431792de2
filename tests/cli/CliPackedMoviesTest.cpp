// torvane-cli names how each movie was packed: an AIR-encrypted movie and
// what its loader carries are listed with their scheme, where the packed
// bytes lie, and copied as opened; a movie in plain sight has null there.

#include "CliRunner.h"
#include "support/CodeTagWriter.h"
#include "support/PackerWriters.h"
#include "support/SwfWriter.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace torvane::test;

class PackedListing : public ::testing::Test, protected CliRunner {};

TEST_F(PackedListing, NamesTheSchemeOfEachAndCopiesWhatWasOpened)
{
    const QByteArray inner =
        SwfWriter().compressed().frameRate(0, 12).tag(2, RandomBytes(500, 2)).showFrame().end().bytes();
    const QByteArray blob = HarmanBlob(inner);
    const QByteArray app = SwfWriter().frameRate(0, 30).defineBinaryData(9, blob).showFrame().end().bytes();
    const QByteArray encrypted = HarmanEncryptedMovie(app);
    const QString source = writeFile(QStringLiteral("app.bin"), RandomBytes(100, 1) + encrypted);

    const CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    const QJsonArray movies = QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    ASSERT_EQ(movies.size(), 2);
    const QJsonObject outer = movies[0].toObject();
    EXPECT_EQ(outer[u"packing"].toString(), QStringLiteral("harman"));
    EXPECT_EQ(outer[u"signature"].toString(), QStringLiteral("FWS"));
    EXPECT_EQ(outer[u"offset"].toInteger(), 100);
    EXPECT_EQ(outer[u"length"].toInteger(), encrypted.size());
    EXPECT_EQ(outer[u"frame_rate"].toInt(), 30);
    EXPECT_TRUE(outer[u"warnings"].isNull());
    EXPECT_TRUE(outer[u"packed_unknown"].isNull());
    const QJsonObject nested = movies[1].toObject();
    EXPECT_EQ(nested[u"packing"].toString(), QStringLiteral("harman-blob"));
    EXPECT_EQ(nested[u"length"].toInteger(), blob.size());
    EXPECT_EQ(app.mid(nested[u"offset"].toInteger(), blob.size()), blob);

    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), QStringLiteral("out")});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    EXPECT_EQ(readFile(workPath(QStringLiteral("out/app[0].swf"))), app);
    EXPECT_EQ(readFile(workPath(QStringLiteral("out/app[1].swf"))), inner);
}

// An Android package as the AIR SDK lays it out: the app's movie encrypted
// under assets/, deflated by zip like the rest, carrying one payload with
// the blob's own key and one whose key is a string of the app's code.
TEST_F(PackedListing, OpensAnAirAppInsideAnAndroidPackage)
{
    const QByteArray level = SwfWriter().compressed().frameRate(0, 24).tag(2, RandomBytes(700, 3)).showFrame().end().bytes();
    const QByteArray music = SwfWriter().frameRate(0, 15).tag(2, RandomBytes(300, 4)).showFrame().end().bytes();
    const QByteArray key = QByteArrayLiteral("s3cret-level-key");
    const QByteArray app = SwfWriter()
                               .frameRate(0, 30)
                               .tag(kTagDoAbc, DoAbcBody("main", AbcWithStrings({"Main", key, "loadBytes"})))
                               .defineBinaryData(7, HarmanBlob(level, key))
                               .defineBinaryData(8, HarmanBlob(music))
                               .showFrame()
                               .end()
                               .bytes();
    QDir(workPath(QString())).mkpath(QStringLiteral("apk/assets"));
    QDir(workPath(QString())).mkpath(QStringLiteral("apk/META-INF"));
    writeFile(QStringLiteral("apk/assets/Game.swf"), HarmanEncryptedMovie(app));
    writeFile(QStringLiteral("apk/AndroidManifest.xml"), RandomBytes(900, 5));
    writeFile(QStringLiteral("apk/classes.dex"), QByteArrayLiteral("dex\n035\0") + RandomBytes(4000, 6));
    writeFile(QStringLiteral("apk/META-INF/MANIFEST.MF"), QByteArrayLiteral("Manifest-Version: 1.0\r\n"));
    QProcess zip;
    zip.setWorkingDirectory(workPath(QStringLiteral("apk")));
    zip.start(QStringLiteral("zip"), {QStringLiteral("-qrX9"), QStringLiteral("../Game.apk"), QStringLiteral(".")});
    ASSERT_TRUE(zip.waitForFinished(60'000) && zip.exitCode() == 0) << "zip (Debian package zip) is needed";
    const QString source = workPath(QStringLiteral("Game.apk"));

    const CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    const QJsonArray movies = QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    ASSERT_EQ(movies.size(), 3) << qPrintable(listed.out);
    const char *packings[] = {"harman", "harman-blob", "harman-blob"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(movies[i].toObject()[u"packing"].toString(), QLatin1String(packings[i])) << i;

    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), QStringLiteral("out")});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    QList<QByteArray> written;
    for (QDirIterator it(workPath(QStringLiteral("out")), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        written << readFile(it.next());
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(written.contains(app));
    EXPECT_TRUE(written.contains(level));
    EXPECT_TRUE(written.contains(music));
}

TEST_F(PackedListing, LeavesTheKeysNullForAMovieInPlainSight)
{
    const QString source = writeFile(QStringLiteral("plain.swf"), SwfWriter().showFrame().end().bytes());
    const CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    const QJsonObject movie =
        QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray()[0].toObject();
    for (const char *key : {"packing", "warnings", "packed_unknown"}) {
        EXPECT_TRUE(movie.contains(QLatin1String(key))) << key;
        EXPECT_TRUE(movie[QLatin1String(key)].isNull()) << key;
    }
}

} // namespace
