// Inno Setup installers cannot be made on Linux: a stand-in for innoextract,
// first on PATH, answers the way innoextract does (files written into
// --output-dir, folders, a non-zero exit for what it cannot read) and the
// ways it may go wrong (links, a file past the size cap, failing half way).
// torvane-cli lists and extracts what it gives and leaves nothing behind.

#include "CliRunner.h"
#include "containers/ContainerSources.h"
#include "support/CaseName.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace torvane::test;

// What the stand-in does once it has found the signature in the installer;
// "@MOVIE@" and "@DATA@" name a movie and its folder outside the source.
struct InnoCase {
    std::string name;
    const char *answer;
    QList<QStringList> inside;   // the movies listed, by the members leading to them, sorted
    const char *message = "";    // why the installer was read only in part, if it was
};

void PrintTo(const InnoCase &row, std::ostream *os)
{
    *os << row.name;
}

QByteArray StandIn(const char *answer)
{
    return QByteArray("#!/bin/sh\n"
                      "PATH=/usr/bin:/bin\n"
                      "while [ $# -gt 0 ]; do\n"
                      "  case \"$1\" in\n"
                      "    --output-dir) out=\"$2\"; shift 2 ;;\n"
                      "    --) installer=\"$2\"; shift 2 ;;\n"
                      "    *) shift ;;\n"
                      "  esac\n"
                      "done\n"
                      "if [ -z \"$out\" ] || ! grep -q 'Inno Setup Setup Data' \"$installer\"; then\n"
                      "  echo 'Not a supported Inno Setup installer!' >&2\n"
                      "  exit 1\n"
                      "fi\n")
           + answer + '\n';
}

class CliInnoSetup : public ::testing::TestWithParam<InnoCase>, protected CliRunner {};

TEST_P(CliInnoSetup, ListsAndExtractsWhatInnoextractGives)
{
    const InnoCase &row = GetParam();
    QTemporaryDir tools;
    QTemporaryDir data;
    ASSERT_TRUE(tools.isValid() && data.isValid());
    const QByteArray movie = Movie();
    const QString moviePath = data.filePath(QStringLiteral("intro.swf"));
    ASSERT_TRUE(WriteFile(moviePath, movie));
    const QByteArray answer =
        QByteArray(row.answer).replace("@MOVIE@", moviePath.toUtf8()).replace("@DATA@", data.path().toUtf8());
    const QString program = tools.filePath(QStringLiteral("innoextract"));
    ASSERT_TRUE(WriteFile(program, StandIn(answer.constData())));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ScopedEnv path("PATH", tools.path().toUtf8() + ':' + qgetenv("PATH"));
    // A program stub and the setup data's signature; the movie is only
    // in what the stand-in writes.
    const QString source =
        writeFile(QStringLiteral("setup.exe"), Stub(8192) + "Inno Setup Setup Data (6.2.0) (u)" + QByteArray(4096, '\0'));

    // "no movie found" ends a run with 1, an installer read only in part
    // with 2.
    const int status = *row.message ? 2 : row.inside.isEmpty() ? 1 : 0;
    const CliRun listed = run({QStringLiteral("list"), QStringLiteral("--json"), source});
    ASSERT_FALSE(listed.crashed);
    ASSERT_EQ(listed.status, status) << qPrintable(listed.err);
    // A file the cap cut short stays within it: no member is refused.
    EXPECT_FALSE(listed.err.contains(QStringLiteral("cannot be unpacked"))) << qPrintable(listed.err);
    if (*row.message)
        EXPECT_TRUE(listed.err.contains(QLatin1String(row.message))) << qPrintable(listed.err);
    else
        EXPECT_FALSE(listed.err.contains(QStringLiteral("read only in part"))) << qPrintable(listed.err);
    const QJsonArray movies = QJsonDocument::fromJson(listed.out.toUtf8()).object()[u"movies"].toArray();
    QList<QStringList> inside;
    for (const QJsonValue &found : movies) {
        EXPECT_EQ(found.toObject()[u"length"].toInteger(), movie.size());
        inside.push_back(found.toObject()[u"inside"].toVariant().toStringList());
    }
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, row.inside) << qPrintable(listed.out);

    const CliRun extracted = run({QStringLiteral("extract"), source, QStringLiteral("-o"), QStringLiteral("out")});
    ASSERT_EQ(extracted.status, status) << qPrintable(extracted.err);
    for (const QJsonValue &found : movies)
        EXPECT_EQ(readFile(workPath(QStringLiteral("out/") + found.toObject()[u"name"].toString())), movie);
    EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u' '));
    // Links were neither read nor followed when the folder was removed.
    EXPECT_EQ(readFile(moviePath), movie);
}

INSTANTIATE_TEST_SUITE_P(
    StandIn, CliInnoSetup,
    ::testing::Values(
        InnoCase{.name = "FilesInFolders",
                 .answer = "mkdir -p \"$out/app/data\" && cp '@MOVIE@' \"$out/app/data/intro.swf\""
                           " && echo readme > \"$out/app/readme.txt\" && cp '@MOVIE@' \"$out/first.swf\"",
                 .inside = {{"app/data/intro.swf"}, {"first.swf"}}},
        InnoCase{.name = "LinksAreSkipped",
                 .answer = "mkdir -p \"$out/app\" && ln -s '@MOVIE@' \"$out/app/linked.swf\""
                           " && ln -s '@DATA@' \"$out/app/linked\" && cp '@MOVIE@' \"$out/app/intro.swf\"",
                 .inside = {{"app/intro.swf"}}},
        InnoCase{.name = "FailingHalfWayKeepsWhatWasWritten",
                 .answer = "mkdir -p \"$out/app\" && cp '@MOVIE@' \"$out/app/intro.swf\" && exit 2",
                 .inside = {{"app/intro.swf"}},
                 .message = "was read only in part (innoextract stopped with exit status 2)"},
        // The size cap stops the writer itself: innoextract ends on a signal.
        InnoCase{.name = "FilePastTheSizeCap",
                 .answer = "mkdir -p \"$out/app\" && cp '@MOVIE@' \"$out/app/intro.swf\""
                           " && exec head -c 400000000 /dev/zero > \"$out/app/huge.bin\"",
                 .inside = {{"app/intro.swf"}},
                 .message = "was read only in part (innoextract stopped"},
        InnoCase{.name = "NotAnInstallerAfterAll",
                 .answer = "echo 'Not a supported Inno Setup installer!' >&2; exit 1",
                 .inside = {}}),
    CaseName{});

} // namespace
