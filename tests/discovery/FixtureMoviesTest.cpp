// Real movies, saved by Adobe's tools and other public test suites, come out
// of a projector intact. Read in place from the shared fixtures folder.

#include "discovery/ExeScanner.h"

#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"
#include "support/TestDialogs.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

struct FixtureMovie {
    const char *name;  // file name without ".swf", usable as a test name
    const char *file;
    const char *signature;  // "" for the malformed ones, which are not listed
    int32_t version;
    int32_t length;
    int32_t x_max;
    int32_t y_max;
    int32_t rate;
    int32_t frames;
};

// Facts as the fixtures' README gives them; every rectangle starts at 0, 0.
const FixtureMovie kMovies[] = {
    {"DefineBitsLossless", "DefineBitsLossless.swf", "FWS", 12, 596, 11000, 8000, 24, 1},
    {"DefineButtonMX", "DefineButton-MX.swf", "FWS", 1, 138, 11000, 8000, 12, 1},
    {"DefineEditTextMX", "DefineEditText-MX.swf", "FWS", 4, 110, 11000, 8000, 12, 1},
    {"DefineMorphShape2", "DefineMorphShape2-GradientFlags.swf", "CWS", 15, 280, 11000, 8000, 24, 5},
    {"DefineShape", "DefineShape.swf", "FWS", 31, 85, 11000, 8000, 0, 1},
    {"DefineShape4", "DefineShape4.swf", "CWS", 12, 235, 11000, 8000, 24, 1},
    {"DefineSprite", "DefineSprite.swf", "FWS", 32, 81, 11000, 8000, 0, 1},
    {"DefineVideoStream", "DefineVideoStream.swf", "CWS", 34, 648, 11000, 8000, 25, 4},
    {"DoActionCS6", "DoAction-CS6.swf", "FWS", 5, 51, 11000, 8000, 24, 1},
    {"PlaceObject3Image", "PlaceObject3-Image.swf", "CWS", 15, 22975, 11000, 8000, 24, 1},
    {"Protect", "Protect.swf", "FWS", 31, 86, 11000, 8000, 24, 1},
    {"SimpleRedBackground", "SimpleRedBackground.swf", "CWS", 6, 29, 8000, 8000, 60, 1},
    {"Uncompressed", "uncompressed.swf", "FWS", 32, 9999, 8000, 8000, 60, 1},
    {"Zlib", "zlib.swf", "CWS", 32, 9999, 8000, 8000, 60, 1},
    {"Lzma", "lzma.swf", "ZWS", 32, 9999, 8000, 8000, 60, 1},
    {"LzmaLengthTooLarge", "lzma-length-too-large.swf", "", 13, 0, 0, 0, 0, 0},
    {"LzmaMalformedLength", "lzma-malformed-length.swf", "", 13, 1, 0, 0, 0, 0},
};

QString FixtureFolder()
{
    const QString root = qEnvironmentVariable("TORVANE_FIXTURES");
    return root.isEmpty() ? QString() : root + "/swf";
}

class RealMovie : public PrivateTempFolder, public ::testing::WithParamInterface<FixtureMovie> {
protected:
    void SetUp() override
    {
        PrivateTempFolder::SetUp();
        const QString folder = FixtureFolder();
        if (folder.isEmpty() || !QDir(folder).exists())
            GTEST_SKIP() << "fixture movies not found: set TORVANE_FIXTURES to the shared fixtures folder ("
                         << folder.toStdString() << ")";
    }
    TestDialogs dialogs;
};

TEST_P(RealMovie, InsideAProjectorComesOutWithItsFactsAndBytes)
{
    const FixtureMovie &m = GetParam();
    const QByteArray movie = ReadAll(FixtureFolder() + "/" + m.file);
    ASSERT_FALSE(movie.isEmpty()) << m.file;
    const ProjectorWriter projector = ProjectorWriter().prefix(FakeProgramBytes(40000, 11)).movie(movie);
    MovieList list;
    FindMoviesInExe(writeSource(projector.bytes()), &list);
    EXPECT_TRUE(dialogs.fileErrors.isEmpty());

    if (QByteArray(m.signature).isEmpty()) {
        EXPECT_EQ(list.size(), 0) << "a malformed movie is listed";
        return;
    }
    ASSERT_EQ(list.size(), 1);
    const embed_headinf &r = list[0];
    EXPECT_EQ(r.signature_bytes, QByteArray(m.signature));
    EXPECT_EQ(r.source_offset, projector.movieOffset(0));
    EXPECT_EQ(r.info.version, m.version);
    EXPECT_EQ(r.info.file_length, m.length);
    EXPECT_EQ(r.info.compressed, QByteArray(m.signature) == "FWS" ? 0 : 1);
    EXPECT_EQ(r.extent, movie.size());
    EXPECT_EQ(r.info.x_min, 0);
    EXPECT_EQ(r.info.x_max, m.x_max);
    EXPECT_EQ(r.info.y_min, 0);
    EXPECT_EQ(r.info.y_max, m.y_max);
    EXPECT_EQ(r.info.frame_rate, m.rate);
    EXPECT_EQ(r.info.frame_count, m.frames);

    EXPECT_EQ(ReadAll(r.temp_path), movie) << "not the movie's bytes as they lie";
    ClearMovieList(&list);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealMovie, ::testing::ValuesIn(kMovies), CaseName());

TEST(RealMovies, AllInOneProjectorAreListedPlainFirstInFileOrder)
{
    const QString folder = FixtureFolder();
    if (folder.isEmpty() || !QDir(folder).exists())
        GTEST_SKIP() << "fixture movies not found: set TORVANE_FIXTURES to the shared fixtures folder";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray oldTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));

    ProjectorWriter projector;
    projector.prefix(FakeProgramBytes(10000, 5));
    QStringList expected;  // file names in list order
    QStringList compressed;
    for (const FixtureMovie &m : kMovies) {
        projector.movie(ReadAll(folder + "/" + m.file)).filler(FakeProgramBytes(300, 9));
        if (QByteArray(m.signature) == "FWS")
            expected << m.file;
        else if (!QByteArray(m.signature).isEmpty())
            compressed << m.file;
    }
    expected << compressed;
    const QString source = temp.filePath("All.exe");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(projector.bytes());
    }
    MovieList list;
    FindMoviesInExe(source, &list);
    ASSERT_EQ(list.size(), expected.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(ReadAll(list[i].temp_path), ReadAll(folder + "/" + expected[i])) << i;
    ClearMovieList(&list);
    qputenv("TMPDIR", oldTmpdir);
}

} // namespace
