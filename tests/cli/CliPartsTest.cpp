#include "cli/CliOptions.h"
#include "cli/MovieListing.h"
#include "output/SourceNaming.h"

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
    UsageCase{"Help", {"--help"}, true, Command::Help},
    UsageCase{"HelpAfterCommand", {"extract", "x.exe", "--help"}, true, Command::Help},
    UsageCase{"Version", {"--version"}, true, Command::Version},
    UsageCase{"List", {"list", "game.exe"}, true, Command::List, {"game.exe"}},
    UsageCase{"ListJsonBeforeFile", {"list", "--json", "game.exe"}, true, Command::List, {"game.exe"}, true},
    UsageCase{"Extract", {"extract", "game.exe"}, true, Command::Extract, {"game.exe"}},
    UsageCase{"ExtractInto", {"extract", "game.exe", "-o", "out"}, true, Command::Extract, {"game.exe"}, false, "out"},
    UsageCase{"ExtractIntoLongForm", {"extract", "--output", "-dash", "game.exe"}, true, Command::Extract, {"game.exe"}, false, "-dash"},
    UsageCase{"FileStartingWithDash", {"list", "--", "-game.exe"}, true, Command::List, {"-game.exe"}},
    UsageCase{"Nothing", {}, false},
    UsageCase{"UnknownCommand", {"show", "game.exe"}, false},
    UsageCase{"NoFile", {"list"}, false},
    UsageCase{"EmptyFile", {"list", ""}, false},
    UsageCase{"SeveralPaths", {"list", "a.exe", "dir", "b.exe"}, true, Command::List, {"a.exe", "dir", "b.exe"}},
    UsageCase{"JsonLinesWithJobs", {"list", "--jsonl", "-j", "3", "a"}, true, Command::List, {"a"}, false, {}, true, 3},
    UsageCase{"ExtractWithJobsLongForm", {"extract", "a", "b", "--jobs", "1", "-o", "o"}, true, Command::Extract, {"a", "b"}, false, "o", false, 1},
    UsageCase{"JsonAndJsonLines", {"list", "--json", "--jsonl", "a"}, false},
    UsageCase{"JsonLinesForExtract", {"extract", "--jsonl", "a"}, false},
    UsageCase{"JobsZero", {"list", "-j", "0", "a"}, false},
    UsageCase{"JobsNotANumber", {"list", "-j", "many", "a"}, false},
    UsageCase{"JobsWithoutNumber", {"list", "a", "--jobs"}, false},
    UsageCase{"EmptyPathAmongOthers", {"list", "a", ""}, false},
    UsageCase{"UnknownOption", {"list", "--xml", "a.exe"}, false},
    UsageCase{"JsonForExtract", {"extract", "--json", "a.exe"}, false},
    UsageCase{"OutputForList", {"list", "-o", "out", "a.exe"}, false},
    UsageCase{"OutputWithoutFolder", {"extract", "a.exe", "-o"}, false},
    UsageCase{"OutputEmpty", {"extract", "a.exe", "-o", ""}, false},
    UsageCase{"OutputTwice", {"extract", "a.exe", "-o", "x", "-o", "y"}, false}));

struct NameCase {
    const char *path;
    const char *withoutExtension;
    const char *baseName;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.path;
}

class SourceNaming : public ::testing::TestWithParam<NameCase> {};

TEST_P(SourceNaming, FollowsTheLastComponent)
{
    const QString path = QString::fromUtf8(GetParam().path);
    EXPECT_EQ(RemoveExtension(path), QString::fromUtf8(GetParam().withoutExtension));
    EXPECT_EQ(SourceBaseName(path), QString::fromUtf8(GetParam().baseName));
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceNaming, ::testing::Values(
    NameCase{"/games/Space Game.exe", "/games/Space Game", "Space Game"},
    NameCase{"/games/a.b.exe", "/games/a.b", "a.b"},
    NameCase{"/games/projector", "/games/projector", "projector"},
    NameCase{"/games.old/projector", "/games.old/projector", "projector"},
    NameCase{"game.exe", "game", "game"},
    NameCase{"/games/100%2 \xc3\xbc.exe", "/games/100%2 \xc3\xbc", "100%2 \xc3\xbc"}));

TEST(SourceNaming, NamesMoviesByBaseNameAndIndex)
{
    EXPECT_EQ(MovieEntryName(QStringLiteral("Space Game"), 0), QStringLiteral("Space Game[0].swf"));
    EXPECT_EQ(MovieEntryName(QStringLiteral("a%2b%1"), 12), QStringLiteral("a%2b%1[12].swf"));
}

MovieList TwoMovies()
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
    embed_headinf member = plain;
    member.info.compressed = 1;
    member.info.x_max = -419;
    member.source_offset = -1;
    member.signature_bytes = "CWS";
    return {plain, member};
}

TEST(MovieListingJson, GivesEveryFieldOfEveryMovie)
{
    const QJsonObject root =
        QJsonDocument::fromJson(MoviesJson(QStringLiteral("/g/Space Game.exe"), QStringLiteral("exe"),
                                           TwoMovies()))
            .object();
    EXPECT_EQ(root[u"source"].toString(), QStringLiteral("/g/Space Game.exe"));
    EXPECT_EQ(root[u"route"].toString(), QStringLiteral("exe"));
    const QJsonArray movies = root[u"movies"].toArray();
    ASSERT_EQ(movies.size(), 2);

    const QJsonObject first = movies[0].toObject();
    EXPECT_EQ(first.keys().size(), 11);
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

    const QJsonObject second = movies[1].toObject();
    EXPECT_EQ(second[u"name"].toString(), QStringLiteral("Space Game[1].swf"));
    EXPECT_TRUE(second[u"offset"].isNull());
    EXPECT_EQ(second[u"compressed"], QJsonValue(true));
    EXPECT_EQ(second[u"frame_width"].toInt(), -20);  // truncated toward zero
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
    const QString table = MoviesTable(QStringLiteral("/g/Space Game.exe"), TwoMovies());
    EXPECT_EQ(table,
              QStringLiteral("0  Space Game[0].swf  offset 4096  fWs  version 10  1234 bytes  plain  "
                             "550x400  24 fps  120 frames\n"
                             "1  Space Game[1].swf  offset -  CWS  version 10  1234 bytes  compressed  "
                             "-20x400  24 fps  120 frames\n"));
}

} // namespace
} // namespace torvane::cli
