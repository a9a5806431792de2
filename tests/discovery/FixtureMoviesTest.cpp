// Real movies, saved by Adobe's tools and other public test suites, come out
// of a projector intact. Read in place from the shared fixtures folder.

#include "discovery/SourceScan.h"

#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/ProjectorWriter.h"
#include "support/ScopedEnv.h"
#include "support/SwfWriter.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// One fixture and what the scan must report for it. Where signature is empty the test returns
// before it compares the numbers, so those of the malformed movies are never checked.
struct FixtureMovie {
    const char *name;  // file name without ".swf", usable as a test name
    const char *file;
    const char *signature;  // "" for the malformed ones, which are not listed
    int32_t version;
    // The length the movie's header states, which for a compressed movie is the unpacked one:
    // uncompressed.swf, zlib.swf and lzma.swf all have 9999. The size of the stored file is
    // checked separately, through extent.
    int32_t length;
    // In twips, twenty to a pixel: 11000 by 8000 is a stage of 550 by 400 pixels.
    int32_t x_max;
    int32_t y_max;
    // Whole frames per second. Two fixtures have 0 here, and a movie with that rate must still be
    // listed.
    int32_t rate;
    int32_t frames;
};

// Facts as the fixtures' README gives them; every rectangle starts at 0, 0.
const FixtureMovie kMovies[] = {
    {.name = "DefineBitsLossless", .file = "DefineBitsLossless.swf", .signature = "FWS", .version = 12, .length = 596, .x_max = 11000, .y_max = 8000, .rate = 24, .frames = 1},
    {.name = "DefineButtonMX", .file = "DefineButton-MX.swf", .signature = "FWS", .version = 1, .length = 138, .x_max = 11000, .y_max = 8000, .rate = 12, .frames = 1},
    {.name = "DefineEditTextMX", .file = "DefineEditText-MX.swf", .signature = "FWS", .version = 4, .length = 110, .x_max = 11000, .y_max = 8000, .rate = 12, .frames = 1},
    {.name = "DefineMorphShape2", .file = "DefineMorphShape2-GradientFlags.swf", .signature = "CWS", .version = 15, .length = 280, .x_max = 11000, .y_max = 8000, .rate = 24, .frames = 5},
    {.name = "DefineShape", .file = "DefineShape.swf", .signature = "FWS", .version = 31, .length = 85, .x_max = 11000, .y_max = 8000, .rate = 0, .frames = 1},
    {.name = "DefineShape4", .file = "DefineShape4.swf", .signature = "CWS", .version = 12, .length = 235, .x_max = 11000, .y_max = 8000, .rate = 24, .frames = 1},
    {.name = "DefineSprite", .file = "DefineSprite.swf", .signature = "FWS", .version = 32, .length = 81, .x_max = 11000, .y_max = 8000, .rate = 0, .frames = 1},
    {.name = "DefineVideoStream", .file = "DefineVideoStream.swf", .signature = "CWS", .version = 34, .length = 648, .x_max = 11000, .y_max = 8000, .rate = 25, .frames = 4},
    {.name = "DoActionCS6", .file = "DoAction-CS6.swf", .signature = "FWS", .version = 5, .length = 51, .x_max = 11000, .y_max = 8000, .rate = 24, .frames = 1},
    {.name = "PlaceObject3Image", .file = "PlaceObject3-Image.swf", .signature = "CWS", .version = 15, .length = 22975, .x_max = 11000, .y_max = 8000, .rate = 24, .frames = 1},
    {.name = "Protect", .file = "Protect.swf", .signature = "FWS", .version = 31, .length = 86, .x_max = 11000, .y_max = 8000, .rate = 24, .frames = 1},
    {.name = "SimpleRedBackground", .file = "SimpleRedBackground.swf", .signature = "CWS", .version = 6, .length = 29, .x_max = 8000, .y_max = 8000, .rate = 60, .frames = 1},
    {.name = "Uncompressed", .file = "uncompressed.swf", .signature = "FWS", .version = 32, .length = 9999, .x_max = 8000, .y_max = 8000, .rate = 60, .frames = 1},
    {.name = "Zlib", .file = "zlib.swf", .signature = "CWS", .version = 32, .length = 9999, .x_max = 8000, .y_max = 8000, .rate = 60, .frames = 1},
    {.name = "Lzma", .file = "lzma.swf", .signature = "ZWS", .version = 32, .length = 9999, .x_max = 8000, .y_max = 8000, .rate = 60, .frames = 1},
    {.name = "LzmaLengthTooLarge", .file = "lzma-length-too-large.swf", .signature = "", .version = 13, .length = 0, .x_max = 0, .y_max = 0, .rate = 0, .frames = 0},
    {.name = "LzmaMalformedLength", .file = "lzma-malformed-length.swf", .signature = "", .version = 13, .length = 1, .x_max = 0, .y_max = 0, .rate = 0, .frames = 0},
};

QString FixtureFolder()
{
    const QString root = qEnvironmentVariable("TORVANE_FIXTURES");
    // An unset variable gives an empty string. Appending regardless would give "/swf", a folder at
    // the root of the file system.
    return root.isEmpty() ? QString() : root + "/swf";
}

class RealMovie : public PrivateTempFolder, public ::testing::WithParamInterface<FixtureMovie> {
protected:
    void SetUp() override
    {
        // Runs before the skip, because GoogleTest calls TearDown() for a skipped test too, and
        // the base class should have been set up by then.
        PrivateTempFolder::SetUp();
        const QString folder = FixtureFolder();
        // The empty check has to come first: QDir takes an empty path as the working directory,
        // which exists, and the tests would run without their fixtures.
        if (folder.isEmpty() || !QDir(folder).exists())
            GTEST_SKIP() << "fixture movies not found: set TORVANE_FIXTURES to the shared fixtures folder ("
                         << folder.toStdString() << ")";
    }
};

TEST_P(RealMovie, InsideAProjectorComesOutWithItsFactsAndBytes)
{
    const FixtureMovie &m = GetParam();
    const QByteArray movie = ReadAll(FixtureFolder() + "/" + m.file);
    // Stops at a fixture that is missing or empty, before a projector is built around nothing.
    ASSERT_FALSE(movie.isEmpty()) << m.file;
    // The filler keeps the movie away from offset 0, so the scan has to find it among other bytes
    // and report where it lies.
    const ProjectorWriter projector = ProjectorWriter().prefix(FakeProgramBytes(40000, 11)).movie(movie);
    MovieList list;
    const SourceReport report = FindMoviesInExe(writeSource(projector.bytes()), &list);
    // Holds for the malformed movies too: they are passed over without counting as an error of the
    // file.
    EXPECT_EQ(report.fileErrorCount(), 0);

    if (QByteArray(m.signature).isEmpty()) {
        EXPECT_EQ(list.size(), 0) << "a malformed movie is listed";
        return;
    }
    // Has to stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(list.size(), 1);
    const embed_headinf &r = list[0];
    EXPECT_EQ(r.signature_bytes, QByteArray(m.signature));
    EXPECT_EQ(r.source_offset, projector.movieOffset(0));
    EXPECT_EQ(r.info.version, m.version);
    EXPECT_EQ(r.info.file_length, m.length);
    // True for CWS and ZWS, the zlib and LZMA forms. FWS is the plain one.
    EXPECT_EQ(r.info.compressed(), QByteArray(m.signature) != "FWS");
    // The bytes the movie takes up in the projector, still packed. For zlib.swf this is the size
    // of the file, not the 9999 of its header.
    EXPECT_EQ(r.extent, movie.size());
    EXPECT_EQ(r.info.x_min, 0);
    EXPECT_EQ(r.info.x_max, m.x_max);
    EXPECT_EQ(r.info.y_min, 0);
    EXPECT_EQ(r.info.y_max, m.y_max);
    EXPECT_EQ(r.info.frame_rate, m.rate);
    EXPECT_EQ(r.info.frame_count, m.frames);

    // A compressed movie is saved as it was stored, not unpacked.
    EXPECT_EQ(ReadAll(r.temp_path), movie) << "not the movie's bytes as they lie";
    // Comes after the last use of r, which refers to an element of this list.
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
    // Set before the scan, so that temporary files go to this test's own folder. Declared after
    // temp, it is destroyed first, while that folder still exists.
    const ScopedEnv privateTemp("TMPDIR", QFile::encodeName(temp.path()));

    ProjectorWriter projector;
    projector.prefix(FakeProgramBytes(10000, 5));
    QStringList expected;  // file names in list order
    QStringList compressed;
    for (const FixtureMovie &m : kMovies) {
        // The malformed movies are written as well but enter neither list of names, so the size
        // check below fails if one of them is listed.
        projector.movie(ReadAll(folder + "/" + m.file)).filler(FakeProgramBytes(300, 9));
        if (QByteArray(m.signature) == "FWS")
            expected << m.file;
        else if (!QByteArray(m.signature).isEmpty())
            compressed << m.file;
    }
    // Eight plain movies come first, then seven compressed ones, each group in file order.
    // DefineMorphShape2 is the fourth movie in the projector but the ninth in the list.
    expected << compressed;
    const QString source = temp.filePath("All.exe");
    {
        // The inner block destroys the file object, which flushes and closes it. Without that the
        // scan might read an incomplete projector.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(projector.bytes());
    }
    MovieList list;
    FindMoviesInExe(source, &list);
    // The loop below uses one index for both lists, so it must not run when their sizes differ.
    ASSERT_EQ(list.size(), expected.size());
    // The contents show which movie stands at each place, so a wrong order fails even when the
    // number of movies is right.
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(ReadAll(list[i].temp_path), ReadAll(folder + "/" + expected[i])) << i;
    ClearMovieList(&list);
}

} // namespace
