/*
 * Decides the start-up language by comparing numeric language codes. A stored name is left to
 * GetLangManager, which applies it on creation; otherwise the system's code is tried against each
 * listed range and the first match is selected by name. If none matches, the manager keeps the
 * state it was created with.
 */
#include "i18n/LanguageSelection.h"

#include "i18n/LangManager.h"
#include "i18n/ProfileSettings.h"
#include "i18n/WindowsLanguageId.h"

namespace torvane {

void ApplyLanguageAtStartup()
{
    // Reading with an empty default makes a missing name and one stored empty take the same path.
    if (GetProfileString(QStringLiteral("Lang.name"), QString()).isEmpty())
        ChooseLanguageFromSystem();
    else
        GetLangManager();
}

void ChooseLanguageFromSystem()
{
    CLangManager *manager = GetLangManager();
    const QString code = UserLanguageCode();
    // A language Windows has no number for matches nothing; an empty code
    // would otherwise read as 0.
    if (!code.isEmpty())
        SelectLanguageForLocale(*manager, code);
}

bool SelectLanguageForLocale(CLangManager &manager, const QString &code)
{
    for (const LangInfo &info : manager.m_languages) {
        if (MatchesLanguageCode(info, code)) {
            manager.SelectLanguage(info.name);
            return true;
        }
    }
    return false;
}

bool MatchesLanguageCode(const LangInfo &info, const QString &code)
{
    if (info.range.isEmpty())
        return false;
    const std::optional<quint32> wanted = ParseHexCode(code);
    if (!wanted)
        return false;
    const QStringList items = info.range.split(u'|');
    for (const QString &item : items) {
        // Values are compared, not spellings: "0407|0807" matches code "807", since both parse to
        // 2055. A malformed item yields no value and cannot equal `wanted`.
        if (ParseHexCode(item) == wanted)
            return true;
    }
    return false;
}

std::optional<quint32> ParseHexCode(const QString &text)
{
    quint64 value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        unsigned digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = unsigned(u - u'0');
        else if (u >= u'a' && u <= u'f')
            digit = unsigned(u - u'a' + 10);
        else if (u >= u'A' && u <= u'F')
            digit = unsigned(u - u'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
        // Checking after each digit keeps the 64-bit value from overflowing, while leading zeros
        // may be of any number.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return quint32(value);
}

} // namespace torvane
