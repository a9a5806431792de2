// The key rules of a translation data file and how the file is read.
#include "i18n/KeyRules.h"
#include "i18n/LangManager.h"
#include "i18n/LangTable.h"

#include "support/LanguageSandbox.h"
#include "support/Utf16Text.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

struct TextCase {
    const char *name;
    QString input;
    QString expected;
};
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class Unescape : public testing::TestWithParam<TextCase> {};
TEST_P(Unescape, DecodesBackslashEscapes)
{
    EXPECT_EQ(UnescapeText(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, Unescape, testing::Values(
    TextCase{"backslash backslash", "a\\\\b", "a\\b"},
    TextCase{"n r t", "\\n\\r\\t", "\n\r\t"},
    TextCase{"quote", "say \\\"hi\\\"", "say \"hi\""},
    TextCase{"any other character loses its backslash", "\\x\\%s", "x%s"},
    TextCase{"escaped backslash before n", "\\\\n", "\\n"},
    TextCase{"trailing backslash dropped", "end\\", "end"},
    TextCase{"empty", "", ""}));

class Normalize : public testing::TestWithParam<TextCase> {};
TEST_P(Normalize, RemovesAmpersandsAndBlanks)
{
    EXPECT_EQ(NormalizeKey(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, Normalize, testing::Values(
    TextCase{"ampersand", "&About", "About"},
    TextCase{"spaces", "Save to:", "Saveto:"},
    TextCase{"line breaks and tabs", "a\r\n\tb", "ab"},
    TextCase{"no-break space stays", "a\u00a0b", "a\u00a0b"},
    TextCase{"only blanks", " & \t\n", ""}));

TEST(AsciiCase, OnlyLettersAToZFold)
{
    EXPECT_TRUE(EqualsIgnoringAsciiCase("German", "gERMAN"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("German", "Germa"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\u00c4", "\u00e4"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\u0416", "\u0436"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{")); // '[' + 32 == '{'
}

// One data file (behind a header line, so that the byte-order mark spoils
// nothing) and one lookup through Translate.
struct LookupCase {
    const char *name;
    QStringList lines;
    QString lookup;
    QString expected;
};
void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.name; }

class TranslationFile : public testing::Test {
protected:
    QString translate(const QStringList &lines, const QString &text, bool byteOrderMark = true)
    {
        CLangManager manager;
        manager.m_pTable = std::make_unique<CLangTable>(
            sandbox.writeDataFile(QStringLiteral("t.txt"), lines, byteOrderMark));
        EXPECT_EQ(manager.m_pTable->m_bLoaded, 1);
        return manager.Translate(text);
    }
    test::LanguageSandbox sandbox;
};

class KeyRules : public TranslationFile, public testing::WithParamInterface<LookupCase> {};

TEST_P(KeyRules, LookupFindsWhatTheFileSays)
{
    const LookupCase &c = GetParam();
    EXPECT_EQ(translate(QStringList{"[German]"} + c.lines, c.lookup), c.expected);
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

const QString kText104 = "Directory \"%s\" Does Not Exist. Would You Like To Create It Now?";

INSTANTIATE_TEST_SUITE_P(Cases, KeyRules, testing::Values(
    LookupCase{"ampersand of the file's text is ignored", {R"("&About"="&Info")"}, "About", "&Info"},
    LookupCase{"ampersand of the looked-up text is ignored", {R"("About"="Info")"}, "&About", "Info"},
    LookupCase{"letters A-Z match in either case", {R"("&About"="Info")"}, "aBOUT", "Info"},
    LookupCase{"spaces anywhere are ignored", {R"("&About"="Info")"}, " A b o u t ", "Info"},
    LookupCase{"the value keeps its ampersands and spaces",
               {R"("Save to:"=" Speichern &in: ")"}, "Save  to:", " Speichern &in: "},
    LookupCase{"the file may space the English words differently",
               {R"("Saveto:"="Speichern in:")"}, "Save to:", "Speichern in:"},
    LookupCase{"other letters match only in the same case",
               {"\"\u00c4pfel\"=\"apples\""}, "\u00e4pfel", "\u00e4pfel"},
    LookupCase{"other letters in the same case match",
               {"\"\u00c4pfel\"=\"apples\""}, "\u00c4PFEL", "apples"},
    LookupCase{"a no-break space is part of the key", {"\"a\u00a0b\"=\"x\""}, "a b", "a b"},
    LookupCase{"escaped quotes in the key meet the text's quotes",
               {R"("Directory \"%s\" Does Not Exist. Would You Like To Create It Now?"="Der Ordner \"%s\" fehlt.")"},
               kText104, "Der Ordner \"%s\" fehlt."},
    LookupCase{"a line break written \\n in the key is ignored like the text's",
               {R"("Failed To Create Directory:\n%s"="Fehler:\n%s")"},
               "Failed To Create Directory:\n%s", "Fehler:\n%s"},
    LookupCase{"of two pairs for one key the lower wins",
               {R"("True"="Wahr")", R"("true"="Ja")"}, "True", "Ja"},
    LookupCase{"a pair with an empty value is skipped", {R"("True"="Ja")", R"("True"="")"}, "True", "Ja"},
    LookupCase{"a value without a closing quote keeps the carriage return",
               {R"("Hi"="Hallo)"}, "Hi", "Hallo\r"},
    LookupCase{"a quote that is not the last one stays", {R"("Hi"="Hal"lo")"}, "Hi", "Hal\"lo"},
    LookupCase{"an escaped quote in the value gives a quote", {R"("Hi"="\"Hallo\"")"}, "Hi", "\"Hallo\""},
    LookupCase{"only the first separator counts", {R"("a"="b"="c")"}, "a", "b\"=\"c"},
    LookupCase{"a space before the opening quote spoils the key", {R"( "Hello"="Hallo")"}, "Hello", "Hello"},
    LookupCase{"a tab before the opening quote spoils the key", {"\t\"Hello\"=\"Hallo\""}, "Hello", "Hello"},
    LookupCase{"whatever stands first is taken for the quote", {R"(xHello"="Hallo")"}, "Hello", "Hallo"},
    LookupCase{"an empty key is never found", {R"(""="leer")"}, "", ""},
    LookupCase{"a text of blanks only stays as it is", {R"("Hi"="Hallo")"}, " & \t", " & \t"},
    LookupCase{"lines that are no pair are ignored",
               {"; \"Hello\" = \"Hallo\"", "[Hello]", "", "Hello=Hallo"}, "Hello", "Hello"}));

TEST_F(TranslationFile, FirstLineBehindAByteOrderMarkNeverMatches)
{
    const QStringList lines{R"("Hello"="Hallo")", R"("Bye"="Tsch)" "\u00fc" R"(ss")"};
    EXPECT_EQ(translate(lines, "Hello"), "Hello");
    EXPECT_EQ(translate(lines, "Bye"), "Tsch\u00fcss");
    EXPECT_EQ(translate(lines, "Hello", false), "Hallo");
}

TEST_F(TranslationFile, EightBitFileIsLoadedButYieldsNoPairs)
{
    const QByteArray utf8 = "\"Hello\"=\"Hallo\"\r\n\"Bye\"=\"Tsch\xc3\xbcss\"\r\n";
    CLangTable table(sandbox.writeRawFile("utf8.txt", utf8));
    EXPECT_EQ(table.m_bLoaded, 1);
    EXPECT_EQ(table.m_pHead->next, nullptr);
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

TEST_F(TranslationFile, HeaderAndEmptyLinesGiveAnEmptyLoadedTable)
{
    CLangTable table(sandbox.writeDataFile("empty.txt", {"[German]", "", "", "; nothing yet"}));
    EXPECT_EQ(table.m_bLoaded, 1);
    EXPECT_EQ(table.m_pHead->next, nullptr);
    EXPECT_EQ(table.m_pHead->key, QString());
    EXPECT_EQ(table.FindEntry(QString()), QString());
}

TEST_F(TranslationFile, BareLineFeedsAndAMissingLastLineBreakWork)
{
    // Line feeds only, no line break at the end, and a stray odd last byte.
    QByteArray bytes = test::Utf16LeBytes("[x]\n\"One\"=\"Eins\"\n\"Two\"=\"Zwei\"", false);
    bytes.append('\x01');
    CLangTable table(sandbox.writeRawFile("lf.txt", bytes));
    EXPECT_EQ(table.m_bLoaded, 1);
    EXPECT_EQ(table.FindEntry("One"), "Eins");
    EXPECT_EQ(table.FindEntry("Two"), "Zwei");
}

TEST_F(TranslationFile, NewestPairComesFirstAfterTheSentinel)
{
    CLangTable table(sandbox.writeDataFile("order.txt", {"[x]", R"("A"="1")", R"("B"="2")"}));
    ASSERT_NE(table.m_pHead->next, nullptr);
    EXPECT_EQ(table.m_pHead->next->key, "B");
    ASSERT_NE(table.m_pHead->next->next, nullptr);
    EXPECT_EQ(table.m_pHead->next->next->key, "A");
    EXPECT_EQ(table.m_pHead->next->next->next, nullptr);
}

TEST_F(TranslationFile, LongFileIsReadAndFreedWithoutTroubleForTheStack)
{
    QStringList lines{"[x]"};
    for (int i = 0; i < 300000; ++i)
        lines << QStringLiteral("\"k%1\"=\"v%1\"").arg(i);
    auto table = std::make_unique<CLangTable>(sandbox.writeDataFile("long.txt", lines));
    EXPECT_EQ(table->FindEntry("K0"), "v0");
    table.reset();
}

struct FileErrorCase {
    const char *name;
    QString relativePath;
    bool makeDirectory;
};
void PrintTo(const FileErrorCase &c, std::ostream *os) { *os << c.name; }

class DataFileError : public TranslationFile, public testing::WithParamInterface<FileErrorCase> {};

TEST_P(DataFileError, IsReportedOnceNamingTheFileAndTheTableIsNotLoaded)
{
    const QString path = sandbox.languagesDirectory() + GetParam().relativePath;
    if (GetParam().makeDirectory)
        QDir().mkpath(path);
    CLangTable table(path);
    EXPECT_EQ(table.m_bLoaded, 0);
    ASSERT_EQ(sandbox.dialogs.fileErrors.size(), 1);
    EXPECT_EQ(sandbox.dialogs.fileErrors[0].path, path);
    EXPECT_FALSE(sandbox.dialogs.fileErrors[0].cause.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileError, testing::Values(
    FileErrorCase{"missing file", "absent.txt", false},
    FileErrorCase{"a folder in place of the file", "folder.txt", true}));

TEST_F(TranslationFile, MissingFileNamesTheSystemsReason)
{
    CLangTable table(sandbox.languagesDirectory() + "absent.txt");
    ASSERT_EQ(sandbox.dialogs.fileErrors.size(), 1);
    EXPECT_TRUE(sandbox.dialogs.fileErrors[0].cause.contains("No such file", Qt::CaseInsensitive))
        << qPrintable(sandbox.dialogs.fileErrors[0].cause);
}

TEST_F(TranslationFile, UnreadableFileIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: file permissions do not stop reading";
    const QString path = sandbox.writeDataFile("locked.txt", {"[x]", R"("A"="B")"});
    QFile::setPermissions(path, QFileDevice::Permissions());
    CLangTable table(path);
    EXPECT_EQ(table.m_bLoaded, 0);
    ASSERT_EQ(sandbox.dialogs.fileErrors.size(), 1);
    EXPECT_EQ(sandbox.dialogs.fileErrors[0].path, path);
}

} // namespace
