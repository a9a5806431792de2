// Choosing the language from the user's language code.
#include "i18n/LangManager.h"
#include "i18n/LanguageList.h"
#include "i18n/LanguageSelection.h"
#include "i18n/WindowsLanguageId.h"

#include "support/LanguageSandbox.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace torvane;

namespace {

struct HexCase {
    QString text;
    std::optional<quint32> value;
};
void PrintTo(const HexCase &c, std::ostream *os) { *os << '"' << qPrintable(c.text) << '"'; }

class HexCode : public testing::TestWithParam<HexCase> {};
TEST_P(HexCode, ReadsHexDigitsOnly)
{
    EXPECT_EQ(ParseHexCode(GetParam().text), GetParam().value);
}
INSTANTIATE_TEST_SUITE_P(Cases, HexCode, testing::Values(
    HexCase{"", 0u}, HexCase{"0409", 0x409u}, HexCase{"409", 0x409u}, HexCase{"0c0a", 0xc0au},
    HexCase{"0C0A", 0xc0au}, HexCase{"ffffffff", 0xffffffffu}, HexCase{"000000000409", 0x409u},
    HexCase{"100000000", std::nullopt}, HexCase{" 0407", std::nullopt},
    HexCase{"0407 ", std::nullopt}, HexCase{"0g07", std::nullopt}, HexCase{"0x0407", std::nullopt},
    HexCase{"\u0664\u0660\u0667", std::nullopt})); // Arabic-Indic digits are not hex digits

struct MatchCase {
    const char *name;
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
INSTANTIATE_TEST_SUITE_P(Cases, LanguageCode, testing::Values(
    MatchCase{"first item", "0407|0807|0c07", "0407", true},
    MatchCase{"last item", "0407|0807|0c07", "0c07", true},
    MatchCase{"no item", "0407|0807|0c07", "0409", false},
    MatchCase{"values compared, leading zeros do not matter", "409", "0409", true},
    MatchCase{"upper-case item, lower-case code", "0C0A", "0c0a", true},
    MatchCase{"lower-case item, upper-case code", "0c0a", "0C0A", true},
    MatchCase{"empty range never matches", "", "0407", false},
    MatchCase{"an item with a space matches nothing", "0407 | 0807", "0807", false},
    MatchCase{"an item with a non-hex letter matches nothing", "0g07", "0007", false},
    MatchCase{"after a non-hex item the next one still matches", "0g07|0407", "0407", true},
    MatchCase{"an empty item does not match a real code", "0407||0807", "0409", false},
    MatchCase{"an empty code matches no real item", "0407", "", false}));

struct LocaleCase {
    QString locale;
    QString code;
};
void PrintTo(const LocaleCase &c, std::ostream *os) { *os << qPrintable(c.locale); }

class LocaleToCode : public testing::TestWithParam<LocaleCase> {};
TEST_P(LocaleToCode, GivesTheWindowsLanguageIdentifier)
{
    EXPECT_EQ(WindowsLanguageCode(GetParam().locale), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(Cases, LocaleToCode, testing::Values(
    LocaleCase{"de_DE", "0407"}, LocaleCase{"de_CH", "0807"}, LocaleCase{"de_AT", "0c07"},
    LocaleCase{"en_US", "0409"}, LocaleCase{"en_GB", "0809"}, LocaleCase{"fr_FR", "040c"},
    LocaleCase{"es_ES", "0c0a"}, LocaleCase{"pt_BR", "0416"}, LocaleCase{"zh_CN", "0804"},
    LocaleCase{"zh_TW", "0404"}, LocaleCase{"ja_JP", "0411"}, LocaleCase{"ru_RU", "0419"},
    LocaleCase{"nb_NO", "0414"}, LocaleCase{"fil_PH", "0464"}, LocaleCase{"sr_RS", "281a"},
    // Environment spellings.
    LocaleCase{"de_CH.UTF-8", "0807"}, LocaleCase{"de_AT.ISO-8859-1@euro", "0c07"},
    LocaleCase{"pt-BR", "0416"}, LocaleCase{"DE_de", "0407"},
    // Not in the table: the primary language with the default sub-language.
    LocaleCase{"de_BE", "0407"}, LocaleCase{"fr_MA", "040c"}, LocaleCase{"es_GQ", "040a"},
    LocaleCase{"cy_GB", "0452"}, LocaleCase{"de", "0407"},
    // The C locale is US English; a language Windows does not know has no code.
    LocaleCase{"C", "0409"}, LocaleCase{"POSIX", "0409"}, LocaleCase{"", "0409"},
    LocaleCase{"tlh_XX", ""}));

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
        EXPECT_EQ(code.size(), 4) << qPrintable(locale);
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), locales.size());
}

class SelectForLocale : public testing::Test {
protected:
    CLangManager &listed(const QByteArray &xml)
    {
        sandbox.writeDataFile("German.txt", {"[x]", R"("Extract"="Extrahieren")"});
        sandbox.writeDataFile("Swiss.txt", {"[x]", R"("Extract"="Usepacke")"});
        sandbox.writeLanguagesXml(xml);
        EXPECT_TRUE(LoadLanguageList(manager));
        return manager;
    }
    test::LanguageSandbox sandbox;
    CLangManager manager;
};

TEST_F(SelectForLocale, TheEarlierOfTwoMatchingLanguagesWins)
{
    listed(R"(<l><a elname="English" langrange="0409"/>
              <a elname="German" langrange="0407|0807" ltransdatas="German.txt"/>
              <a elname="Swiss" langrange="0807" ltransdatas="Swiss.txt"/></l>)");
    EXPECT_TRUE(SelectLanguageForLocale(manager, "0807"));
    EXPECT_EQ(manager.m_current.name, "German");
    EXPECT_EQ(manager.Translate("Extract"), "Extrahieren");
}

TEST_F(SelectForLocale, NoMatchChangesNothing)
{
    listed(R"(<l><a elname="English" langrange="0409"/><a elname="German" langrange="0407" ltransdatas="German.txt"/>
              <a elname="Empty"/></l>)");
    ASSERT_TRUE(manager.SelectLanguage("German"));
    EXPECT_FALSE(SelectLanguageForLocale(manager, "0411"));
    EXPECT_FALSE(SelectLanguageForLocale(manager, "0"));
    EXPECT_EQ(manager.m_current.name, "German");
    EXPECT_EQ(manager.Translate("Extract"), "Extrahieren");
}

TEST_F(SelectForLocale, MatchingEnglishDropsTheTable)
{
    listed(R"(<l><a elname="English" langrange="0409|0809"/><a elname="German" langrange="0407" ltransdatas="German.txt"/></l>)");
    ASSERT_TRUE(manager.SelectLanguage("German"));
    EXPECT_TRUE(SelectLanguageForLocale(manager, "809"));
    EXPECT_EQ(manager.Translate("Extract"), "Extract");
}

TEST_F(SelectForLocale, EmptyListSelectsNothing)
{
    EXPECT_FALSE(SelectLanguageForLocale(manager, "0407"));
    EXPECT_EQ(manager.m_pTable, nullptr);
}

} // namespace
