// Self-extracting RAR sources: recognising them, listing their movie
// members, and the Import route that falls back to the plain scan.

#include "discovery/ImportRoute.h"
#include "discovery/RarSource.h"
#include "containers/RarUnarchiver.h"

#include "support/CaseName.h"
#include "support/PrivateTempFolder.h"
#include "support/RarWriter.h"
#include "support/SwfWriter.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace torvane;
using namespace torvane::test;

namespace {

QByteArray movie(int widthPx, int heightPx, uint8_t rate, uint16_t frames, uint8_t version, bool compressed)
{
    return SwfWriter()
        .compressed(compressed)
        .version(version)
        .frameRect({0, widthPx * 20, 0, heightPx * 20, -1})
        .frameRate(0, rate)
        .frameCount(frames)
        .showFrame()
        .end()
        .bytes();
}

QByteArray inflatedBody(const QByteArray &compressedFile)
{
    QByteArray out(1 << 16, '\0');
    uLongf size = static_cast<uLongf>(out.size());
    const QByteArray packed = compressedFile.mid(8);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(packed.constData()),
                   static_cast<uLong>(packed.size())) != Z_OK)
        return {};
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// The 5 bytes that precede the SWF data in every movie member.
QByteArray member(const QByteArray &swf)
{
    return QByteArray("\x01\x02\x03\x04\x05", 5) + swf;
}

// Encrypted data look like noise: the plain scan must not see a movie in them.
QByteArray scrambled(QByteArray bytes)
{
    for (char &byte : bytes)
        byte = static_cast<char>(byte ^ 0x5A);
    return bytes;
}

RarWriterMember stored(const QByteArray &name, const QByteArray &data)
{
    RarWriterMember m;
    m.name = name;
    m.data = data;
    return m;
}

class RarSource : public PrivateTempFolder {
protected:
    void TearDown() override
    {
        ClearMovieList(&m_list);
        PrivateTempFolder::TearDown();
    }
    QStringList archiveCopiesLeft() const { return tempEntries().filter(QStringLiteral(".rar")); }

    SourceReport m_report;
    MovieList m_list;
};

} // namespace

struct PackedProbe {
    std::string name;
    qsizetype fileSize;
    qsizetype wordAt; // -1: no word written
    const char *word;
    bool packed;
};

void PrintTo(const PackedProbe &probe, std::ostream *os)
{
    *os << probe.name;
}

class RarPackedProbe : public RarSource, public testing::WithParamInterface<PackedProbe> {};

TEST_P(RarPackedProbe, RarWordRightAfterTheModuleMakesASourceRarPacked)
{
    const PackedProbe &probe = GetParam();
    QByteArray bytes(probe.fileSize, 'M');
    if (probe.wordAt >= 0)
        bytes.replace(probe.wordAt, 4, probe.word);
    bytes.resize(probe.fileSize);
    EXPECT_EQ(IsRarPackedExe(writeSource(bytes), m_report), probe.packed);
    EXPECT_TRUE(m_report.ok());
}

INSTANTIATE_TEST_SUITE_P(Offsets, RarPackedProbe, testing::Values(
    PackedProbe{.name = "exactly_the_module_size", .fileSize = 96256, .wordAt = -1, .word = "",
                .packed = false},
    PackedProbe{.name = "word_at_96256_in_96260_bytes", .fileSize = 96260, .wordAt = 96256, .word = "Rar!",
                .packed = true},
    PackedProbe{.name = "word_at_96255", .fileSize = 96300, .wordAt = 96255, .word = "Rar!", .packed = false},
    PackedProbe{.name = "word_at_96257", .fileSize = 96300, .wordAt = 96257, .word = "Rar!", .packed = false},
    PackedProbe{.name = "lower_case_word", .fileSize = 96300, .wordAt = 96256, .word = "rar!",
                .packed = false},
    PackedProbe{.name = "word_cut_off_by_the_end", .fileSize = 96259, .wordAt = 96256, .word = "Rar!",
                .packed = false},
    PackedProbe{.name = "empty_file", .fileSize = 0, .wordAt = -1, .word = "", .packed = false}),
    CaseName());

TEST_F(RarSource, UnopenableSourceIsReportedNamingTheFile)
{
    const QString path = sourcePath(QStringLiteral("folder.exe"));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(IsRarPackedExe(path, m_report));
    EXPECT_FALSE(FindMoviesInRar(path, &m_list, m_report));
    ASSERT_EQ(m_report.problems().size(), 2);
    for (const SourceProblem &problem : m_report.problems()) {
        EXPECT_EQ(problem.kind, SourceProblem::Kind::SourceUnread);
        EXPECT_EQ(problem.path, path);
        EXPECT_FALSE(problem.cause.isEmpty());
    }
    EXPECT_TRUE(m_list.isEmpty());
}

struct NameCase {
    const char *name;
    bool taken;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class SwfMemberName : public testing::TestWithParam<NameCase> {};

TEST_P(SwfMemberName, ExtensionFromTheLastPointDecides)
{
    EXPECT_EQ(HasSwfExtension(QString::fromUtf8(GetParam().name)), GetParam().taken) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, SwfMemberName, testing::Values(
    NameCase{.name = "intro.SWF", .taken = true},
    NameCase{.name = "movies\\main.swf", .taken = true},
    NameCase{.name = "My Movies\\big game.Swf", .taken = true},
    NameCase{.name = ".swf", .taken = true},
    NameCase{.name = "main.swf.bak", .taken = false},
    NameCase{.name = "swf", .taken = false},
    NameCase{.name = "movies.swf\\readme", .taken = false},
    NameCase{.name = "movie.swf ", .taken = false},
    NameCase{.name = "movie.sw", .taken = false}),
    CaseName());

TEST_F(RarSource, MoviesAmongOtherMembersAreListedInArchiveOrderWithTheirFacts)
{
    const QByteArray compressed = movie(800, 600, 30, 12, 10, true);
    const QByteArray plain = movie(550, 400, 24, 1, 8, false);
    const QString path = writeSource(MakeSelfExtractingSource(WriteStoredRar({
        stored("readme.txt", "Thanks for playing"),
        stored("movies\\main.swf", member(compressed)),
        stored("intro.SWF", member(plain)),
        stored("main.swf.bak", member(plain)),
        stored("swf", member(plain)),
        stored("raw.swf", plain), // no 5 leading bytes: no movie from offset 5 on
    })));

    EXPECT_TRUE(FindMoviesInRar(path, &m_list, m_report));
    ASSERT_EQ(m_list.size(), 2);

    const swf_headinf &first = m_list[0].info;
    EXPECT_TRUE(first.compressed());
    EXPECT_EQ(first.version, 10);
    EXPECT_EQ(first.x_max, 800 * 20);
    EXPECT_EQ(first.y_max, 600 * 20);
    EXPECT_EQ(first.frame_rate, 30);
    EXPECT_EQ(first.frame_count, 12);
    const QByteArray firstFile = ReadAll(m_list[0].temp_path);
    EXPECT_EQ(firstFile.left(8), compressed.left(8));
    EXPECT_EQ(inflatedBody(firstFile), inflatedBody(compressed));

    const swf_headinf &second = m_list[1].info;
    EXPECT_FALSE(second.compressed());
    EXPECT_EQ(second.version, 8);
    EXPECT_EQ(second.file_length, plain.size());
    EXPECT_EQ(second.x_max, 550 * 20);
    EXPECT_EQ(second.frame_rate, 24);
    EXPECT_EQ(ReadAll(m_list[1].temp_path), plain);

    EXPECT_TRUE(m_report.ok()) << qPrintable(m_report.describe());
    EXPECT_TRUE(archiveCopiesLeft().isEmpty());
}

// Each movie names the member it lies in, and one nested in a later
// member's compressed movie points at that movie, not at the first one.
TEST_F(RarSource, MoviesNameTheirMemberAndNestedOnesTheirOwnOuterMovie)
{
    const QByteArray inner = movie(100, 100, 12, 1, 8, false);
    const QByteArray outer = SwfWriter().compressed().tag(kTagDefineBinaryData, QByteArray(6, '\0') + inner).showFrame().end().bytes();
    const QString path = writeSource(MakeSelfExtractingSource(WriteStoredRar({
        stored("first.swf", member(movie(200, 100, 24, 1, 8, false))),
        stored("levels\\second.swf", member(outer)),
    })));

    EXPECT_TRUE(FindMoviesInRar(path, &m_list, m_report));
    ASSERT_EQ(m_list.size(), 3);
    EXPECT_EQ(m_list[0].members, QStringList{u"first.swf"_qs});
    EXPECT_EQ(m_list[1].members, QStringList{u"levels\\second.swf"_qs});
    EXPECT_EQ(m_list[2].members, QStringList{u"levels\\second.swf"_qs});
    EXPECT_EQ(m_list[2].inside, QList<qsizetype>{1});
    EXPECT_EQ(m_list[2].info.x_max, 100 * 20);
}

TEST_F(RarSource, SolidArchiveIsReadThroughUnarAndItsCopyRemoved)
{
    if (FindUnarchiver().isEmpty())
        GTEST_SKIP() << "unar is not installed";
    const QByteArray plain = movie(320, 240, 12, 1, 6, false);
    RarWriterMember first = stored("a.swf", member(plain));
    first.unpackVersion = 29;
    RarWriterMember second = stored("b.swf", member(movie(640, 480, 25, 3, 9, true)));
    second.solid = true;
    second.unpackVersion = 29;
    const QString path = writeSource(MakeSelfExtractingSource(WriteStoredRar({first, second}, {true, true})));

    EXPECT_TRUE(FindMoviesInRar(path, &m_list, m_report));
    ASSERT_EQ(m_list.size(), 2);
    EXPECT_EQ(ReadAll(m_list[0].temp_path), plain);
    EXPECT_EQ(m_list[1].info.x_max, 640 * 20);
    EXPECT_TRUE(archiveCopiesLeft().isEmpty()) << qPrintable(archiveCopiesLeft().join(u' '));
}

TEST_F(RarSource, EncryptedMovieMemberIsSkippedSilentlyButNotForgotten)
{
    RarWriterMember secret = stored("secret.swf", scrambled(member(movie(100, 100, 12, 1, 8, false))));
    secret.encrypted = true;
    const QString path = writeSource(MakeSelfExtractingSource(WriteStoredRar({secret})));
    EXPECT_TRUE(FindMoviesInRar(path, &m_list, m_report));
    EXPECT_TRUE(m_list.isEmpty());
    // Nothing for the user to read, but the report keeps why.
    EXPECT_EQ(m_report.describe(), QString());
    ASSERT_EQ(m_report.problems().size(), 1);
    const SourceProblem &skipped = m_report.problems()[0];
    EXPECT_EQ(skipped.kind, SourceProblem::Kind::MemberNotUnpacked);
    EXPECT_EQ(skipped.path, QStringLiteral("secret.swf"));
    EXPECT_FALSE(skipped.isTold());
    EXPECT_FALSE(skipped.cause.isEmpty());
}

TEST_F(RarSource, NoListGivenDoesNothing)
{
    const QString path = writeSource(MakeSelfExtractingSource(
        WriteStoredRar({stored("a.swf", member(movie(10, 10, 12, 1, 8, false)))})));
    EXPECT_FALSE(FindMoviesInRar(path, nullptr, m_report));
    EXPECT_TRUE(tempEntries().isEmpty());
}

// The Import route over every kind of outcome: which route lists what, and
// that no archive copy is ever left in the temporary folder.
struct RouteCase {
    std::string name;
    QByteArray source;
    DiscoveryRoute route;
    int movies;
    QByteArray firstMovie; // the first temp file's bytes, when given
    bool needsUnar = false;
};

void PrintTo(const RouteCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportRoute : public RarSource, public testing::WithParamInterface<RouteCase> {};

TEST_P(ImportRoute, RouteListsTheMoviesAndLeavesNoArchiveCopy)
{
    const RouteCase &c = GetParam();
    if (c.needsUnar && FindUnarchiver().isEmpty())
        GTEST_SKIP() << "unar is not installed";
    m_list.append(embed_headinf{}); // a record of an earlier source must go
    EXPECT_EQ(DiscoverMoviesForImport(writeSource(c.source), m_list, m_report), c.route);
    ASSERT_EQ(m_list.size(), c.movies);
    if (!c.firstMovie.isEmpty()) {
        EXPECT_EQ(ReadAll(m_list[0].temp_path), c.firstMovie);
    }
    EXPECT_TRUE(archiveCopiesLeft().isEmpty()) << qPrintable(archiveCopiesLeft().join(u' '));
    EXPECT_EQ(m_report.fileErrorCount(), 0);
}

namespace {

const QByteArray kModuleMovie = movie(200, 150, 12, 3, 7, false);
const QByteArray kArchiveMovie = movie(640, 480, 25, 2, 9, false);

QByteArray moduleWithMovie()
{
    return QByteArray("MZ") + QByteArray(1000, '\0') + kModuleMovie;
}

QByteArray archiveWith(RarWriterMember m, RarWriterOptions options = {})
{
    return WriteStoredRar({m}, options);
}

RarWriterMember solidMovieMember()
{
    RarWriterMember m = stored("game.swf", member(kArchiveMovie));
    m.unpackVersion = 29;
    return m;
}

RarWriterMember encryptedMovieMember()
{
    RarWriterMember m = stored("game.swf", scrambled(member(kArchiveMovie)));
    m.encrypted = true;
    return m;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Outcomes, ImportRoute, testing::Values(
    RouteCase{.name = "movie_in_the_archive",
              .source = MakeSelfExtractingSource(archiveWith(stored("game.swf", member(kArchiveMovie))), moduleWithMovie()),
              .route = DiscoveryRoute::Rar, .movies = 1, .firstMovie = kArchiveMovie},
    RouteCase{.name = "solid_archive_through_unar",
              .source = MakeSelfExtractingSource(archiveWith(solidMovieMember(), {true, true}), moduleWithMovie()),
              .route = DiscoveryRoute::Rar, .movies = 1, .firstMovie = kArchiveMovie, .needsUnar = true},
    RouteCase{.name = "no_swf_member_falls_back_to_the_plain_scan",
              .source = MakeSelfExtractingSource(archiveWith(stored("readme.txt", "hello")), moduleWithMovie()),
              .route = DiscoveryRoute::Exe, .movies = 1, .firstMovie = kModuleMovie},
    RouteCase{.name = "encrypted_member_falls_back",
              .source = MakeSelfExtractingSource(archiveWith(encryptedMovieMember()), moduleWithMovie()),
              .route = DiscoveryRoute::Exe, .movies = 1, .firstMovie = kModuleMovie},
    RouteCase{.name = "unreadable_archive_falls_back",
              .source = MakeSelfExtractingSource(QByteArray("Rar!garbage"), moduleWithMovie()),
              .route = DiscoveryRoute::Exe, .movies = 1, .firstMovie = kModuleMovie},
    RouteCase{.name = "nothing_anywhere",
              .source = MakeSelfExtractingSource(archiveWith(stored("readme.txt", "hello"))),
              .route = DiscoveryRoute::Exe, .movies = 0, .firstMovie = {}},
    RouteCase{.name = "plain_projector", .source = QByteArray("MZ") + QByteArray(100, '\0') + kModuleMovie,
              .route = DiscoveryRoute::Exe, .movies = 1, .firstMovie = kModuleMovie}),
    CaseName());
