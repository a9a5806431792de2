// Where the program finds its data files and helper programs: beside it in a
// build tree, under ../share/torvane and ../libexec/torvane once installed,
// wherever the tree has been moved.

#include "common/ProgramFolder.h"

#include "support/CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// A tree laid out from a list of executable files ("bin/x"), plain files
// ("bin/x!") and folders ("share/torvane/").
class Tree {
public:
    explicit Tree(const QStringList &entries)
    {
        for (QString entry : entries) {
            const bool plain = entry.endsWith('!');
            entry.chop(plain ? 1 : 0);
            const QString path = m_dir.filePath(entry);
            if (entry.endsWith('/')) {
                QDir().mkpath(path);
                continue;
            }
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.setPermissions(plain ? QFile::ReadOwner : QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    QString path(const QString &relative) const
    {
        return relative.isEmpty() ? QString() : QDir::cleanPath(m_dir.filePath(relative));
    }

private:
    QTemporaryDir m_dir;
};

struct LookupCase {
    const char *name;
    QStringList entries;
    QString dataFolder;  // relative to the tree
    QString helper;      // relative to the tree; empty: none found
};

class Lookup : public testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, FindsTheFilesOfTheLayout)
{
    const LookupCase &c = GetParam();
    const Tree tree(c.entries);
    EXPECT_EQ(DataFolderFor(tree.path("bin")), tree.path(c.dataFolder));
    EXPECT_EQ(HelperProgramFor(tree.path("bin"), "helper"), tree.path(c.helper));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Lookup,
    testing::Values(
        LookupCase{.name = "build_tree",
                   .entries = {"bin/torvane", "bin/helper", "bin/Languages/"},
                   .dataFolder = "bin",
                   .helper = "bin/helper"},
        LookupCase{.name = "installed_tree",
                   .entries = {"bin/torvane", "libexec/torvane/helper", "share/torvane/Languages/"},
                   .dataFolder = "share/torvane",
                   .helper = "libexec/torvane/helper"},
        LookupCase{.name = "helper_beside_wins_over_installed",
                   .entries = {"bin/helper", "libexec/torvane/helper"},
                   .dataFolder = "bin",
                   .helper = "bin/helper"},
        LookupCase{.name = "no_helper_anywhere",
                   .entries = {"bin/torvane", "libexec/torvane/"},
                   .dataFolder = "bin",
                   .helper = ""},
        LookupCase{.name = "a_helper_that_cannot_run_is_not_used",
                   .entries = {"bin/torvane", "libexec/torvane/helper!"},
                   .dataFolder = "bin",
                   .helper = ""},
        LookupCase{.name = "a_folder_named_like_the_helper_is_not_used",
                   .entries = {"bin/helper/", "libexec/torvane/helper"},
                   .dataFolder = "bin",
                   .helper = "libexec/torvane/helper"}),
    test::CaseName{});

TEST(ProgramFolder, IsTheFolderOfThisTestWithoutATrailingSeparator)
{
    const QString folder = ProgramFolder();
    EXPECT_FALSE(folder.endsWith('/'));
    EXPECT_TRUE(QFileInfo(folder).isAbsolute());
    EXPECT_TRUE(QFileInfo::exists(folder + "/torvane_common_tests")) << qPrintable(folder);
    // The build tree has no share/torvane: its data lie beside the programs.
    EXPECT_EQ(DataFolder(), folder);
}

} // namespace
