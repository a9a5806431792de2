/*
 * Owns the process-wide manager and routes each translation through its current table. First use
 * creates the manager, loads the language list, reads the stored settings and selects the stored
 * name; later calls return the same pointer until DestroyLangManager runs. With no table, texts
 * come back unchanged.
 */
#include "i18n/LangManager.h"

#include "i18n/KeyRules.h"
#include "i18n/LanguageList.h"
#include "i18n/ProfileSettings.h"
#include "i18n/StringTable.h"

#include <utility>

namespace torvane {

CLangManager::CLangManager() = default;
CLangManager::~CLangManager() = default;

QString CLangManager::Translate(const QString &text) const
{
    if (!m_pTable)
        return text;
    // Only the lookup uses the stripped key: "&About" is sought as "About", while a miss returns
    // the original text with its ampersand and blanks.
    const QString value = m_pTable->FindEntry(NormalizeKey(text));
    return value.isEmpty() ? text : value;
}

// The name is taken by value because callers pass m_current.name itself, which is overwritten at
// the end.
bool CLangManager::SelectLanguage(QString name)
{
    const LangInfo *found = nullptr;
    for (const LangInfo &info : m_languages) {
        if (EqualsIgnoringAsciiCase(info.name, name)) {
            found = &info;
            break;
        }
    }
    // This check comes before the table is dropped, so an unknown name keeps the current
    // translation. "English" must be listed too.
    if (!found)
        return false;

    m_pTable.reset();
    if (!EqualsIgnoringAsciiCase(name, QStringLiteral("English"))) {
        auto table = std::make_unique<CLangTable>(found->data_path);
        // A file that could not be read leaves every text English; the
        // language that was current before is not restored.
        if (table->m_bLoaded)
            m_pTable = std::move(table);
    }
    m_current.name = std::move(name);
    return true;
}

void CLangManager::ReadStoredLanguage()
{
    m_current.name = GetProfileString(QStringLiteral("Lang.name"), QStringLiteral("English"));
    m_current.type = GetProfileString(QStringLiteral("Lang.type"), QString());
    m_current.data_path = GetProfileString(QStringLiteral("Lang.Data"), QString());
    m_current.fixed = GetProfileString(QStringLiteral("Lang.Fixed"), QStringLiteral("no"));
}

namespace {
CLangManager *g_manager = nullptr;
}

CLangManager *GetLangManager()
{
    if (g_manager)
        return g_manager;
    // Published before it is filled: a file-error report shown while the
    // stored language loads may itself translate texts.
    g_manager = new CLangManager;
    if (LoadLanguageList(*g_manager)) {
        g_manager->ReadStoredLanguage();
        g_manager->SelectLanguage(g_manager->m_current.name);
    }
    return g_manager;
}

void DestroyLangManager()
{
    // The pointer is null before the destructor runs, and a later GetLangManager call builds a new
    // manager.
    delete std::exchange(g_manager, nullptr);
}

QString TranslateString(QString text)
{
    return GetLangManager()->Translate(text);
}

bool LoadTranslatedString(QString &out, int id)
{
    LoadStringResource(id, out);
    // When the id is unknown, whatever the caller had in `out` is translated instead.
    out = GetLangManager()->Translate(out);
    return true;
}

} // namespace torvane
