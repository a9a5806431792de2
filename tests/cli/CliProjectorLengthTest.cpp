// A projector plays the length its layout states: where that differs from
// the length the movie's header and stream give, torvane-cli lists and
// copies exactly the stated bytes.

#include "CliRunner.h"
#include "support/CaseName.h"
#include "support/LinuxProjectorWriter.h"
#include "support/ProjectorWriter.h"
#include "support/SwfWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace torvane::test;

// Each call builds an equal movie from scratch, so the source, the expected bytes and the header
// check can all ask for it without sharing a buffer.
QByteArray Movie()
{
    return SwfWriter().frameCount(3).showFrame().end().bytes();
}

// The two builders are functions, so their bytes are made inside the running test, while the plain
// fields are filled in when the table of cases is built.
struct StatedCase {
    const char *name;
    std::function<QByteArray()> source;
    QString projector;
    qsizetype offset;
    std::function<QByteArray()> played;   // the bytes the layout states
};

class ProjectorLength : public ::testing::TestWithParam<StatedCase>, protected CliRunner {};

TEST_P(ProjectorLength, IsTheStatedOneInTheListAndTheCopy)
{
    const StatedCase &row = GetParam();
    // The name fixes what the copy is called later: game.exe gives game[0].swf.
    const QString source = writeFile(QStringLiteral("game.exe"), row.source());
    const QByteArray played = row.played();

    const CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
    ASSERT_EQ(listed.status, 0) << qPrintable(listed.err);
    const QJsonArray movies = QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    // Fatal, because the next step reads the first element.
    ASSERT_EQ(movies.size(), 1);
    const QJsonObject movie = movies[0].toObject();
    EXPECT_EQ(movie[u"projector"].toString(), row.projector);
    EXPECT_EQ(movie[u"offset"].toInteger(), row.offset);
    // The length must follow the layout even where the header disagrees: with the eight trailing
    // bytes it is the movie's size plus 8, with the shortened Linux case the movie's size minus 2.
    EXPECT_EQ(movie[u"length"].toInteger(), played.size());
    // The header's facts stay the header's.
    EXPECT_EQ(movie[u"file_length"].toInt(), Movie().size());

    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), QStringLiteral("out")});
    ASSERT_EQ(extracted.status, 0) << qPrintable(extracted.err);
    // Comparing whole contents catches a copy that has the right length but starts at the wrong
    // byte.
    EXPECT_EQ(readFile(workPath(QStringLiteral("out/game[0].swf"))), played);
    EXPECT_TRUE(tempFiles().isEmpty());
}

// Length of the filler in front of the Windows movies, and so also the offset expected for them.
constexpr qsizetype kPrefix = 3000;
// The size is passed because the literal starts with zero bytes: measured as a C string it would
// come out empty.
const QByteArray kTrailing("\0\0\x01\x02\x03\x04\x05\x06", 8);

INSTANTIATE_TEST_SUITE_P(Layouts, ProjectorLength, testing::Values(
    StatedCase{"WindowsTrailerCountsBytesAfterTheMovie", [] {
        // The trailer comes last and states the movie's size plus 8, so the eight bytes between
        // movie and trailer belong to what is played.
        return FakeProgramBytes(kPrefix) + Movie() + kTrailing
               + ProjectorTrailer(static_cast<uint32_t>(Movie().size() + kTrailing.size()));
    }, QStringLiteral("windows"), kPrefix, [] { return Movie() + kTrailing; }},
    StatedCase{"LinuxLengthCountsBytesAfterTheMovie", [] {
        // The flag given here must match the one given to LinuxProjectorMovieOffset in the same
        // case, or the expected offset would be that of another layout.
        const QByteArray played = Movie() + kTrailing;
        return LinuxProjector(played, true, played.size());
    }, QStringLiteral("linux"), LinuxProjectorMovieOffset(true), [] { return Movie() + kTrailing; }},
    StatedCase{"LinuxLengthShorterThanTheHeaders", [] {
        // The whole movie is in the file but the stated length is two bytes less, and 100 more
        // bytes follow. A copy guided by the header would take two bytes too many.
        return LinuxProjector(Movie(), false, Movie().size() - 2) + FakeProgramBytes(100, 4);
    }, QStringLiteral("linux"), LinuxProjectorMovieOffset(false), [] { return Movie().left(Movie().size() - 2); }},
    StatedCase{"LayoutAgreeingWithTheHeaderChangesNothing", [] {
        // The control case: stated and header length are equal, so either one gives the same copy.
        return FakeProgramBytes(kPrefix) + Movie() + ProjectorTrailer(static_cast<uint32_t>(Movie().size()));
    }, QStringLiteral("windows"), kPrefix, [] { return Movie(); }}),
    CaseName());

} // namespace
