#include "cli/CliOptions.h"
#include "cli/MovieListing.h"

#include "support/CaseName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

namespace torvane::cli {
namespace {

struct UsageCase {
    const char *name;
    QStringList args;
    bool valid;
    Command command = Command::Help;
    QStringList sources = {};
    bool json = false;
    QString outputDir = {};
    bool jsonl = false;
    int jobs = 0;
};

void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CommandLine, IsUnderstoodOrRefused)
{
    const UsageCase &c = GetParam();
    CliOptions options;
    QString error;
    ASSERT_EQ(ParseCliOptions(c.args, options, error), c.valid) << qPrintable(error);
    if (!c.valid) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(u'\n'));
        return;
    }
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.sources, c.sources);
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.outputDir, c.outputDir);
    EXPECT_EQ(options.jsonl, c.jsonl);
    EXPECT_EQ(options.jobs, c.jobs);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::Values(
    UsageCase{.name = "Help", .args = {"--help"}, .valid = true, .command = Command::Help},
    UsageCase{.name = "HelpAfterCommand", .args = {"extract", "x.exe", "--help"}, .valid = true,
              .command = Command::Help},
    UsageCase{.name = "Version", .args = {"--version"}, .valid = true, .command = Command::Version},
    UsageCase{.name = "List", .args = {"list", "game.exe"}, .valid = true, .command = Command::List,
              .sources = {"game.exe"}},
    UsageCase{.name = "ListJsonBeforeFile", .args = {"list", "--json", "game.exe"}, .valid = true,
              .command = Command::List, .sources = {"game.exe"}, .json = true},
    UsageCase{.name = "Extract", .args = {"extract", "game.exe"}, .valid = true, .command = Command::Extract,
              .sources = {"game.exe"}},
    UsageCase{.name = "ExtractInto", .args = {"extract", "game.exe", "-o", "out"}, .valid = true,
              .command = Command::Extract, .sources = {"game.exe"}, .json = false, .outputDir = "out"},
    UsageCase{.name = "ExtractIntoLongForm", .args = {"extract", "--output", "-dash", "game.exe"},
              .valid = true, .command = Command::Extract, .sources = {"game.exe"}, .json = false,
              .outputDir = "-dash"},
    UsageCase{.name = "FileStartingWithDash", .args = {"list", "--", "-game.exe"}, .valid = true,
              .command = Command::List, .sources = {"-game.exe"}},
    UsageCase{.name = "Nothing", .args = {}, .valid = false},
    UsageCase{.name = "UnknownCommand", .args = {"show", "game.exe"}, .valid = false},
    UsageCase{.name = "NoFile", .args = {"list"}, .valid = false},
    UsageCase{.name = "EmptyFile", .args = {"list", ""}, .valid = false},
    UsageCase{.name = "SeveralPaths", .args = {"list", "a.exe", "dir", "b.exe"}, .valid = true,
              .command = Command::List, .sources = {"a.exe", "dir", "b.exe"}},
    UsageCase{.name = "JsonLinesWithJobs", .args = {"list", "--jsonl", "-j", "3", "a"}, .valid = true,
              .command = Command::List, .sources = {"a"}, .json = false, .outputDir = {}, .jsonl = true,
              .jobs = 3},
    UsageCase{.name = "ExtractWithJobsLongForm", .args = {"extract", "a", "b", "--jobs", "1", "-o", "o"},
              .valid = true, .command = Command::Extract, .sources = {"a", "b"}, .json = false,
              .outputDir = "o", .jsonl = false, .jobs = 1},
    UsageCase{.name = "JsonAndJsonLines", .args = {"list", "--json", "--jsonl", "a"}, .valid = false},
    UsageCase{.name = "JsonLinesForExtract", .args = {"extract", "--jsonl", "a"}, .valid = false},
    UsageCase{.name = "JobsZero", .args = {"list", "-j", "0", "a"}, .valid = false},
    UsageCase{.name = "JobsNotANumber", .args = {"list", "-j", "many", "a"}, .valid = false},
    UsageCase{.name = "JobsWithoutNumber", .args = {"list", "a", "--jobs"}, .valid = false},
    UsageCase{.name = "EmptyPathAmongOthers", .args = {"list", "a", ""}, .valid = false},
    UsageCase{.name = "UnknownOption", .args = {"list", "--xml", "a.exe"}, .valid = false},
    UsageCase{.name = "JsonForExtract", .args = {"extract", "--json", "a.exe"}, .valid = false},
    UsageCase{.name = "OutputForList", .args = {"list", "-o", "out", "a.exe"}, .valid = false},
    UsageCase{.name = "OutputWithoutFolder", .args = {"extract", "a.exe", "-o"}, .valid = false},
    UsageCase{.name = "OutputEmpty", .args = {"extract", "a.exe", "-o", ""}, .valid = false},
    UsageCase{.name = "OutputTwice", .args = {"extract", "a.exe", "-o", "x", "-o", "y"}, .valid = false}),
    torvane::test::CaseName());

MovieList ThreeMovies()
{
    embed_headinf plain;
    plain.info.version = 10;
    plain.info.file_length = 1234;
    plain.info.x_max = 11000;
    plain.info.y_max = 8019;  // 400.95 pixels shown as 400
    plain.info.x_min = 2000;  // not part of the width
    plain.info.frame_rate = 24;
    plain.info.frame_count = 120;
    plain.source_offset = 4096;
    plain.signature_bytes = "fWs";
    plain.extent = 1234;
    embed_headinf member = plain;
    member.info.x_max = -419;
    member.source_offset = -1;
    member.signature_bytes = "CWS";
    member.info.compression = MovieCompression::Zlib;
    member.extent = 700;
    member.members = {QStringLiteral("data1.cab"), QStringLiteral("intro.swf")};
    member.url = QStringLiteral("http://games.example.com/intro.swf");
    embed_headinf nested = plain;
    nested.source_offset = 20;
    nested.signature_bytes = "ZWS";
    nested.info.compression = MovieCompression::Lzma;
    nested.extent = 300;
    nested.inside = {1};
    nested.members = member.members;
    nested.projector = ProjectorKind::Linux;
    return {plain, member, nested};
}

TEST(MovieListingJson, CarriesDigestsNeedsAndTheFirstCopyOfARepeatedMovie)
{
    MovieList movies = ThreeMovies();
    movies[0].identity = {"a256", "b1", "c5", "0000beef", "d256"};
    QList<MovieNotes> notes(3);
    NeededFile member;
    member.ref = QStringLiteral("Levels\\one.swf");
    member.found = true;
    member.inside = {QStringLiteral("cd.iso"), QStringLiteral("LEVELS/ONE.SWF")};
    NeededFile disk;
    disk.ref = QStringLiteral("a.xml");
    disk.found = true;
    disk.path = QStringLiteral("/g/a.xml");
    NeededFile missing;
    missing.ref = QStringLiteral("b.mp3");
    NeededFile remote;
    remote.ref = QStringLiteral("http://x.org/c.swf");
    remote.remote = true;
    notes[0].needs.files = {member, disk, missing, remote};
    notes[2].duplicateOf = DuplicateOf{QStringLiteral("/g/other.exe"), 4};
    const QJsonArray listed =
        QJsonDocument::fromJson(MoviesJson(QStringLiteral("/g/Space Game.exe"), QStringLiteral("exe"), movies, notes, true))
            .object()[u"movies"]
            .toArray();
    const QJsonObject first = listed[0].toObject();
    EXPECT_EQ(first[u"sha256"].toString(), QStringLiteral("a256"));
    EXPECT_EQ(first[u"sha1"].toString(), QStringLiteral("b1"));
    EXPECT_EQ(first[u"md5"].toString(), QStringLiteral("c5"));
    EXPECT_EQ(first[u"crc32"].toString(), QStringLiteral("0000beef"));
    EXPECT_EQ(first[u"body_sha256"].toString(), QStringLiteral("d256"));
    EXPECT_EQ(first[u"needs"].toArray(),
              (QJsonArray{QJsonObject{{"ref", "Levels\\one.swf"}, {"found", true}, {"inside", QJsonArray{"cd.iso", "LEVELS/ONE.SWF"}}},
                          QJsonObject{{"ref", "a.xml"}, {"found", true}, {"path", "/g/a.xml"}},
                          QJsonObject{{"ref", "b.mp3"}, {"found", false}},
                          QJsonObject{{"ref", "http://x.org/c.swf"}, {"remote", true}}}));
    EXPECT_TRUE(first[u"duplicate_of"].isNull());
    EXPECT_FALSE(listed[1].toObject().contains(u"sha256"));
    EXPECT_EQ(listed[2].toObject()[u"duplicate_of"],
              (QJsonObject{{"source", "/g/other.exe"}, {"index", 4}}));
    const QString table = MoviesTable(QStringLiteral("/g/Space Game.exe"), movies, notes);
    EXPECT_TRUE(table.contains(QStringLiteral("needs 3 files, 1 missing"))) << table.toStdString();
    EXPECT_TRUE(table.contains(QStringLiteral("duplicate of /g/other.exe [4]"))) << table.toStdString();
}

TEST(MovieListingJson, GivesEveryFieldOfEveryMovie)
{
    const QJsonObject root =
        QJsonDocument::fromJson(MoviesJson(QStringLiteral("/g/Space Game.exe"), QStringLiteral("exe"),
                                           ThreeMovies()))
            .object();
    EXPECT_EQ(root[u"source"].toString(), QStringLiteral("/g/Space Game.exe"));
    EXPECT_EQ(root[u"route"].toString(), QStringLiteral("exe"));
    const QJsonArray movies = root[u"movies"].toArray();
    ASSERT_EQ(movies.size(), 3);

    const QJsonObject first = movies[0].toObject();
    EXPECT_EQ(first.keys().size(), 20);
    EXPECT_EQ(first[u"needs"].toArray(), QJsonArray());
    EXPECT_EQ(first[u"index"].toInt(), 0);
    EXPECT_EQ(first[u"name"].toString(), QStringLiteral("Space Game[0].swf"));
    EXPECT_EQ(first[u"offset"].toInteger(), 4096);
    EXPECT_EQ(first[u"signature"].toString(), QStringLiteral("fWs"));
    EXPECT_EQ(first[u"version"].toInt(), 10);
    EXPECT_EQ(first[u"file_length"].toInt(), 1234);
    EXPECT_EQ(first[u"compressed"], QJsonValue(false));
    EXPECT_EQ(first[u"frame_width"].toInt(), 550);
    EXPECT_EQ(first[u"frame_height"].toInt(), 400);
    EXPECT_EQ(first[u"frame_rate"].toInt(), 24);
    EXPECT_EQ(first[u"frame_count"].toInt(), 120);
    EXPECT_EQ(first[u"compression"].toString(), QStringLiteral("none"));
    EXPECT_EQ(first[u"length"].toInteger(), 1234);
    EXPECT_EQ(first[u"inside"].toArray(), QJsonArray());
    EXPECT_TRUE(first[u"projector"].isNull());
    EXPECT_TRUE(first[u"url"].isNull());
    EXPECT_TRUE(first[u"packing"].isNull());
    EXPECT_TRUE(first[u"warnings"].isNull());
    EXPECT_TRUE(first[u"packed_unknown"].isNull());

    const QJsonObject second = movies[1].toObject();
    EXPECT_EQ(second[u"name"].toString(), QStringLiteral("Space Game[1].swf"));
    EXPECT_TRUE(second[u"offset"].isNull());
    EXPECT_EQ(second[u"compressed"], QJsonValue(true));
    EXPECT_EQ(second[u"frame_width"].toInt(), -20);  // truncated toward zero
    EXPECT_EQ(second[u"compression"].toString(), QStringLiteral("zlib"));
    EXPECT_EQ(second[u"length"].toInteger(), 700);
    EXPECT_EQ(second[u"inside"].toArray(), (QJsonArray{QStringLiteral("data1.cab"), QStringLiteral("intro.swf")}));
    EXPECT_EQ(second[u"url"].toString(), QStringLiteral("http://games.example.com/intro.swf"));

    const QJsonObject third = movies[2].toObject();
    EXPECT_EQ(third[u"compressed"], QJsonValue(true));
    EXPECT_EQ(third[u"compression"].toString(), QStringLiteral("lzma"));
    EXPECT_EQ(third[u"offset"].toInteger(), 20);
    // The members first, then the compressed movie around it.
    EXPECT_EQ(third[u"inside"].toArray(), (QJsonArray{QStringLiteral("data1.cab"), QStringLiteral("intro.swf"),
                                                      QStringLiteral("Space Game[1].swf")}));
    EXPECT_EQ(third[u"projector"].toString(), QStringLiteral("linux"));
}

TEST(MovieListingJson, KeepsAnEmptyMovieArray)
{
    const QJsonObject root =
        QJsonDocument::fromJson(MoviesJson(QStringLiteral("x"), QStringLiteral("exe"), {})).object();
    EXPECT_TRUE(root[u"movies"].isArray());
    EXPECT_TRUE(root[u"movies"].toArray().isEmpty());
}

TEST(MovieListingTable, GivesOneRowPerMovie)
{
    const QString table = MoviesTable(QStringLiteral("/g/Space Game.exe"), ThreeMovies().mid(0, 2));
    EXPECT_EQ(table,
              QStringLiteral("0  Space Game[0].swf  offset 4096  fWs  version 10  1234 bytes  plain  "
                             "550x400  24 fps  120 frames\n"
                             "1  Space Game[1].swf  offset -  CWS  version 10  1234 bytes  compressed  "
                             "-20x400  24 fps  120 frames  in data1.cab › intro.swf  from http://games.example.com/intro.swf\n"));
}

} // namespace
} // namespace torvane::cli
