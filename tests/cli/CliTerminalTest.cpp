// What torvane-cli prints and writes when sources and names are hostile:
// member names that drive a terminal are quoted, what could not be read
// ends the run with status 2 and is counted rather than repeated, the JSON
// stays valid UTF-8 with names that read back to their bytes, folders the
// tool names are never entered through a symbolic link, and a lone zlib
// movie that shrinks far more than five times is still listed.

#include "CliRunner.h"
#include "containers/ContainerSources.h"
#include "support/CaseName.h"
#include "support/ProjectorWriter.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace torvane::test;

// A member whose bytes do not inflate: it cannot be read, and says so
// under its name.
ZipWriterMember Damaged(const QByteArray &name)
{
    return {name, QByteArray("damaged member ") + name};
}

// A stored ZIP of `members` in which every member made by Damaged() claims
// to be deflated, in its local and its central header alike.
QByteArray ZipWithDamage(const QList<ZipWriterMember> &members)
{
    QByteArray zip = WriteStoredZip(members);
    struct Header {
        QByteArray signature;
        int method;      // offsets of its fields
        int nameLength;
        int name;
    };
    const Header headers[] = {{QByteArray("PK\x03\x04"), 8, 26, 30}, {QByteArray("PK\x01\x02"), 10, 28, 46}};
    for (const Header &header : headers) {
        for (qsizetype at = zip.indexOf(header.signature); at >= 0; at = zip.indexOf(header.signature, at + 4)) {
            const quint16 length = qFromLittleEndian<quint16>(zip.constData() + at + header.nameLength);
            const QByteArray name = zip.mid(at + header.name, length);
            for (const ZipWriterMember &member : members) {
                if (member.name == name && member.data.startsWith("damaged member "))
                    zip[at + header.method] = 8;
            }
        }
    }
    return zip;
}

bool IsStrictUtf8(const QString &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(text.toUtf8());
    return !decoder.hasError() && decoded == text && !text.contains(QChar::ReplacementCharacter);
}

// The one JSON object a `list --json` run printed, once it is known to be
// UTF-8 a strict reader takes: no lone surrogate, no replacement character.
QJsonObject StrictJson(const CliRun &listed)
{
    EXPECT_FALSE(listed.crashed);
    EXPECT_TRUE(IsStrictUtf8(listed.out));
    EXPECT_FALSE(listed.out.contains(QStringLiteral("\\ud"))) << qPrintable(listed.out);
    return QJsonDocument::fromJson(listed.out.toUtf8()).object();
}

class CliTerminal : public ::testing::Test, protected CliRunner {};

// ---- Names on the terminal ---------------------------------------------------

TEST_F(CliTerminal, MemberNameThatDrivesTheTerminalIsQuotedOnStderr)
{
    const QByteArray hostile = "\x1b]0;OWNED\a\x1b[2J";
    const QString source =
        writeFile(QStringLiteral("names.zip"), ZipWithDamage({{"intro.swf", Movie()}, Damaged(hostile)}));
    for (const char *command : {"list", "extract"}) {
        const CliRun result = run({QString::fromLatin1(command), source});
        EXPECT_FALSE(result.err.contains(QChar(0x1b)) || result.err.contains(QChar(0x07))) << command;
        EXPECT_FALSE(result.out.contains(QChar(0x1b)) || result.out.contains(QChar(0x07))) << command;
        EXPECT_TRUE(result.err.contains(QStringLiteral("$'\\e]0;OWNED\\a\\e[2J'"))) << qPrintable(result.err);
        EXPECT_FALSE(result.err.contains(QStringLiteral("was read:;"))) << qPrintable(result.err);
    }
}

TEST_F(CliTerminal, HundredsOfAlikeFailuresAreOneShortLineWithACount)
{
    QList<ZipWriterMember> members;
    // Enough to flood a terminal; thousands more are alike but slower to
    // read while each failed member costs a pass over the archive.
    for (int i = 0; i < 300; ++i)
        members.push_back(Damaged("m" + QByteArray::number(i) + ".bin"));
    const QString source = writeFile(QStringLiteral("many.zip"), ZipWithDamage(members));
    const CliRun result = run({QStringLiteral("list"), source});
    EXPECT_EQ(result.status, 2) << qPrintable(result.err.left(2000));
    // 7-Zip gives its own reason for the first few hundred only: the rest
    // are alike in other words, a second group.
    int counted = 0;
    const QRegularExpression group(QStringLiteral("\\(and (\\d+) more like it\\)"));
    for (const QRegularExpressionMatch &match : group.globalMatch(result.err))
        counted += match.captured(1).toInt() + 1;
    EXPECT_EQ(counted, 300) << qPrintable(result.err.left(2000));
    EXPECT_LT(result.err.size(), 1000) << qPrintable(result.err.left(2000));
}

// ---- Exit status -----------------------------------------------------------

struct StatusCase {
    const char *name;
    QList<QList<ZipWriterMember>> sources;  // one ZIP each
    int status;
    const char *summary;  // the last line of a batch, if one
};

class CliUnreadStatus : public CliTerminal, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CliUnreadStatus, SaysWhetherAnythingWasLeftUnread)
{
    const StatusCase &row = GetParam();
    QStringList args{QStringLiteral("list")};
    for (qsizetype i = 0; i < row.sources.size(); ++i)
        args.append(writeFile(QStringLiteral("source%1.zip").arg(i), ZipWithDamage(row.sources[i])));
    const CliRun listed = run(args);
    EXPECT_EQ(listed.status, row.status) << qPrintable(listed.err);
    if (*row.summary) {
        EXPECT_TRUE(listed.err.endsWith(QStringLiteral("torvane-cli: %1\n").arg(QLatin1String(row.summary))))
            << qPrintable(listed.err);
    }
    args[0] = QStringLiteral("extract");
    args.append({QStringLiteral("-o"), workPath(QStringLiteral("out"))});
    EXPECT_EQ(run(args).status, row.status);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CliUnreadStatus,
    ::testing::Values(
        StatusCase{.name = "EverythingRead", .sources = {{{"intro.swf", Movie()}}}, .status = 0, .summary = ""},
        StatusCase{.name = "MovieBesideAMemberNotRead", .sources = {{{"intro.swf", Movie()}, Damaged("data.bin")}},
                   .status = 2, .summary = ""},
        StatusCase{.name = "NoMovieAndAMemberNotRead", .sources = {{Damaged("data.bin")}}, .status = 2,
                   .summary = ""},
        StatusCase{.name = "BatchCountsTheSourceAsAnError",
                   .sources = {{{"intro.swf", Movie()}}, {Damaged("data.bin")}},
                   .status = 2,
                   .summary = "2 sources, 1 movie, 1 error"}),
    CaseName());

// ---- JSON -------------------------------------------------------------------

TEST_F(CliTerminal, MemberNamesThatAreNotUtf8StayApartInStrictJson)
{
    const QByteArray movie = Movie();
    const QString source =
        writeFile(QStringLiteral("latin.zip"), WriteStoredZip({{"a\xff.swf", movie}, {"a\xfe.swf", movie}}));
    const QJsonArray movies =
        StrictJson(run({QStringLiteral("list"), QStringLiteral("--json"), source}))[u"movies"].toArray();
    QStringList inside;
    for (const QJsonValue &found : movies)
        inside.append(found.toObject()[u"inside"].toArray().first().toString());
    inside.sort();
    EXPECT_EQ(inside, (QStringList{QStringLiteral("$'a\\376.swf'"), QStringLiteral("$'a\\377.swf'")}));
}

// ---- Destinations ---------------------------------------------------------------

struct LinkCase {
    const char *name;
    // The folder planted as a link to "elsewhere" before the run, and the
    // arguments after "extract SOURCE..."; "@" stands for the work folder.
    const char *link;
    QStringList sources;
    QStringList options;
    bool followed;
};

class CliDestinationLink : public CliTerminal, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(CliDestinationLink, IsEnteredOnlyWhenTheUserNamedIt)
{
    const LinkCase &row = GetParam();
    const QString elsewhere = workPath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(workPath(QStringLiteral("out"))));
    ASSERT_TRUE(QFile::link(elsewhere, workPath(QString::fromLatin1(row.link))));
    QStringList args{QStringLiteral("extract")};
    for (const QString &name : row.sources)
        args.append(writeFile(name, ProjectorOf({Movie()})));
    for (const QString &option : row.options)
        args.append(QString(option).replace(u'@', workPath(QString())));
    const CliRun result = run(args);
    const bool landed = !QDir(elsewhere).isEmpty();
    EXPECT_EQ(landed, row.followed) << qPrintable(result.out);
    EXPECT_EQ(result.status, row.followed ? 0 : 2) << qPrintable(result.err);
    if (!row.followed) {
        EXPECT_TRUE(result.err.contains(QStringLiteral("symbolic links"))) << qPrintable(result.err);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, CliDestinationLink,
    ::testing::Values(
        LinkCase{.name = "FolderOfOneOfSeveralSources", .link = "out/game",
                 .sources = {"game.exe", "other.exe"}, .options = {"-o", "@out"}, .followed = false},
        LinkCase{.name = "DefaultFolderBesideTheSource", .link = "game", .sources = {"game.exe"},
                 .options = {}, .followed = false},
        LinkCase{.name = "FolderGivenForOneSource", .link = "given", .sources = {"game.exe"},
                 .options = {"-o", "@given"}, .followed = true},
        LinkCase{.name = "FolderGivenForSeveralSources", .link = "given", .sources = {"game.exe", "other.exe"},
                 .options = {"-o", "@given"}, .followed = true}),
    CaseName());

TEST_F(CliTerminal, SourceNamedWithANewlineAndAnEscapeIsExtractedBesideItself)
{
    const QByteArray movie = Movie();
    const QString source = writeFile(QStringLiteral("a\nb\x1b[31m.exe"), ProjectorOf({movie}));
    const CliRun result = run({QStringLiteral("extract"), source});
    ASSERT_EQ(result.status, 0) << qPrintable(result.err);
    const QString folder = workPath(QStringLiteral("a_b_[31m"));
    const QStringList written = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1) << qPrintable(result.out);
    EXPECT_EQ(readFile(folder + u'/' + written[0]), movie);
    EXPECT_FALSE(result.out.contains(QChar(0x1b)));
}

// ---- Movies that compress well -----------------------------------------------

// About 10 KB of zlib declaring about 70 KB: 9 KB that do not compress and
// 60 KB of padding that all but vanishes.
QByteArray WellCompressedMovie()
{
    QByteArray noise(9 * 1024, '\0');
    uint32_t state = 2463534242u;
    for (char &byte : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return SwfWriter().compressed().defineBinaryData(1, noise + QByteArray(60 * 1024, '\0')).showFrame().end().bytes();
}

struct CompressedCase {
    const char *name;
    std::function<QByteArray(const QByteArray &movie)> source;
    int inside;  // members leading to the movie
};

class CliWellCompressed : public CliTerminal, public ::testing::WithParamInterface<CompressedCase> {};

TEST_P(CliWellCompressed, IsListedWithItsDeclaredLength)
{
    const QByteArray movie = WellCompressedMovie();
    const quint32 declared = qFromLittleEndian<quint32>(movie.constData() + 4);
    ASSERT_GT(declared, quint32(movie.size()) * 6);
    const QString source = writeFile(QStringLiteral("source.bin"), GetParam().source(movie));
    const CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
    const QJsonArray movies = StrictJson(listed)[u"movies"].toArray();
    EXPECT_EQ(listed.status, 0) << qPrintable(listed.err);
    ASSERT_EQ(movies.size(), 1) << qPrintable(listed.out);
    const QJsonObject found = movies[0].toObject();
    EXPECT_EQ(found[u"file_length"].toInteger(), declared);
    EXPECT_EQ(found[u"length"].toInteger(), movie.size());
    EXPECT_EQ(found[u"inside"].toArray().size(), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CliWellCompressed,
    ::testing::Values(
        CompressedCase{.name = "Alone", .source = [](const QByteArray &movie) { return movie; }, .inside = 0},
        CompressedCase{.name = "WholeZipMember",
                       .source = [](const QByteArray &movie) { return WriteStoredZip({{"movie.swf", movie}}); },
                       .inside = 1}),
    CaseName());

} // namespace
