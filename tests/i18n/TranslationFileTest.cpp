// The key rules of a translation data file and how the file is read.
#include "i18n/KeyRules.h"
#include "i18n/LangManager.h"
#include "i18n/LangTable.h"

#include "support/CaseName.h"
#include "support/LanguageSandbox.h"
#include "support/Utf16Text.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Checks how a translation data file becomes a lookup table and how a text is matched against it.
// The plain text rules are tested first on their own. Later tests write a small file into the
// sandbox, build a CLangTable from it and look texts up, either in the table or through
// CLangManager::Translate, which gives the text back unchanged when no pair fits. The last tests
// cover files that cannot be read, where the table stays unloaded and one file error is recorded.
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
// Escapes are resolved in one pass from left to right. Two backslashes and an n give a backslash
// and an n; replacing "\n" in a separate pass would wrongly find a line break there.
INSTANTIATE_TEST_SUITE_P(Cases, Unescape, testing::Values(
    TextCase{.name = "backslash backslash", .input = "a\\\\b", .expected = "a\\b"},
    TextCase{.name = "n r t", .input = "\\n\\r\\t", .expected = "\n\r\t"},
    TextCase{.name = "quote", .input = "say \\\"hi\\\"", .expected = "say \"hi\""},
    TextCase{.name = "any other character loses its backslash", .input = "\\x\\%s", .expected = "x%s"},
    TextCase{.name = "escaped backslash before n", .input = "\\\\n", .expected = "\\n"},
    TextCase{.name = "trailing backslash dropped", .input = "end\\", .expected = "end"},
    TextCase{.name = "empty", .input = "", .expected = ""}),
    torvane::test::CaseName());

class Normalize : public testing::TestWithParam<TextCase> {};
TEST_P(Normalize, RemovesAmpersandsAndBlanks)
{
    EXPECT_EQ(NormalizeKey(GetParam().input), GetParam().expected);
}
// Blanks are removed and not merged, so "Save to:" and "Saveto:" share one key. The no-break space
// is kept, so a general Unicode test for white space would be too broad here.
INSTANTIATE_TEST_SUITE_P(Cases, Normalize, testing::Values(
    TextCase{.name = "ampersand", .input = "&About", .expected = "About"},
    TextCase{.name = "spaces", .input = "Save to:", .expected = "Saveto:"},
    TextCase{.name = "line breaks and tabs", .input = "a\r\n\tb", .expected = "ab"},
    TextCase{.name = "no-break space stays", .input = "a\u00a0b", .expected = "a\u00a0b"},
    TextCase{.name = "only blanks", .input = " & \t\n", .expected = ""}),
    torvane::test::CaseName());

TEST(AsciiCase, OnlyLettersAToZFold)
{
    EXPECT_TRUE(EqualsIgnoringAsciiCase("German", "gERMAN"));
    // A text that is only the beginning of the other is not equal to it.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("German", "Germa"));
    // The pairs here and below differ by 32, just as 'A' and 'a' do: 0xc4 + 32 = 0xe4. Folding by
    // that offset is right only after checking that the letter lies between A and Z.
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
    // Where this equals the lookup text, the case mostly expects that no pair is found.
    QString expected;
};
void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.name; }

class TranslationFile : public testing::Test {
protected:
    // Puts the table straight into a fresh manager, without a language list, so the result depends
    // on nothing but the given lines.
    QString translate(const QStringList &lines, const QString &text, bool byteOrderMark = true)
    {
        CLangManager manager;
        manager.m_pTable = std::make_unique<CLangTable>(
            sandbox.writeDataFile(QStringLiteral("t.txt"), lines, byteOrderMark));
        // A table that failed to load would also leave the text unchanged, and the cases that
        // expect no match would then pass for the wrong reason.
        EXPECT_EQ(manager.m_pTable->m_bLoaded, 1);
        return manager.Translate(text);
    }
    test::LanguageSandbox sandbox;
};

class KeyRules : public TranslationFile, public testing::WithParamInterface<LookupCase> {};

TEST_P(KeyRules, LookupFindsWhatTheFileSays)
{
    const LookupCase &c = GetParam();
    // The header takes the first line, so the lines of a case are not touched by the byte-order
    // mark.
    EXPECT_EQ(translate(QStringList{"[German]"} + c.lines, c.lookup), c.expected);
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

// Holds real quotes, while the file has to write them as \" inside its own quotes.
const QString kText104 = "Directory \"%s\" Does Not Exist. Would You Like To Create It Now?";

// A line is split at the first "=" that has a quote on both sides, its first character is dropped
// whatever it is, and the value ends at its last quote. So "a"="b"="c" gives the key a and the
// value b"="c. With a blank in front, the blank is dropped and the opening quote stays in the key,
// which then no longer equals Hello. The carriage return normally goes with the closing quote;
// without that quote it remains in the value.
INSTANTIATE_TEST_SUITE_P(Cases, KeyRules, testing::Values(
    LookupCase{.name = "ampersand of the file's text is ignored", .lines = {R"("&About"="&Info")"},
               .lookup = "About", .expected = "&Info"},
    LookupCase{.name = "ampersand of the looked-up text is ignored", .lines = {R"("About"="Info")"},
               .lookup = "&About", .expected = "Info"},
    LookupCase{.name = "letters A-Z match in either case", .lines = {R"("&About"="Info")"}, .lookup = "aBOUT",
               .expected = "Info"},
    LookupCase{.name = "spaces anywhere are ignored", .lines = {R"("&About"="Info")"},
               .lookup = " A b o u t ", .expected = "Info"},
    LookupCase{.name = "the value keeps its ampersands and spaces",
               .lines = {R"("Save to:"=" Speichern &in: ")"}, .lookup = "Save  to:", .expected = " Speichern &in: "},
    LookupCase{.name = "the file may space the English words differently",
               .lines = {R"("Saveto:"="Speichern in:")"}, .lookup = "Save to:", .expected = "Speichern in:"},
    LookupCase{.name = "other letters match only in the same case",
               .lines = {"\"\u00c4pfel\"=\"apples\""}, .lookup = "\u00e4pfel", .expected = "\u00e4pfel"},
    LookupCase{.name = "other letters in the same case match",
               .lines = {"\"\u00c4pfel\"=\"apples\""}, .lookup = "\u00c4PFEL", .expected = "apples"},
    LookupCase{.name = "a no-break space is part of the key", .lines = {"\"a\u00a0b\"=\"x\""},
               .lookup = "a b", .expected = "a b"},
    LookupCase{.name = "escaped quotes in the key meet the text's quotes",
               .lines = {R"("Directory \"%s\" Does Not Exist. Would You Like To Create It Now?"="Der Ordner \"%s\" fehlt.")"},
               .lookup = kText104, .expected = "Der Ordner \"%s\" fehlt."},
    LookupCase{.name = "a line break written \\n in the key is ignored like the text's",
               .lines = {R"("Failed To Create Directory:\n%s"="Fehler:\n%s")"},
               .lookup = "Failed To Create Directory:\n%s", .expected = "Fehler:\n%s"},
    LookupCase{.name = "of two pairs for one key the lower wins",
               .lines = {R"("True"="Wahr")", R"("true"="Ja")"}, .lookup = "True", .expected = "Ja"},
    LookupCase{.name = "a pair with an empty value is skipped", .lines = {R"("True"="Ja")", R"("True"="")"},
               .lookup = "True", .expected = "Ja"},
    LookupCase{.name = "a value without a closing quote keeps the carriage return",
               .lines = {R"("Hi"="Hallo)"}, .lookup = "Hi", .expected = "Hallo\r"},
    LookupCase{.name = "a quote that is not the last one stays", .lines = {R"("Hi"="Hal"lo")"},
               .lookup = "Hi", .expected = "Hal\"lo"},
    LookupCase{.name = "an escaped quote in the value gives a quote", .lines = {R"("Hi"="\"Hallo\"")"},
               .lookup = "Hi", .expected = "\"Hallo\""},
    LookupCase{.name = "only the first separator counts", .lines = {R"("a"="b"="c")"}, .lookup = "a",
               .expected = "b\"=\"c"},
    LookupCase{.name = "a space before the opening quote spoils the key", .lines = {R"( "Hello"="Hallo")"},
               .lookup = "Hello", .expected = "Hello"},
    LookupCase{.name = "a tab before the opening quote spoils the key", .lines = {"\t\"Hello\"=\"Hallo\""},
               .lookup = "Hello", .expected = "Hello"},
    LookupCase{.name = "whatever stands first is taken for the quote", .lines = {R"(xHello"="Hallo")"},
               .lookup = "Hello", .expected = "Hallo"},
    LookupCase{.name = "an empty key is never found", .lines = {R"(""="leer")"}, .lookup = "",
               .expected = ""},
    LookupCase{.name = "a text of blanks only stays as it is", .lines = {R"("Hi"="Hallo")"},
               .lookup = " & \t", .expected = " & \t"},
    LookupCase{.name = "lines that are no pair are ignored",
               .lines = {"; \"Hello\" = \"Hallo\"", "[Hello]", "", "Hello=Hallo"}, .lookup = "Hello", .expected = "Hello"}),
    torvane::test::CaseName());

// The mark is taken for the opening quote, so the real quote stays in the key, as it does behind a
// leading blank. The third check shows that the same line works without the mark.
TEST_F(TranslationFile, FirstLineBehindAByteOrderMarkNeverMatches)
{
    const QStringList lines{R"("Hello"="Hallo")", R"("Bye"="Tsch)" "\u00fc" R"(ss")"};
    EXPECT_EQ(translate(lines, "Hello"), "Hello");
    EXPECT_EQ(translate(lines, "Bye"), "Tsch\u00fcss");
    EXPECT_EQ(translate(lines, "Hello", false), "Hallo");
}

TEST_F(TranslationFile, EightBitFileIsLoadedButYieldsNoPairs)
{
    // Read as UTF-16, each two of these bytes merge into one character, so no quote, equals sign
    // or line break is left to recognise.
    const QByteArray utf8 = "\"Hello\"=\"Hallo\"\r\n\"Bye\"=\"Tsch\xc3\xbcss\"\r\n";
    CLangTable table(sandbox.writeRawFile("utf8.txt", utf8));
    // Loaded means that the file could be read, not that it held a pair.
    EXPECT_EQ(table.m_bLoaded, 1);
    EXPECT_EQ(table.m_pHead->next, nullptr);
    EXPECT_TRUE(sandbox.dialogs.fileErrors.isEmpty());
}

TEST_F(TranslationFile, HeaderAndEmptyLinesGiveAnEmptyLoadedTable)
{
    CLangTable table(sandbox.writeDataFile("empty.txt", {"[German]", "", "", "; nothing yet"}));
    EXPECT_EQ(table.m_bLoaded, 1);
    // The head is a sentinel that exists even in an empty table; the real pairs start at its next
    // pointer.
    EXPECT_EQ(table.m_pHead->next, nullptr);
    EXPECT_EQ(table.m_pHead->key, QString());
    // The sentinel's own key is empty, so this shows that asking for an empty key yields nothing.
    EXPECT_EQ(table.FindEntry(QString()), QString());
}

TEST_F(TranslationFile, BareLineFeedsAndAMissingLastLineBreakWork)
{
    // Line feeds only, no line break at the end, and a stray odd last byte.
    QByteArray bytes = test::Utf16LeBytes("[x]\n\"One\"=\"Eins\"\n\"Two\"=\"Zwei\"", false);
    // A UTF-16 character takes two bytes, so this one is half a character; it must not disturb the
    // last pair.
    bytes.append('\x01');
    CLangTable table(sandbox.writeRawFile("lf.txt", bytes));
    EXPECT_EQ(table.m_bLoaded, 1);
    EXPECT_EQ(table.FindEntry("One"), "Eins");
    EXPECT_EQ(table.FindEntry("Two"), "Zwei");
}

TEST_F(TranslationFile, NewestPairComesFirstAfterTheSentinel)
{
    // New pairs are linked in directly behind the sentinel, so a search meets the lower line of
    // the file first. That is why the lower of two pairs with the same key wins.
    CLangTable table(sandbox.writeDataFile("order.txt", {"[x]", R"("A"="1")", R"("B"="2")"}));
    // The ASSERTs stop the test before the next line would follow a null pointer.
    ASSERT_NE(table.m_pHead->next, nullptr);
    EXPECT_EQ(table.m_pHead->next->key, "B");
    ASSERT_NE(table.m_pHead->next->next, nullptr);
    EXPECT_EQ(table.m_pHead->next->next->key, "A");
    EXPECT_EQ(table.m_pHead->next->next->next, nullptr);
}

TEST_F(TranslationFile, LongFileIsReadAndFreedWithoutTroubleForTheStack)
{
    QStringList lines{"[x]"};
    // The list gets 300000 entries. Freeing them by recursion from one next pointer to the
    // following one would nest as many calls and could exhaust the stack, so the table has to take
    // its list apart in a loop.
    for (int i = 0; i < 300000; ++i)
        lines << QStringLiteral("\"k%1\"=\"v%1\"").arg(i);
    auto table = std::make_unique<CLangTable>(sandbox.writeDataFile("long.txt", lines));
    // k0 is the first pair in the file and so the last in the list, which makes this search walk
    // past all the others. The capital K relies on the key ignoring ASCII case.
    EXPECT_EQ(table->FindEntry("K0"), "v0");
    // Freed explicitly, so that the destructor runs as a visible step of the test.
    table.reset();
}

struct FileErrorCase {
    const char *name;
    QString relativePath;
    // Creates a folder under the file's name, so the path exists but cannot be read as a file.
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
    // Exactly one report is expected, and the ASSERT also guards the index below.
    ASSERT_EQ(sandbox.dialogs.fileErrors.size(), 1);
    EXPECT_EQ(sandbox.dialogs.fileErrors[0].path, path);
    EXPECT_FALSE(sandbox.dialogs.fileErrors[0].cause.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileError, testing::Values(
    FileErrorCase{.name = "missing file", .relativePath = "absent.txt", .makeDirectory = false},
    FileErrorCase{.name = "a folder in place of the file", .relativePath = "folder.txt",
                  .makeDirectory = true}),
    torvane::test::CaseName());

TEST_F(TranslationFile, MissingFileNamesTheSystemsReason)
{
    CLangTable table(sandbox.languagesDirectory() + "absent.txt");
    ASSERT_EQ(sandbox.dialogs.fileErrors.size(), 1);
    // Only part of the system's message is compared, ignoring case, so its exact wording may vary.
    EXPECT_TRUE(sandbox.dialogs.fileErrors[0].cause.contains("No such file", Qt::CaseInsensitive))
        << qPrintable(sandbox.dialogs.fileErrors[0].cause);
}

TEST_F(TranslationFile, UnreadableFileIsReported)
{
    // Root may read a file whatever its permissions say, so the failure could not be brought
    // about.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: file permissions do not stop reading";
    const QString path = sandbox.writeDataFile("locked.txt", {"[x]", R"("A"="B")"});
    // The content is valid and was written before the permissions were removed, so they are the
    // only reason for the load to fail.
    QFile::setPermissions(path, QFileDevice::Permissions());
    CLangTable table(path);
    EXPECT_EQ(table.m_bLoaded, 0);
    ASSERT_EQ(sandbox.dialogs.fileErrors.size(), 1);
    EXPECT_EQ(sandbox.dialogs.fileErrors[0].path, path);
}

} // namespace
