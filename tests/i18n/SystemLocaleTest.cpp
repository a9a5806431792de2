// The start-up step with the user's locale set to Austrian German. Qt reads
// the locale once per process, so it is set before anything asks for it.
#include "i18n/LangManager.h"
#include "i18n/LanguageSelection.h"
#include "i18n/WindowsLanguageId.h"

#include "support/CaseName.h"
#include "support/LanguageSandbox.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Checks which language start-up picks from the stored name and the system locale. The initializer
// below sets LC_ALL for the whole process, and each test then prepares the sandbox, calls
// ApplyLanguageAtStartup and looks at a translation. A stored name keeps the locale out, even a
// name that is not listed; a missing or empty one lets the locale decide.
const bool kAustrianLocale = [] {
    qputenv("LC_ALL", "de_AT.UTF-8");
    return true;
}();

class StartupLanguage : public testing::Test {
protected:
    void SetUp() override
    {
        // Reading the constant ties the fixture to the initializer that sets the locale.
        ASSERT_TRUE(kAustrianLocale);
        sandbox.useModuleDirectory(TORVANE_SOURCE_DIR "/res"); // the shipped Languages folder
    }
    test::LanguageSandbox sandbox;
};

TEST_F(StartupLanguage, UserCodeComesFromTheLocale)
{
    // Austria is sub-language 3 of German: 3 * 0x400 + 7 = 0x0c07. The ".UTF-8" ending plays no
    // part.
    EXPECT_EQ(UserLanguageCode(), "0c07");
}

TEST_F(StartupLanguage, WithoutStoredNameTheSystemLanguageIsChosen)
{
    // The title is translated first, while English is still current.
    EXPECT_EQ(TranslateString("Zelto eXe 2 SwF Extractor ! "), "Zelto eXe 2 SwF Extractor ! ");
    ApplyLanguageAtStartup();
    EXPECT_EQ(GetLangManager()->m_current.name, "German");
    // The same process has already translated a text in English, so this also shows that an
    // earlier lookup does not pin the language.
    EXPECT_EQ(TranslateString("Extract"), "Extrahieren");
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

TEST_F(StartupLanguage, StoredEmptyNameAlsoLetsTheSystemChoose)
{
    sandbox.storeSetting(QString(), "Lang.name", "");
    ApplyLanguageAtStartup();
    EXPECT_EQ(TranslateString("Extract"), "Extrahieren");
}

struct StoredNameCase {
    const char *name;
    QString stored;
    QString extract;
};
void PrintTo(const StoredNameCase &c, std::ostream *os) { *os << c.name; }

class StoredName : public StartupLanguage, public testing::WithParamInterface<StoredNameCase> {};

TEST_P(StoredName, KeepsTheSystemLanguageOut)
{
    // The name has to be stored before the start-up step, which reads it.
    sandbox.storeSetting(QString(), "Lang.name", GetParam().stored);
    ApplyLanguageAtStartup();
    EXPECT_EQ(TranslateString("Extract"), GetParam().extract);
}

// With this locale German would be the automatic choice, so "Extract" staying English proves that
// the stored name was respected. "Klingon" is therefore not treated like a missing name.
INSTANTIATE_TEST_SUITE_P(Cases, StoredName, testing::Values(
    StoredNameCase{.name = "English stays English", .stored = "English", .extract = "Extract"},
    StoredNameCase{.name = "an unlisted name leaves everything English", .stored = "Klingon",
                   .extract = "Extract"},
    StoredNameCase{.name = "a stored German in any case is German", .stored = "gErMaN",
                   .extract = "Extrahieren"}),
    torvane::test::CaseName());

TEST_F(StartupLanguage, WithoutLanguagesFolderNothingHappens)
{
    sandbox.useModuleDirectory(sandbox.moduleDirectory() + "nowhere");
    ApplyLanguageAtStartup();
    EXPECT_TRUE(GetLangManager()->m_languages.isEmpty());
    EXPECT_EQ(TranslateString("Extract"), "Extract");
    // A missing folder is passed over silently, unlike a missing data file, which is reported to
    // the user.
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

} // namespace
