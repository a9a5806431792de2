// Languages.xml: which languages the list holds and what each one says.
#include "i18n/LangManager.h"
#include "i18n/LanguageList.h"
#include "i18n/ModuleDirectory.h"

#include "support/CaseName.h"
#include "support/LanguageSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Base of all the list tests here. The two parameterised fixtures derive from it to get the same
// sandbox and load().
class LanguageList : public testing::Test {
protected:
    // Writes the XML, reads it into a fresh manager and returns the languages by value, since that
    // manager ends with the call. The flag is the result LoadLanguageList should give.
    QList<LangInfo> load(const QByteArray &xml, bool expected = true)
    {
        sandbox.writeLanguagesXml(xml);
        CLangManager manager;
        EXPECT_EQ(LoadLanguageList(manager), expected);
        return manager.m_languages;
    }
    test::LanguageSandbox sandbox;
};

TEST_F(LanguageList, ReadsEveryFieldInDocumentOrder)
{
    const auto languages = load(R"(<?xml version="1.0"?>
<languages>
  <language elname="English" ltype="built-in" langrange="0409|0809"/>
  <language elname="German" ltype="translation" langrange="0407|0807" ltransdatas="German.txt">
    ignored text <nested elname="x"/>
  </language>
</languages>)");
    // Two and not three: the element nested inside German is no language. ASSERT guards the
    // indexing that follows.
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(languages[0].name, "English");
    EXPECT_EQ(languages[0].type, "built-in");
    EXPECT_EQ(languages[0].range, "0409|0809");
    // Without ltransdatas the path stays empty and does not become the Languages folder.
    EXPECT_EQ(languages[0].data_path, QString());
    EXPECT_EQ(languages[1].name, "German");
    EXPECT_EQ(languages[1].range, "0407|0807");
    EXPECT_EQ(languages[1].data_path, sandbox.languagesDirectory() + "German.txt");
    EXPECT_EQ(languages[1].fixed, QString());
}

TEST_F(LanguageList, AnyNodeInsideTheRootIsALanguage)
{
    const auto languages = load("<l><!-- a comment --><?pi x?><x/></l>");
    // The comment, the processing instruction and the element count as one language each, all with
    // empty fields.
    ASSERT_EQ(languages.size(), 3);
    for (const LangInfo &info : languages) {
        EXPECT_TRUE(info.name.isEmpty() && info.type.isEmpty() && info.range.isEmpty()
                    && info.data_path.isEmpty());
    }
}

TEST_F(LanguageList, AttributeNamesInAnotherCaseAreIgnored)
{
    // XML names are case-sensitive, so ELNAME and elname may stand in one element. Just the
    // lower-case one is read, and LangRange leaves the range empty.
    const auto languages = load(R"(<l><a ELNAME="German" LangRange="0407" elname="Deutsch"/></l>)");
    ASSERT_EQ(languages.size(), 1);
    EXPECT_EQ(languages[0].name, "Deutsch");
    EXPECT_EQ(languages[0].range, QString());
}

TEST_F(LanguageList, RangeLosesOuterWhiteSpaceOnly)
{
    const auto languages = load("<l><a langrange=' \t0407 | 0807  '/></l>");
    ASSERT_EQ(languages.size(), 1);
    // The blanks around the bar stay.
    EXPECT_EQ(languages[0].range, "0407 | 0807");
}

TEST_F(LanguageList, ReferencesInValuesAreResolved)
{
    const auto languages = load("<l><a elname='Fran&#231;ais &amp; Co' ltransdatas='a&amp;b.txt'/></l>");
    ASSERT_EQ(languages.size(), 1);
    // &#231; is the letter U+00E7. The C++ escape takes exactly four digits, so the "a" after it
    // is not swallowed.
    EXPECT_EQ(languages[0].name, "Fran\u00e7ais & Co");
    EXPECT_EQ(languages[0].data_path, sandbox.languagesDirectory() + "a&b.txt");
}

// The name labels the case in the test output. The path is given relative to the sandbox's folder,
// which is known only at run time.
struct DataPathCase {
    const char *name;
    QString ltransdatas;
    QString below; // expected path below the Languages folder
};
// GoogleTest finds this by argument type and prints the name; without it a failure would show the
// struct's raw bytes.
void PrintTo(const DataPathCase &c, std::ostream *os) { *os << c.name; }

class DataPath : public LanguageList, public testing::WithParamInterface<DataPathCase> {};

TEST_P(DataPath, LiesBelowTheLanguagesFolder)
{
    EXPECT_EQ(DataFilePath(GetParam().ltransdatas), sandbox.languagesDirectory() + GetParam().below);
}

// The last case shows that an empty name gives the folder itself, with its trailing slash.
INSTANTIATE_TEST_SUITE_P(Cases, DataPath, testing::Values(
    DataPathCase{.name = "plain name", .ltransdatas = "German.txt", .below = "German.txt"},
    DataPathCase{.name = "forward slashes", .ltransdatas = "de/German.txt", .below = "de/German.txt"},
    DataPathCase{.name = "backslashes of a file made on Windows", .ltransdatas = "de\\sub\\German.txt",
                 .below = "de/sub/German.txt"},
    DataPathCase{.name = "empty", .ltransdatas = "", .below = ""}),
    torvane::test::CaseName());

TEST_F(LanguageList, BackslashPathFindsTheDataFile)
{
    sandbox.writeDataFile("de/German.txt", {"[German]", R"("Extract"="Extrahieren")"});
    // In a raw string this is a single backslash. Where a backslash is an ordinary file name
    // character, the file written above as de/German.txt is found only if the path is converted.
    sandbox.writeLanguagesXml(R"(<l><a elname="English"/><a elname="German" ltransdatas="de\German.txt"/></l>)");
    CLangManager manager;
    ASSERT_TRUE(LoadLanguageList(manager));
    ASSERT_TRUE(manager.SelectLanguage("German"));
    EXPECT_EQ(manager.Translate("Extract"), "Extrahieren");
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

struct BrokenListCase {
    const char *name;
    QByteArray xml;
};
void PrintTo(const BrokenListCase &c, std::ostream *os) { *os << c.name; }

// Gives each broken document its own run with a new sandbox, so no dialog recorded by one case can
// count against another.
class BrokenList : public LanguageList, public testing::WithParamInterface<BrokenListCase> {};

TEST_P(BrokenList, GivesNoLanguagesAndNoMessage)
{
    // Passes false because the load itself must fail, not just come back empty.
    EXPECT_TRUE(load(GetParam().xml, false).isEmpty());
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
    EXPECT_TRUE(sandbox.dialogs.messages.isEmpty());
}

// In the last case the byte E4 would begin a three-byte UTF-8 sequence, but a quote follows, so
// the document is malformed. In the third, blanks alone do not count as a child.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenList, testing::Values(
    BrokenListCase{.name = "not well-formed", .xml = "<l><a elname='German'></l>"},
    BrokenListCase{.name = "empty file", .xml = ""},
    BrokenListCase{.name = "root without children", .xml = "<l>  </l>"},
    BrokenListCase{.name = "in an 8-bit encoding it does not declare",
                   .xml = "<?xml version='1.0' encoding='UTF-8'?><l><a elname='\xe4'/></l>"}),
    torvane::test::CaseName());

TEST_F(LanguageList, MissingFileOrFolderGivesNoLanguages)
{
    // One manager goes through three failures: no file yet, then no folder, then a folder that
    // bears the file's name. Its list must still be empty at the end.
    CLangManager manager;
    EXPECT_FALSE(LoadLanguageList(manager));
    sandbox.removeLanguagesFolder();
    EXPECT_FALSE(LoadLanguageList(manager));
    // mkpath makes the last part a folder too, so the path exists but cannot be read as a file.
    QDir().mkpath(sandbox.languagesDirectory() + "Languages.xml");
    EXPECT_FALSE(LoadLanguageList(manager));
    EXPECT_TRUE(manager.m_languages.isEmpty());
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

TEST(ModuleDirectory, IsTheExecutablesFolderWithATrailingSlash)
{
    // An empty override makes the function work out the real folder and not return one that a test
    // has set.
    OverrideModuleDirectory(QString());
    const QString directory = GetModuleDirectory();
    EXPECT_TRUE(directory.endsWith('/'));
    // This ties the test to the program's name: if the executable is renamed, the line has to
    // change too.
    EXPECT_TRUE(QFileInfo::exists(directory + "i18n_tests")) << qPrintable(directory);

    // With an application object the answer is the same.
    int argc = 1;
    // The application object keeps referring to argc and argv, so they are declared before it and
    // outlive it. The array makes the name writable, as argv requires.
    char name[] = "i18n_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(GetModuleDirectory(), directory);
}

} // namespace
