// The language manager: selecting a language, translating texts, and the
// manager's creation from Languages.xml and the stored settings.
#include "i18n/LangManager.h"
#include "i18n/LanguageList.h"
#include "i18n/ProfileSettings.h"
#include "i18n/StringTable.h"

#include "support/LanguageSandbox.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// English, German (with a data file) and French (data file missing).
class LangManager : public testing::Test {
protected:
    // Runs before each test, on a sandbox of its own. Of the four languages just German gets a
    // data file: French names one that is not written, and Nowhere names none. A test that needs
    // another list writes it again before it calls listed().
    void SetUp() override
    {
        sandbox.writeLanguagesXml(R"(<languages>
  <language elname="English" langrange="0409"/>
  <language elname="German" langrange="0407" ltransdatas="German.txt"/>
  <language elname="French" langrange="040c" ltransdatas="French.txt"/>
  <language elname="Nowhere"/>
</languages>)");
        // Quotes inside a key or value are escaped with a backslash in the file, and the table
        // hands them back without it, as the string table test below expects.
        sandbox.writeDataFile("German.txt", {
            "[German]",
            R"("Extract"="Extrahieren")",
            R"("&About"="Info")",
            R"("Unknown"="Unbekannt")",
            R"("Directory \"%s\" Does Not Exist. Would You Like To Create It Now?"="Der Ordner \"%s\" existiert nicht.")",
            R"("Zelto eXe 2 SwF Extractor ! "="Zelto-Extraktor ! ")",
        });
    }
    // Loads the list into the fixture's manager but selects no language. Tests of the shared
    // manager from GetLangManager do not use this one.
    CLangManager &listed()
    {
        EXPECT_TRUE(LoadLanguageList(m_manager));
        return m_manager;
    }
    // Declared before m_manager, so it is built first and destroyed last, and the folder outlives
    // the manager that reads from it.
    test::LanguageSandbox sandbox;

private:
    // Private, so that a test can reach it just through listed() and cannot use it with the list
    // unread.
    CLangManager m_manager;
};

// This manager has neither a list nor a selection, so Translate has to hand back its argument,
// blanks and ampersand included.
TEST_F(LangManager, WithoutATableEveryTextStaysAsItIs)
{
    const CLangManager manager;
    for (const QString text : {"Extract", "", " & ", "&About"})
        EXPECT_EQ(manager.Translate(text), text);
}

TEST_F(LangManager, SelectingALanguageLoadsItsTable)
{
    CLangManager &manager = listed();
    EXPECT_TRUE(manager.SelectLanguage("german"));
    // The name keeps the caller's spelling, not the "German" of the list.
    EXPECT_EQ(manager.m_current.name, "german");
    ASSERT_NE(manager.m_pTable, nullptr);
    EXPECT_EQ(manager.Translate("Extract"), "Extrahieren");
    // The lookup passes over case and blanks, so this finds the entry "Extract".
    EXPECT_EQ(manager.Translate("E X T R A C T"), "Extrahieren");
    EXPECT_EQ(manager.Translate("Not in the file"), "Not in the file");
    // A text of nothing but blanks and an ampersand comes back whole, neither trimmed nor emptied.
    EXPECT_EQ(manager.Translate(" \t&"), " \t&");
    EXPECT_EQ(manager.Translate(""), "");
}

TEST_F(LangManager, EnglishInAnyCaseDropsTheTable)
{
    // English gets a data file that would turn "Extract" into "Export". That the text stays
    // "Extract" shows that the file is not used for English.
    sandbox.writeDataFile("English.txt", {"[x]", R"("Extract"="Export")"});
    sandbox.writeLanguagesXml(R"(<l><a elname="English" ltransdatas="English.txt"/><a elname="German" ltransdatas="German.txt"/></l>)");
    CLangManager &manager = listed();
    // German comes first so that there is a table to drop.
    ASSERT_TRUE(manager.SelectLanguage("German"));
    EXPECT_TRUE(manager.SelectLanguage("eNGLISH"));
    EXPECT_EQ(manager.m_pTable, nullptr);
    EXPECT_EQ(manager.Translate("Extract"), "Extract");
}

TEST_F(LangManager, EnglishMustBeListedToBeSelected)
{
    sandbox.writeLanguagesXml(R"(<l><a elname="German" ltransdatas="German.txt"/></l>)");
    CLangManager &manager = listed();
    ASSERT_TRUE(manager.SelectLanguage("German"));
    // English gets no exception from the list. The refused call leaves the German table in place,
    // which the next line checks.
    EXPECT_FALSE(manager.SelectLanguage("English"));
    EXPECT_EQ(manager.Translate("Extract"), "Extrahieren");
}

TEST_F(LangManager, UnlistedNameChangesNothing)
{
    CLangManager &manager = listed();
    ASSERT_TRUE(manager.SelectLanguage("German"));
    EXPECT_FALSE(manager.SelectLanguage("Klingon"));
    EXPECT_EQ(manager.m_current.name, "German");
    EXPECT_EQ(manager.Translate("Extract"), "Extrahieren");
}

TEST_F(LangManager, UnreadableDataFileIsReportedOnceAndEverythingStaysEnglish)
{
    CLangManager &manager = listed();
    // With German loaded first, an untranslated "Extract" afterwards proves that the old table has
    // gone and is not left over.
    ASSERT_TRUE(manager.SelectLanguage("German"));
    // The result says that the name is listed, not that its file could be read; the failed read
    // shows up in the dialogs instead.
    EXPECT_TRUE(manager.SelectLanguage("French"));
    EXPECT_EQ(manager.m_current.name, "French");
    EXPECT_EQ(manager.m_pTable, nullptr);
    EXPECT_EQ(manager.Translate("Extract"), "Extract");
    // ASSERT stops the test here, since the next line reads the first element of the list.
    ASSERT_EQ(sandbox.dialogs.fileErrors.size(), 1);
    EXPECT_EQ(sandbox.dialogs.fileErrors[0].path, sandbox.languagesDirectory() + "French.txt");
}

TEST_F(LangManager, LanguageWithoutDataFileIsReportedAndStaysEnglish)
{
    CLangManager &manager = listed();
    // An entry without ltransdatas is treated like one with an unreadable file: the selection
    // succeeds, there is no table, and one error is reported.
    EXPECT_TRUE(manager.SelectLanguage("Nowhere"));
    EXPECT_EQ(manager.m_pTable, nullptr);
    EXPECT_EQ(sandbox.dialogs.fileErrors.size(), 1);
}

// GetLangManager: created once, from the list and the stored settings.

TEST_F(LangManager, StoredNameInAnyCaseSelectsTheLanguage)
{
    // The setting has to be stored before the first TranslateString, because that call creates the
    // manager and reads the settings.
    sandbox.storeSetting(QString(), "Lang.name", "GERMAN");
    EXPECT_EQ(TranslateString("Extract"), "Extrahieren");
    EXPECT_EQ(GetLangManager()->m_current.name, "GERMAN");
    EXPECT_EQ(GetLangManager(), GetLangManager());
}

TEST_F(LangManager, StoredSettingsFillTheCurrentLanguage)
{
    sandbox.storeSetting(QString(), "Lang.name", "German");
    sandbox.storeSetting(QString(), "Lang.type", "translation");
    sandbox.storeSetting(QString(), "Lang.Data", "C:\\Lang\\de.txt");
    const LangInfo &current = GetLangManager()->m_current;
    EXPECT_EQ(current.name, "German");
    EXPECT_EQ(current.type, "translation");
    // The stored path is taken over as it is, backslashes included, and not replaced by the
    // German.txt of the list.
    EXPECT_EQ(current.data_path, "C:\\Lang\\de.txt");
    // Nothing was stored for this field, so "no" is its default.
    EXPECT_EQ(current.fixed, "no");
}

TEST_F(LangManager, WithoutStoredNameEnglishIsCurrent)
{
    EXPECT_EQ(TranslateString("Extract"), "Extract");
    EXPECT_EQ(GetLangManager()->m_current.name, "English");
    // The four entries that SetUp writes.
    EXPECT_EQ(GetLangManager()->m_languages.size(), 4);
}

TEST_F(LangManager, SettingsAreReadUnderTheProfileName)
{
    // The leading blank and the double blank are part of the name, so a lookup that trimmed it
    // would miss the setting.
    const QString profile = " Zelto  ZIR Odorerevor";
    sandbox.storeSetting(profile, "Lang.name", "German");
    SetProfileName(profile);
    EXPECT_EQ(TranslateString("Extract"), "Extrahieren");
    // Without this the manager made under the first profile would live on and still answer in
    // German. The second profile has no stored name and so falls back to English.
    DestroyLangManager();
    SetProfileName("Another Profile");
    EXPECT_EQ(TranslateString("Extract"), "Extract");
}

TEST_F(LangManager, StoredNameNotListedLeavesEverythingEnglish)
{
    sandbox.storeSetting(QString(), "Lang.name", "Klingon");
    EXPECT_EQ(TranslateString("Extract"), "Extract");
    // No data file belongs to an unlisted name, so there is no failed read to report, unlike for
    // French.
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

TEST_F(LangManager, WithoutLanguagesFolderNothingIsReadOrReported)
{
    sandbox.removeLanguagesFolder();
    sandbox.storeSetting(QString(), "Lang.name", "German");
    EXPECT_EQ(TranslateString("Extract"), "Extract");
    const CLangManager *manager = GetLangManager();
    EXPECT_TRUE(manager->m_languages.isEmpty());
    EXPECT_EQ(manager->m_current.name, QString()); // settings were not read
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
    EXPECT_TRUE(sandbox.dialogs.messages.isEmpty());
}

TEST_F(LangManager, StoredLanguageWithUnreadableFileIsReportedOnce)
{
    sandbox.storeSetting(QString(), "Lang.name", "French");
    EXPECT_EQ(TranslateString("Extract"), "Extract");
    // The second call must not try the file again, or the error count below would be 2.
    EXPECT_EQ(TranslateString("Unknown"), "Unknown");
    EXPECT_EQ(sandbox.dialogs.fileErrors.size(), 1);
}

TEST_F(LangManager, DestroyingTheManagerLetsTheNextUseStartAfresh)
{
    sandbox.storeSetting(QString(), "Lang.name", "German");
    EXPECT_EQ(TranslateString("Extract"), "Extrahieren");
    DestroyLangManager();
    DestroyLangManager(); // a second teardown does no harm
    // A new manager reads the setting, so the change counts only because the old one was destroyed
    // first.
    sandbox.storeSetting(QString(), "Lang.name", "English");
    EXPECT_EQ(TranslateString("Extract"), "Extract");
}

TEST_F(LangManager, StringTableTextsAreTranslatedByTheirEnglishWording)
{
    sandbox.storeSetting(QString(), "Lang.name", "German");
    QString text;
    EXPECT_TRUE(LoadTranslatedString(text, IDS_ASK_CREATE_DIR));
    EXPECT_EQ(text, "Der Ordner \"%s\" existiert nicht.");
    // The text is emptied within the call, because a failed load leaves the old contents there and
    // would hide the failure.
    EXPECT_TRUE(LoadTranslatedString(text = QString(), IDS_ABOUTBOX));
    EXPECT_EQ(text, "Info");
    // German.txt has no entry for "True", so the English wording comes through.
    EXPECT_TRUE(LoadTranslatedString(text = QString(), IDS_TRUE));
    EXPECT_EQ(text, "True");
}

TEST_F(LangManager, UnknownStringNumberGivesAnEmptyText)
{
    sandbox.storeSetting(QString(), "Lang.name", "German");
    QString text;
    // There is no string 102, yet the call returns true: the result does not tell whether the
    // number exists.
    EXPECT_TRUE(LoadTranslatedString(text, 102));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(LoadTranslatedString(text = "Extract", 9999)); // what it held is translated
    EXPECT_EQ(text, "Extrahieren");
}

TEST(StringTable, HoldsTheTextsByNumber)
{
    // Ordered by number with 102 left out. The order counts, as the numbers gathered from this
    // list are compared with StringResourceIds() as a sequence.
    const QList<std::pair<int, QString>> expected = {
        {101, "&About"},
        {103, "No SWF Files Were Found."},
        {104, "Directory \"%s\" Does Not Exist. Would You Like To Create It Now?"},
        {105, "Failed To Create Directory:\n%s"},
        {106, "True"},
        {107, "False"},
        {108, "      Extract Finished!      "},
        {109, "Current Selection"},
        {110, "Unknown"},
        {111, "These Movies Were Not Written:\n%s"},
        {112, "not a regular file"},
        {113, "%d Of %d Movies Were Written Into \"%s\"."},
        {114, "No Movie Is Ticked. Tick The Movies To Extract."},
        {115, "Please Enter The Folder To Save The Movies To."},
        {116, "the file is empty"},
        {117, "The Preview Cannot Play This Movie."},
        {118, "The Movie Shows Nothing So Far."},
        {119, "The Preview Cannot Play Scaleform GFX Or CFX Movies."},
        {120, "Holds Packed Data That Could Not Be Opened: Character %s."},
        {121, "Export Bundle…"},
        {122, "Ruffle Bundle"},
        {123, "The Bundle Was Written Into \"%s\"."},
        {124, "These Files It Needs Were Not Found:\n%s"},
        {125, "The Bundle Could Not Be Written Into \"%s\":\n%s"},
        {126, "The Bundle Could Not Be Made: \"%s\" Cannot Be Read."},
    };
    QList<int> ids;
    for (const auto &[id, text] : expected) {
        QString loaded;
        EXPECT_TRUE(LoadStringResource(id, loaded)) << id;
        EXPECT_EQ(loaded, text) << id;
        ids << id;
    }
    // Catches a string that was added to the table but not to the list above, which the loop alone
    // would miss.
    EXPECT_EQ(StringResourceIds(), ids);
    QString untouched = "kept";
    // Unlike LoadTranslatedString, the plain loader reports an unknown number and leaves the
    // target alone.
    EXPECT_FALSE(LoadStringResource(102, untouched));
    EXPECT_EQ(untouched, "kept");
}

} // namespace
