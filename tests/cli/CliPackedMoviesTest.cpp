// torvane-cli names how each movie was packed: an AIR-encrypted movie and
// what its loader carries are listed with their scheme, where the packed
// bytes lie, and copied as opened; a movie in plain sight has null there.

#include "CliRunner.h"
#include "support/PackerWriters.h"
#include "support/SwfWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
