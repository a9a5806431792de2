// Choosing the language from the user's language code.
#include "i18n/LangManager.h"
#include "i18n/LanguageList.h"
#include "i18n/LanguageSelection.h"
#include "i18n/WindowsLanguageId.h"

#include "support/CaseName.h"
#include "support/LanguageSandbox.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Follows the path from a user's locale to the selected language: reading a hexadecimal code,
// matching it against the range of a list entry, deriving it from a locale name, and selecting the
// first listed language that fits. The first three steps are table-driven, with a case struct
// feeding a parameterized suite. The last step runs on a real CLangManager, which the
// SelectForLocale fixture fills from files written into a sandbox, so a test has to call listed()
// before it can expect a match. Codes are passed as text but matched by value.
struct HexCase {
    const char *name;
    QString text;
    std::optional<quint32> value;
};
// GoogleTest finds this overload through the namespace of HexCase, so it has to stay beside the
// struct. The quotes make a leading or trailing space visible in a failure message.
void PrintTo(const HexCase &c, std::ostream *os) { *os << '"' << qPrintable(c.text) << '"'; }

class HexCode : public testing::TestWithParam<HexCase> {};
TEST_P(HexCode, ReadsHexDigitsOnly)
{
    // Comparing optionals keeps a refused text (nullopt) apart from a text that reads as 0.
    EXPECT_EQ(ParseHexCode(GetParam().text), GetParam().value);
}
// Empty text is not refused but reads as 0, which the range matching below has to cope with. The
// limit is on the value and not on the length: twelve digits with leading zeros pass, while the
// nine digits 100000000 are one more than ffffffff and fail.
INSTANTIATE_TEST_SUITE_P(Cases, HexCode, testing::Values(
    HexCase{.name = "Empty", .text = "", .value = 0u},
    HexCase{.name = "FourDigits", .text = "0409", .value = 0x409u},
    HexCase{.name = "ThreeDigits", .text = "409", .value = 0x409u},
    HexCase{.name = "LowerCase", .text = "0c0a", .value = 0xc0au},
    HexCase{.name = "UpperCase", .text = "0C0A", .value = 0xc0au},
    HexCase{.name = "LargestValue", .text = "ffffffff", .value = 0xffffffffu},
    HexCase{.name = "LeadingZeros", .text = "000000000409", .value = 0x409u},
    HexCase{.name = "MoreThan32Bits", .text = "100000000", .value = std::nullopt},
    HexCase{.name = "LeadingSpace", .text = " 0407", .value = std::nullopt},
    HexCase{.name = "TrailingSpace", .text = "0407 ", .value = std::nullopt},
    HexCase{.name = "NonHexLetter", .text = "0g07", .value = std::nullopt},
    HexCase{.name = "HexPrefix", .text = "0x0407", .value = std::nullopt},
    HexCase{.name = "ArabicIndicDigits", .text = "\u0664\u0660\u0667", .value = std::nullopt}),
    torvane::test::CaseName()); // Arabic-Indic digits are not hex digits

struct MatchCase {
    const char *name;
    // Hexadecimal codes separated by '|', with no blanks around the separator.
    QString range;
    QString code;
    bool matches;
};
void PrintTo(const MatchCase &c, std::ostream *os) { *os << c.name; }

class LanguageCode : public testing::TestWithParam<MatchCase> {};
TEST_P(LanguageCode, MatchesOneItemOfTheRange)
{
    LangInfo info;
    info.range = GetParam().range;
    EXPECT_EQ(MatchesLanguageCode(info, GetParam().code), GetParam().matches);
}
// Two cases guard against zero standing for "nothing": an empty item or an empty code reads as 0,
// and 0 differs from 0x409 and 0x407. The case "0g07" is paired with code "0007" because a reader
// that merely skipped the g would get 7 and match by mistake.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageCode, testing::Values(
    MatchCase{.name = "first item", .range = "0407|0807|0c07", .code = "0407", .matches = true},
    MatchCase{.name = "last item", .range = "0407|0807|0c07", .code = "0c07", .matches = true},
    MatchCase{.name = "no item", .range = "0407|0807|0c07", .code = "0409", .matches = false},
    MatchCase{.name = "values compared, leading zeros do not matter", .range = "409", .code = "0409",
              .matches = true},
    MatchCase{.name = "upper-case item, lower-case code", .range = "0C0A", .code = "0c0a", .matches = true},
    MatchCase{.name = "lower-case item, upper-case code", .range = "0c0a", .code = "0C0A", .matches = true},
    MatchCase{.name = "empty range never matches", .range = "", .code = "0407", .matches = false},
    MatchCase{.name = "an item with a space matches nothing", .range = "0407 | 0807", .code = "0807",
              .matches = false},
    MatchCase{.name = "an item with a non-hex letter matches nothing", .range = "0g07", .code = "0007",
              .matches = false},
    MatchCase{.name = "after a non-hex item the next one still matches", .range = "0g07|0407", .code = "0407",
              .matches = true},
    MatchCase{.name = "an empty item does not match a real code", .range = "0407||0807", .code = "0409",
              .matches = false},
    MatchCase{.name = "an empty code matches no real item", .range = "0407", .code = "", .matches = false}),
    torvane::test::CaseName());

struct LocaleCase {
    const char *name;
    QString locale;
    QString code;
};
void PrintTo(const LocaleCase &c, std::ostream *os) { *os << qPrintable(c.locale); }

class LocaleToCode : public testing::TestWithParam<LocaleCase> {};
TEST_P(LocaleToCode, GivesTheWindowsLanguageIdentifier)
{
    // This compares text, so padding and letter case count here: French has to come out as "040c",
    // not "40c" or "040C".
    EXPECT_EQ(WindowsLanguageCode(GetParam().locale), GetParam().code);
}
// A Windows identifier holds the primary language in its low ten bits and the sub-language above
// them. German is 7, so Germany is 1 * 0x400 + 7 = 0x0407, Switzerland 2 * 0x400 + 7 = 0x0807 and
// Austria 3 * 0x400 + 7 = 0x0c07. The fallback uses sub-language 1, which is why es_GQ gives 040a
// although es_ES is 0c0a.
INSTANTIATE_TEST_SUITE_P(Cases, LocaleToCode, testing::Values(
    LocaleCase{.name = "de_DE", .locale = "de_DE", .code = "0407"},
    LocaleCase{.name = "de_CH", .locale = "de_CH", .code = "0807"},
    LocaleCase{.name = "de_AT", .locale = "de_AT", .code = "0c07"},
    LocaleCase{.name = "en_US", .locale = "en_US", .code = "0409"},
    LocaleCase{.name = "en_GB", .locale = "en_GB", .code = "0809"},
    LocaleCase{.name = "fr_FR", .locale = "fr_FR", .code = "040c"},
    LocaleCase{.name = "es_ES", .locale = "es_ES", .code = "0c0a"},
    LocaleCase{.name = "pt_BR", .locale = "pt_BR", .code = "0416"},
    LocaleCase{.name = "zh_CN", .locale = "zh_CN", .code = "0804"},
    LocaleCase{.name = "zh_TW", .locale = "zh_TW", .code = "0404"},
    LocaleCase{.name = "ja_JP", .locale = "ja_JP", .code = "0411"},
    LocaleCase{.name = "ru_RU", .locale = "ru_RU", .code = "0419"},
    LocaleCase{.name = "nb_NO", .locale = "nb_NO", .code = "0414"},
    LocaleCase{.name = "fil_PH", .locale = "fil_PH", .code = "0464"},
    LocaleCase{.name = "sr_RS", .locale = "sr_RS", .code = "281a"},
    // Environment spellings.
    LocaleCase{.name = "de_CH_UTF_8", .locale = "de_CH.UTF-8", .code = "0807"},
    LocaleCase{.name = "de_AT_ISO_8859_1_euro", .locale = "de_AT.ISO-8859-1@euro", .code = "0c07"},
    LocaleCase{.name = "pt_BR_hyphen", .locale = "pt-BR", .code = "0416"},
    LocaleCase{.name = "DE_de", .locale = "DE_de", .code = "0407"},
    // Not in the table: the primary language with the default sub-language.
    LocaleCase{.name = "de_BE", .locale = "de_BE", .code = "0407"},
    LocaleCase{.name = "fr_MA", .locale = "fr_MA", .code = "040c"},
    LocaleCase{.name = "es_GQ", .locale = "es_GQ", .code = "040a"},
    LocaleCase{.name = "cy_GB", .locale = "cy_GB", .code = "0452"},
    LocaleCase{.name = "de", .locale = "de", .code = "0407"},
    // The C locale is US English; a language Windows does not know has no code.
    LocaleCase{.name = "C", .locale = "C", .code = "0409"},
    LocaleCase{.name = "POSIX", .locale = "POSIX", .code = "0409"},
    LocaleCase{.name = "empty", .locale = "", .code = "0409"},
    LocaleCase{.name = "tlh_XX", .locale = "tlh_XX", .code = ""}),
    torvane::test::CaseName());

TEST(LocaleTable, CoversTheFortyMostUsedLocales)
{
    const QStringList locales = {
        "en_US", "en_GB", "en_CA", "en_AU", "en_IN", "de_DE", "de_AT", "de_CH", "fr_FR", "fr_CA",
        "fr_BE", "fr_CH", "es_ES", "es_MX", "es_AR", "es_CO", "it_IT", "pt_BR", "pt_PT", "nl_NL",
        "nl_BE", "sv_SE", "da_DK", "nb_NO", "fi_FI", "pl_PL", "cs_CZ", "sk_SK", "hu_HU", "ro_RO",
        "bg_BG", "el_GR", "tr_TR", "ru_RU", "uk_UA", "he_IL", "ar_SA", "hi_IN", "th_TH", "vi_VN",
        "id_ID", "ms_MY", "ja_JP", "ko_KR", "zh_CN", "zh_TW", "zh_HK", "hr_HR", "sl_SI", "lt_LT"};
    // Each has its own identifier; the fallback would give the same one to
    // all territories of a language.
    QSet<QString> codes;
    for (const QString &locale : locales) {
        const QString code = WindowsLanguageCode(locale);
        // A locale without a code gives an empty text; checking the length inside the loop names
        // that locale, which the count at the end could not do.
        EXPECT_EQ(code.size(), 4) << qPrintable(locale);
        codes.insert(code);
    }
    // If de_AT fell back to 0407, the set would already hold that code from de_DE and end up one
    // short.
    EXPECT_EQ(codes.size(), locales.size());
}

class SelectForLocale : public testing::Test {
protected:
    // Writes both data files and the given list, then loads the list into the shared manager. The
    // check inside is an EXPECT because the ASSERT macros return without a value and do not
    // compile in a function that returns something.
    CLangManager &listed(const QByteArray &xml)
    {
        // The "[x]" line fills the top of the file, where a byte-order mark would spoil a pair.
        sandbox.writeDataFile("German.txt", {"[x]", R"("Extract"="Extrahieren")"});
        // The two files translate "Extract" differently, so the translation shows which of them
        // was loaded.
        sandbox.writeDataFile("Swiss.txt", {"[x]", R"("Extract"="Usepacke")"});
        sandbox.writeLanguagesXml(xml);
        EXPECT_TRUE(LoadLanguageList(manager));
        return manager;
    }
    // Declared before the manager, so it is set up first and destroyed last.
    test::LanguageSandbox sandbox;
    CLangManager manager;
};

TEST_F(SelectForLocale, TheEarlierOfTwoMatchingLanguagesWins)
{
    // Code 0807 is in the ranges of both German and Swiss, so the order of the list alone decides.
    listed(R"(<l><a elname="English" langrange="0409"/>
              <a elname="German" langrange="0407|0807" ltransdatas="German.txt"/>
              <a elname="Swiss" langrange="0807" ltransdatas="Swiss.txt"/></l>)");
    EXPECT_TRUE(SelectLanguageForLocale(manager, "0807"));
    // The name and a translation are both checked, since the name by itself would not show that
    // the matching data file was loaded.
    EXPECT_EQ(manager.m_current.name, "German");
    EXPECT_EQ(manager.Translate("Extract"), "Extrahieren");
}

TEST_F(SelectForLocale, NoMatchChangesNothing)
{
    listed(R"(<l><a elname="English" langrange="0409"/><a elname="German" langrange="0407" ltransdatas="German.txt"/>
              <a elname="Empty"/></l>)");
    // German is selected first so that "nothing changed" can be told from "fell back to English".
    ASSERT_TRUE(manager.SelectLanguage("German"));
    EXPECT_FALSE(SelectLanguageForLocale(manager, "0411"));
    // The entry "Empty" has no langrange. Empty text reads as 0, the very value asked for here,
    // yet an entry without a range must not match it.
    EXPECT_FALSE(SelectLanguageForLocale(manager, "0"));
    EXPECT_EQ(manager.m_current.name, "German");
    EXPECT_EQ(manager.Translate("Extract"), "Extrahieren");
}

TEST_F(SelectForLocale, MatchingEnglishDropsTheTable)
{
    listed(R"(<l><a elname="English" langrange="0409|0809"/><a elname="German" langrange="0407" ltransdatas="German.txt"/></l>)");
    ASSERT_TRUE(manager.SelectLanguage("German"));
    // Three digits are enough: "809" and the listed "0809" are both 0x809.
    EXPECT_TRUE(SelectLanguageForLocale(manager, "809"));
    // The English entry names no data file, so the German table has to go; if it stayed, this
    // would still give "Extrahieren".
    EXPECT_EQ(manager.Translate("Extract"), "Extract");
}

TEST_F(SelectForLocale, EmptyListSelectsNothing)
{
    // listed() is deliberately not called, so the manager has no languages to search and must not
    // create a table.
    EXPECT_FALSE(SelectLanguageForLocale(manager, "0407"));
    EXPECT_EQ(manager.m_pTable, nullptr);
}

} // namespace
