// The Languages folder that ships: the German translation covers every
// text the user can see, and the built copy beside the executables works.
#include "i18n/KeyRules.h"
#include "i18n/LangManager.h"
#include "i18n/LanguageSelection.h"
#include "i18n/ModuleDirectory.h"
#include "i18n/StringTable.h"

#include "support/FileBytes.h"
#include "support/LanguageSandbox.h"
#include "support/Utf16Text.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Runs the translation code on the project's real resource files instead of made-up ones. The
// fixture points the module directory at the res folder of the source tree and stores German as
// the language name, and both have to be in place before a test first asks for a translation. The
// texts to look up come from a hand-kept list of window texts and from the string resources. The
// last test does without the fixture and uses the folder of the test executable.
const QString kSourceDir = QStringLiteral(TORVANE_SOURCE_DIR);

// The texts of the two dialogs and the application title, as the windows
// show them in English.
const QStringList kWindowTexts = {
    "Zelto eXe 2 SwF Extractor ! ",
    // main window
    "Zelto EXE to SWF Extractor", "Import an EXE File", "Extract", "Save to:", "File Version:",
    "File Size (Bytes):", "Compressed:", "Frame Size:", "Frame Rate:", "Frame Number:",
    // About box
    "About ", "Version:", "OK",
    // the Import dialog's first filter
    "Programs, Disc Images, Archives, Installers, Documents",
};
// German uses these words as they are.
const QStringList kSameInGerman = {"Version:", "OK"};

class ShippedGerman : public testing::Test {
protected:
    void SetUp() override
    {
        // The Languages folder is looked for below the module directory, so this leads to
        // res/Languages.
        sandbox.useModuleDirectory(kSourceDir + "/res");
        sandbox.storeSetting(QString(), "Lang.name", "German");
    }
    // String resources are collected by their ids, so a new one is covered without a change here.
    // A new window text has to be added to kWindowTexts by hand.
    QStringList visibleTexts() const
    {
        QStringList texts = kWindowTexts;
        for (int id : StringResourceIds()) {
            QString text;
            LoadStringResource(id, text);
            texts << text;
        }
        return texts;
    }
    test::LanguageSandbox sandbox;
};

TEST_F(ShippedGerman, DataFileIsTheUtf16FormOfItsSource)
{
    const QByteArray source = test::ReadFile(kSourceDir + "/res/translations/German.txt");
    ASSERT_FALSE(source.isEmpty());
    // Splitting "a\nb\n" gives "a", "b" and an empty piece, and that last piece would become one
    // line too many in the expected bytes.
    QStringList lines = QString::fromUtf8(source).split('\n');
    lines.removeLast(); // the source ends with a line break
    // The comparison is byte for byte, so editing the data file directly, or the source without
    // running the script, fails here.
    EXPECT_EQ(test::ReadFile(kSourceDir + "/res/Languages/German.txt"), test::Utf16LeBytes(test::JoinCrLf(lines)))
        << "run res/translations/make-data-files";
}

TEST_F(ShippedGerman, ListsEnglishAndGermanWithTheirCodes)
{
    const CLangManager *manager = GetLangManager();
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(manager->m_languages.size(), 2);
    EXPECT_EQ(manager->m_languages[0].name, "English");
    EXPECT_EQ(manager->m_languages[1].name, "German");
    // These codes share the primary language 07 and differ in the sub-language, so German is
    // offered to each of these territories and not to Germany alone.
    for (const char *code : {"0407", "0807", "0c07", "1007", "1407"})
        EXPECT_TRUE(MatchesLanguageCode(manager->m_languages[1], code)) << code;
    for (const char *code : {"0409", "0809", "0c09"})
        EXPECT_TRUE(MatchesLanguageCode(manager->m_languages[0], code)) << code;
}

TEST_F(ShippedGerman, EveryVisibleTextHasAGermanTranslation)
{
    // Stops the test before the loop would use a null table.
    ASSERT_NE(GetLangManager()->m_pTable, nullptr);
    for (const QString &text : visibleTexts()) {
        const QString german = TranslateString(text);
        if (kSameInGerman.contains(text))
            EXPECT_FALSE(GetLangManager()->m_pTable->FindEntry(NormalizeKey(text)).isEmpty())
                << qPrintable(text);
        else
            EXPECT_NE(german, text) << qPrintable(text);
    }
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

TEST_F(ShippedGerman, MessagesKeepTheirPlaceholdersAndPadding)
{
    QString text;
    LoadTranslatedString(text, IDS_ASK_CREATE_DIR);
    EXPECT_EQ(text, "Der Ordner \"%s\" existiert nicht. M\u00f6chten Sie ihn jetzt anlegen?");
    // The text is emptied before each load, so that a load that does nothing cannot pass with the
    // previous message.
    LoadTranslatedString(text = QString(), IDS_CREATE_DIR_FAILED);
    EXPECT_EQ(text, "Der Ordner konnte nicht angelegt werden:\n%s");
    LoadTranslatedString(text = QString(), IDS_NOT_WRITTEN);
    EXPECT_EQ(text, "Diese Filme wurden nicht geschrieben:\n%s");
    LoadTranslatedString(text = QString(), IDS_EXTRACT_FINISHED);
    // Blanks are ignored in keys but kept in values; the six on each side belong to the message.
    EXPECT_EQ(text, "      Extrahieren abgeschlossen!      ");
    LoadTranslatedString(text = QString(), IDS_SOME_WRITTEN);
    // Formatting hands out arguments by position, so the translation has to keep both %d before
    // the %s.
    EXPECT_EQ(text, "%d von %d Filmen wurden in \"%s\" geschrieben.");
    EXPECT_EQ(TranslateString("Zelto eXe 2 SwF Extractor ! "), "Zelto eXe-2-SwF-Extraktor ! ");
    EXPECT_EQ(TranslateString("File Size (Bytes):"), "Dateigr\u00f6\u00dfe (Bytes):");
}

TEST_F(ShippedGerman, AboutEntryAndAboutCaptionShareOneTranslation)
{
    QString entry;
    LoadTranslatedString(entry, IDS_ABOUTBOX);
    EXPECT_EQ(entry, "Info");
    // The trailing blank is not part of the key, so "About " is looked up just like "About".
    EXPECT_EQ(TranslateString("About "), "Info");
}

TEST_F(ShippedGerman, GermanLocaleChoosesGermanWhenNoNameIsStored)
{
    // Replaces the name stored by SetUp, before the manager is first asked for.
    sandbox.storeSetting(QString(), "Lang.name", "");
    CLangManager *manager = GetLangManager();
    EXPECT_EQ(manager->Translate("Extract"), "Extract");
    EXPECT_TRUE(SelectLanguageForLocale(*manager, "0807"));
    EXPECT_EQ(manager->Translate("Extract"), "Extrahieren");
}

// A plain TEST, because the fixture would point the module directory at the source tree instead of
// the built copy.
TEST(BuiltLanguages, LieBesideTheExecutablesAndWork)
{
    test::LanguageSandbox sandbox;
    sandbox.useModuleDirectory(QString()); // the test's own folder, build/bin/
    sandbox.storeSetting(QString(), "Lang.name", "German");
    // GetModuleDirectory ends with a separator, so the relative path is simply appended. Stopping
    // here gives the build hint instead of a puzzling translation failure.
    ASSERT_TRUE(QFile::exists(GetModuleDirectory() + "Languages/Languages.xml"))
        << "the torvane_languages target copies res/Languages beside the executables";
    EXPECT_EQ(TranslateString("Unknown"), "Unbekannt");
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

} // namespace
