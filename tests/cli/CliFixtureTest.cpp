// Real movies saved by Adobe's tools and other public test movies, each
// appended to a projector: torvane-cli lists them with the facts their
// README gives and extracts them byte for byte.

#include "CliRunner.h"
#include "support/CaseName.h"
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

// Runs the command-line tool on one projector per table row and compares its JSON listing and its
// extracted file with known values. For a row, SetUp reads the named movie from the folder that
// TORVANE_FIXTURES points to and writes a projector holding it after a fixed run of program bytes.
// The test body then lists and extracts that same projector, using the movie bytes kept by SetUp
// as the reference. Without the fixtures folder the tests skip; a row with an empty signature
// expects a refusal and never reaches extraction.
struct FixtureMovie {
    const char *file;
    const char *signature;  // "" when the movie is not one the tool lists
    // The zero defaults let a refused row give just its file and signature; the test returns
    // before comparing these fields for such a row.
    int version = 0;
    int fileLength = 0;
    int widthPixels = 0;
    int heightPixels = 0;
    int rate = 0;
    int frames = 0;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without
// it, a failure would print the struct as raw bytes.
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
        // The empty check comes first because an unset variable reads as empty, and the path would
        // then become "/swf" at the root of the file system.
        if (folder.isEmpty() || !QDir(QString::fromLocal8Bit(folder) + QStringLiteral("/swf")).exists())
            GTEST_SKIP() << "the shared fixtures folder (TORVANE_FIXTURES/swf) is absent";
        m_movie = readFile(QString::fromLocal8Bit(folder) + QStringLiteral("/swf/") +
                           QString::fromLatin1(GetParam().file));
        // Unlike an absent folder, a movie that reads as empty is a failure. A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_FALSE(m_movie.isEmpty());
        // The base name matters: "Game.exe" is why the extracted movie is looked for at
        // Game/Game[0].swf.
        m_source = writeFile(QStringLiteral("Game.exe"),
                             torvane::test::ProjectorWriter()
                                 .prefix(torvane::test::FakeProgramBytes(kPrefixLength))
                                 .movie(m_movie)
                                 .bytes());
    }

    // Both the length of the program bytes and the offset the listing must report: with 4096 bytes
    // in front, the movie starts at 4096.
    static constexpr qsizetype kPrefixLength = 4096;
    QByteArray m_movie;
    QString m_source;
};

TEST_P(RealMovieInProjector, IsListedWithItsFactsAndExtractedIntact)
{
    const FixtureMovie &expected = GetParam();
    const torvane::test::CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), m_source});
    // Output that is not valid JSON gives an empty array here, so it shows up as a wrong movie
    // count.
    const QJsonArray movies =
        QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    // Wrapped in QByteArray to test the text, not the pointer.
    if (QByteArray(expected.signature).isEmpty()) {
        EXPECT_EQ(listed.status, 1);
        EXPECT_TRUE(movies.isEmpty());
        return;
    }
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    // Must be fatal, since the next line indexes the first element.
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
    // The bytes stored in the source, not the file_length above: zlib.swf and lzma.swf both state
    // 9999 there, whatever their compressed size.
    EXPECT_EQ(movie[u"length"].toInteger(), m_movie.size());
    // The first letter decides: FWS gives "none", CWS "zlib", and the remaining ZWS "lzma".
    EXPECT_EQ(movie[u"compression"].toString(),
              QString::fromLatin1(expected.signature[0] == 'F' ? "none" : expected.signature[0] == 'C' ? "zlib" : "lzma"));
    EXPECT_EQ(movie[u"inside"].toArray(), QJsonArray());

    // No destination is passed, so this also checks the default folder, made beside the source.
    ASSERT_EQ(run({QStringLiteral("extract"), m_source}).status, 0);
    EXPECT_EQ(readFile(workPath(QStringLiteral("Game/Game[0].swf"))), m_movie) << "not byte for byte";
    EXPECT_TRUE(tempFiles().isEmpty());
}

// A new row needs its file in the swf folder. The last two leave the signature empty and so take
// the refusal path, with status 1 and no movies.
INSTANTIATE_TEST_SUITE_P(Fixtures, RealMovieInProjector, ::testing::Values(
    FixtureMovie{.file = "DefineBitsLossless.swf", .signature = "FWS", .version = 12, .fileLength = 596, .widthPixels = 550, .heightPixels = 400, .rate = 24, .frames = 1},
    FixtureMovie{.file = "DefineButton-MX.swf", .signature = "FWS", .version = 1, .fileLength = 138, .widthPixels = 550, .heightPixels = 400, .rate = 12, .frames = 1},
    FixtureMovie{.file = "DefineEditText-MX.swf", .signature = "FWS", .version = 4, .fileLength = 110, .widthPixels = 550, .heightPixels = 400, .rate = 12, .frames = 1},
    FixtureMovie{.file = "DefineMorphShape2-GradientFlags.swf", .signature = "CWS", .version = 15, .fileLength = 280, .widthPixels = 550, .heightPixels = 400, .rate = 24, .frames = 5},
    FixtureMovie{.file = "DefineShape.swf", .signature = "FWS", .version = 31, .fileLength = 85, .widthPixels = 550, .heightPixels = 400, .rate = 0, .frames = 1},
    FixtureMovie{.file = "DefineShape4.swf", .signature = "CWS", .version = 12, .fileLength = 235, .widthPixels = 550, .heightPixels = 400, .rate = 24, .frames = 1},
    FixtureMovie{.file = "DefineSprite.swf", .signature = "FWS", .version = 32, .fileLength = 81, .widthPixels = 550, .heightPixels = 400, .rate = 0, .frames = 1},
    FixtureMovie{.file = "DefineVideoStream.swf", .signature = "CWS", .version = 34, .fileLength = 648, .widthPixels = 550, .heightPixels = 400, .rate = 25, .frames = 4},
    FixtureMovie{.file = "DoAction-CS6.swf", .signature = "FWS", .version = 5, .fileLength = 51, .widthPixels = 550, .heightPixels = 400, .rate = 24, .frames = 1},
    FixtureMovie{.file = "PlaceObject3-Image.swf", .signature = "CWS", .version = 15, .fileLength = 22975, .widthPixels = 550, .heightPixels = 400, .rate = 24, .frames = 1},
    FixtureMovie{.file = "Protect.swf", .signature = "FWS", .version = 31, .fileLength = 86, .widthPixels = 550, .heightPixels = 400, .rate = 24, .frames = 1},
    FixtureMovie{.file = "SimpleRedBackground.swf", .signature = "CWS", .version = 6, .fileLength = 29, .widthPixels = 400, .heightPixels = 400, .rate = 60, .frames = 1},
    FixtureMovie{.file = "uncompressed.swf", .signature = "FWS", .version = 32, .fileLength = 9999, .widthPixels = 400, .heightPixels = 400, .rate = 60, .frames = 1},
    FixtureMovie{.file = "zlib.swf", .signature = "CWS", .version = 32, .fileLength = 9999, .widthPixels = 400, .heightPixels = 400, .rate = 60, .frames = 1},
    FixtureMovie{.file = "lzma.swf", .signature = "ZWS", .version = 32, .fileLength = 9999, .widthPixels = 400, .heightPixels = 400, .rate = 60, .frames = 1},
    FixtureMovie{.file = "lzma-length-too-large.swf", .signature = ""},
    FixtureMovie{.file = "lzma-malformed-length.swf", .signature = ""}),
    torvane::test::CaseName());

} // namespace
