// The settings key name built from the companion decompiler's version block.

#include "app/core/ProfileName.h"
#include "support/CaseName.h"
#include "support/FileBytes.h"
#include "support/PeWriter.h"
#include "support/Utf16Text.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::test;

namespace {

// `facts` goes into the companion's version block; `expected` is the whole key name, its leading
// and double spaces included.
struct ProfileCase {
    const char *name;
    VersionSpec facts;
    const char16_t *expected;
};

std::ostream &operator<<(std::ostream &os, const ProfileCase &c)
{
    return os << c.name;
}

class ProfileNameFromVersion : public testing::TestWithParam<ProfileCase> {};

// The application lives in <root>/bin; the companion is <root>/ZIROdorerevor.exe.
TEST_P(ProfileNameFromVersion, GivesTheKeyName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // BuildProfileName() is given bin and looks for the companion one folder up, so the folder and
    // the file must both exist before the call.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("bin")));
    ASSERT_TRUE(WriteFile(root.filePath(QStringLiteral("ZIROdorerevor.exe")),
                           BuildPeImage(BuildVersionBlock(GetParam().facts))));
    EXPECT_EQ(BuildProfileName(root.filePath(QStringLiteral("bin"))),
              QString::fromUtf16(GetParam().expected));
}

VersionSpec Version(quint16 a, quint16 b, quint16 c, quint16 d)
{
    VersionSpec facts;
    facts.product[0] = a;
    facts.product[1] = b;
    facts.product[2] = c;
    facts.product[3] = d;
    return facts;
}

// `facts` is a copy, so the caller's value stays as it was. The translation and the table key are
// set apart from each other so that a row can make them disagree.
VersionSpec WithPrivateBuild(VersionSpec facts, quint32 translation, const char *table,
                             const char *privateBuild)
{
    facts.translation = translation;
    facts.stringTable = QString::fromLatin1(table);
    facts.privateBuild = QString::fromLatin1(privateBuild);
    return facts;
}

// The block is still built, only without its fixed record, which is a different case from an image
// with no block.
VersionSpec WithoutFixedInfo()
{
    VersionSpec facts;
    facts.fixedInfo = false;
    return facts;
}

// The translation picks the table: 0x04E40407 is language 0407 and code page 04E4, so "040704E4"
// is found, in capitals or not, while 0x04B00409 asks for 040904b0 and passes "040704b0" by. The
// numbers are unsigned: read as signed 16-bit values, 65535 and 40000 would show as -1 and -25536.
INSTANTIATE_TEST_SUITE_P(
    Versions, ProfileNameFromVersion,
    testing::Values(
        ProfileCase{.name = "third part shown", .facts = Version(3, 2, 1, 0),
                    .expected = u" Zelto  ZIR Odorerevor 3.2.1"},
        ProfileCase{.name = "third part 0 leaves two numbers, fourth never shown",
                    .facts = Version(3, 2, 0, 5),
                    .expected = u" Zelto  ZIR Odorerevor 3.2"},
        ProfileCase{.name = "parts above 32767 stay positive", .facts = Version(65535, 40000, 0, 0),
                    .expected = u" Zelto  ZIR Odorerevor 65535.40000"},
        ProfileCase{.name = "private build appended after a full stop",
                    .facts = WithPrivateBuild(Version(4, 1, 7, 0), 0x04B00409, "040904b0", "beta"),
                    .expected = u" Zelto  ZIR Odorerevor 4.1.7.beta"},
        ProfileCase{.name = "table key is language first, lower-case hex",
                    .facts = WithPrivateBuild(Version(4, 1, 0, 0), 0x04E40407, "040704E4", "de"),
                    .expected = u" Zelto  ZIR Odorerevor 4.1.de"},
        ProfileCase{.name = "private build of another table is not used",
                    .facts = WithPrivateBuild(Version(4, 1, 0, 0), 0x04B00409, "040704b0", "x"),
                    .expected = u" Zelto  ZIR Odorerevor 4.1"},
        ProfileCase{.name = "no fixed record gives the empty name", .facts = WithoutFixedInfo(),
                    .expected = u""}),
    CaseName());

// With no file to read, the name without a number is used; the empty name is kept for a companion
// that exists but yields no version.
TEST(ProfileName, MissingCompanionGivesTheBareProductName)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("bin")));
    EXPECT_EQ(BuildProfileName(root.filePath(QStringLiteral("bin"))),
              QStringLiteral(" Zelto  ZIR Odorerevor"));
}

TEST(ProfileName, CompanionWithoutVersionBlockGivesTheEmptyName)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("bin")));
    // The image is built around an empty block, so the file is there but has no version to give.
    ASSERT_TRUE(WriteFile(root.filePath(QStringLiteral("ZIROdorerevor.exe")), BuildPeImage({})));
    EXPECT_EQ(BuildProfileName(root.filePath(QStringLiteral("bin"))), QString());
}

TEST(ProfileName, CompanionThatIsNoExecutableGivesTheEmptyName)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("bin")));
    ASSERT_TRUE(WriteFile(root.filePath(QStringLiteral("ZIROdorerevor.exe")), "plain text"));
    EXPECT_EQ(BuildProfileName(root.filePath(QStringLiteral("bin"))), QString());
}

} // namespace
