// Real movies saved by Adobe's tools and other public test movies, each
// appended to a projector: torvane-cli lists them with the facts their
// README gives and extracts them byte for byte.

#include "CliRunner.h"
#include "support/ProjectorWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FixtureMovie {
    const char *file;
    const char *signature;  // "" when the movie is not one the tool lists
    int version = 0;
    int fileLength = 0;
    int widthPixels = 0;
    int heightPixels = 0;
    int rate = 0;
    int frames = 0;
};

void PrintTo(const FixtureMovie &m, std::ostream *os)
{
    *os << m.file;
}

class RealMovieInProjector : public ::testing::TestWithParam<FixtureMovie>,
                             protected torvane::test::CliRunner {
protected:
    void SetUp() override
    {
        const QByteArray folder = qgetenv("TORVANE_FIXTURES");
        if (folder.isEmpty() || !QDir(QString::fromLocal8Bit(folder) + QStringLiteral("/swf")).exists())
            GTEST_SKIP() << "the shared fixtures folder (TORVANE_FIXTURES/swf) is absent";
        m_movie = readFile(QString::fromLocal8Bit(folder) + QStringLiteral("/swf/") +
                           QString::fromLatin1(GetParam().file));
        ASSERT_FALSE(m_movie.isEmpty());
        m_source = writeFile(QStringLiteral("Game.exe"),
                             torvane::test::ProjectorWriter()
                                 .prefix(torvane::test::FakeProgramBytes(kPrefixLength))
                                 .movie(m_movie)
                                 .bytes());
    }

    static constexpr qsizetype kPrefixLength = 4096;
    QByteArray m_movie;
    QString m_source;
};

TEST_P(RealMovieInProjector, IsListedWithItsFactsAndExtractedIntact)
{
    const FixtureMovie &expected = GetParam();
    const torvane::test::CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), m_source});
    const QJsonArray movies =
        QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    if (QByteArray(expected.signature).isEmpty()) {
        EXPECT_EQ(listed.status, 1);
        EXPECT_TRUE(movies.isEmpty());
        return;
    }
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    ASSERT_EQ(movies.size(), 1);
    const QJsonObject movie = movies[0].toObject();
    EXPECT_EQ(movie[u"offset"].toInteger(), kPrefixLength);
    EXPECT_EQ(movie[u"signature"].toString(), QString::fromLatin1(expected.signature));
    EXPECT_EQ(movie[u"version"].toInt(), expected.version);
    EXPECT_EQ(movie[u"file_length"].toInt(), expected.fileLength);
    EXPECT_EQ(movie[u"frame_width"].toInt(), expected.widthPixels);
    EXPECT_EQ(movie[u"frame_height"].toInt(), expected.heightPixels);
    EXPECT_EQ(movie[u"frame_rate"].toInt(), expected.rate);
    EXPECT_EQ(movie[u"frame_count"].toInt(), expected.frames);
    EXPECT_EQ(movie[u"length"].toInteger(), m_movie.size());
    EXPECT_EQ(movie[u"compression"].toString(),
              QString::fromLatin1(expected.signature[0] == 'F' ? "none" : expected.signature[0] == 'C' ? "zlib" : "lzma"));
    EXPECT_EQ(movie[u"inside"].toArray(), QJsonArray());

    ASSERT_EQ(run({QStringLiteral("extract"), m_source}).status, 0);
    EXPECT_EQ(readFile(workPath(QStringLiteral("Game/Game[0].swf"))), m_movie) << "not byte for byte";
    EXPECT_TRUE(tempFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealMovieInProjector, ::testing::Values(
    FixtureMovie{"DefineBitsLossless.swf", "FWS", 12, 596, 550, 400, 24, 1},
    FixtureMovie{"DefineButton-MX.swf", "FWS", 1, 138, 550, 400, 12, 1},
    FixtureMovie{"DefineEditText-MX.swf", "FWS", 4, 110, 550, 400, 12, 1},
    FixtureMovie{"DefineMorphShape2-GradientFlags.swf", "CWS", 15, 280, 550, 400, 24, 5},
    FixtureMovie{"DefineShape.swf", "FWS", 31, 85, 550, 400, 0, 1},
    FixtureMovie{"DefineShape4.swf", "CWS", 12, 235, 550, 400, 24, 1},
    FixtureMovie{"DefineSprite.swf", "FWS", 32, 81, 550, 400, 0, 1},
    FixtureMovie{"DefineVideoStream.swf", "CWS", 34, 648, 550, 400, 25, 4},
    FixtureMovie{"DoAction-CS6.swf", "FWS", 5, 51, 550, 400, 24, 1},
    FixtureMovie{"PlaceObject3-Image.swf", "CWS", 15, 22975, 550, 400, 24, 1},
    FixtureMovie{"Protect.swf", "FWS", 31, 86, 550, 400, 24, 1},
    FixtureMovie{"SimpleRedBackground.swf", "CWS", 6, 29, 400, 400, 60, 1},
    FixtureMovie{"uncompressed.swf", "FWS", 32, 9999, 400, 400, 60, 1},
    FixtureMovie{"zlib.swf", "CWS", 32, 9999, 400, 400, 60, 1},
    FixtureMovie{"lzma.swf", "ZWS", 32, 9999, 400, 400, 60, 1},
    FixtureMovie{"lzma-length-too-large.swf", ""},
    FixtureMovie{"lzma-malformed-length.swf", ""}),
    [](const auto &row) {
        QString name = QString::fromLatin1(row.param.file);
        name.chop(4);
        return name.replace(u'-', u'_').toStdString();
    });

} // namespace
