// Placeholder until the language files are read: every text stays English.
#include "i18n/LangManager.h"
#include "i18n/StringTable.h"

namespace torvane {

class CLangManager {
public:
    QString Translate(const QString &text) const { return text; }
};

namespace {
CLangManager *g_manager = nullptr;
}

CLangManager *GetLangManager()
{
    if (!g_manager)
        g_manager = new CLangManager;
    return g_manager;
}

void DestroyLangManager()
{
    delete g_manager;
    g_manager = nullptr;
}

QString TranslateString(QString text)
{
    return GetLangManager()->Translate(text);
}

bool LoadTranslatedString(QString &out, int id)
{
    LoadStringResource(id, out);
    out = GetLangManager()->Translate(out);
    return true;
}

} // namespace torvane
