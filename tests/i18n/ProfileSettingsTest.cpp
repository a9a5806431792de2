// The read-only settings store under "ZeltoCorp" and the profile name.
#include "i18n/ProfileSettings.h"

#include "support/CaseName.h"
#include "support/LanguageSandbox.h"
#include "support/FileBytes.h"
#include "support/Utf16Text.h"

#include <QDir>
#include <QDirIterator>
#include <QRect>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Checks what GetProfileString returns for stored, missing and unusable values. A test puts values
// in place through the sandbox or writes the settings files by hand, picks a profile with
// SetProfileName and reads. The chosen profile is state outside the fixture, so it has to be set
// before the read it is meant for; tests that set none expect the empty profile.
class ProfileSettings : public testing::Test {
protected:
    QStringList filesInConfig() const
    {
        QStringList files;
        // Hidden entries and folders count too, so even an empty folder left behind by a read is
        // noticed. Without NoDotAndDotDot the list could never be empty.
        QDirIterator it(sandbox.configDirectory(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
    test::LanguageSandbox sandbox;
};

TEST_F(ProfileSettings, MissingValueGivesTheDefault)
{
    EXPECT_EQ(GetProfileString("Lang.name", "English"), "English");
    // A null QString equals an empty one in Qt, so this accepts either.
    EXPECT_EQ(GetProfileString("Lang.name", QString()), QString());
}

TEST_F(ProfileSettings, ReadingWritesNothing)
{
    SetProfileName(" Zelto  ZIR Odorerevor");
    // The result is dropped on purpose; what matters is whether the read leaves anything on disk,
    // once with a profile and once without.
    GetProfileString("Lang.name", "English");
    SetProfileName(QString());
    GetProfileString("Lang.Fixed", "no");
    EXPECT_TRUE(filesInConfig().isEmpty()) << qPrintable(filesInConfig().join(' '));
}

struct StoredCase {
    const char *name;
    QVariant stored;
    QString expected;
};
void PrintTo(const StoredCase &c, std::ostream *os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class StoredValue : public ProfileSettings, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValue, IsReadAsText)
{
    // The leading, doubled and inner blanks have to survive: a reader that tidied the name would
    // look in another place and return the default.
    const QString profile = " Zelto  ZIR Odorerevor 3.2.1";
    sandbox.storeSetting(profile, "Lang.name", GetParam().stored);
    SetProfileName(profile);
    EXPECT_EQ(GetProfileString("Lang.name", "default"), GetParam().expected);
}

// The default differs from each stored text, so an empty stored value cannot be mistaken for a
// missing one. A QRect has no text form in QVariant and therefore counts as missing.
INSTANTIATE_TEST_SUITE_P(Cases, StoredValue, testing::Values(
    StoredCase{.name = "plain text", .stored = QString("German"), .expected = "German"},
    StoredCase{.name = "empty text stays empty", .stored = QString(""), .expected = ""},
    StoredCase{.name = "text with a comma", .stored = QString("German, Swiss"), .expected = "German, Swiss"},
    StoredCase{.name = "number", .stored = 42, .expected = "42"},
    StoredCase{.name = "non-ASCII text", .stored = QString("Fran\u00e7ais"), .expected = "Fran\u00e7ais"},
    StoredCase{.name = "a value that is no text gives the default", .stored = QVariant(QRect(1, 2, 3, 4)),
               .expected = "default"}),
    torvane::test::CaseName());

TEST_F(ProfileSettings, ProfilesAreKeptApart)
{
    sandbox.storeSetting("A", "Lang.name", "German");
    sandbox.storeSetting(QString(), "Lang.name", "French");
    SetProfileName("A");
    EXPECT_EQ(ProfileName(), "A");
    EXPECT_EQ(GetProfileString("Lang.name", "x"), "German");
    // The company key's own value does not stand in for a missing one.
    SetProfileName("B");
    EXPECT_EQ(GetProfileString("Lang.name", "x"), "x");
    // An empty profile reads directly under the company key.
    SetProfileName(QString());
    EXPECT_EQ(GetProfileString("Lang.name", "x"), "French");
}

TEST_F(ProfileSettings, HandWrittenFileWithUnquotedCommaReadsAsWritten)
{
    // QSettings reads an unquoted comma as a list separator, so the value arrives as two items
    // that have to be joined again without an added blank.
    test::WriteFile(sandbox.configDirectory() + "/ZeltoCorp.conf",
                     "[General]\nLang.name=German,Swiss\n");
    EXPECT_EQ(GetProfileString("Lang.name", "x"), "German,Swiss");
}

TEST_F(ProfileSettings, UnreadableStoreGivesTheDefault)
{
    QDir().mkpath(sandbox.configDirectory() + "/ZeltoCorp.conf"); // a folder, not a file
    QDir().mkpath(sandbox.configDirectory() + "/ZeltoCorp");
    // The empty profile meets the folder above, profile P meets this file, which holds no
    // Lang.name; both reads have to end in the default.
    test::WriteFile(sandbox.configDirectory() + "/ZeltoCorp/P.conf", "\xff\xfe[[[\n=\n");
    EXPECT_EQ(GetProfileString("Lang.name", "x"), "x");
    SetProfileName("P");
    EXPECT_EQ(GetProfileString("Lang.name", "x"), "x");
}

} // namespace
