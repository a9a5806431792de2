#pragma once
// Translation of English texts into the current interface language.
//
// Texts are keyed by the English text itself; a text without a translation
// is shown as it is, so everything works without any language files.

#include "i18n/LangInfo.h"
#include "i18n/LangTable.h"

#include <QList>
#include <QString>

#include <memory>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace torvane {

class CLangManager {
public:
    CLangManager();
    ~CLangManager();
    CLangManager(const CLangManager &) = delete;
    CLangManager &operator=(const CLangManager &) = delete;

    // The text to show for the English `text`.
    QString Translate(const QString &text) const;

    // Makes the listed language `name` current (A-Z in either case) and
    // loads its table; "English" leaves no table. False, and nothing
    // changed, when no listed language has that name.
    bool SelectLanguage(QString name);

    // Fills m_current from "Lang.name", "Lang.type", "Lang.Data", "Lang.Fixed".
    void ReadStoredLanguage();

    // Translates the window and all its descendants in place. Defined in
    // torvane::i18n_widgets (i18n/widgets/WindowTranslation.h), so that only
    // callers that have widgets link Qt Widgets.
    void TranslateWindow(QWidget *window) const;

    QList<LangInfo> m_languages;         // as listed in Languages.xml
    std::unique_ptr<CLangTable> m_pTable; // none: every text stays English
    LangInfo m_current;
};

// The process's one language manager, created on first use: it reads the
// language list and, when there is one, selects the stored language.
CLangManager *GetLangManager();
// Deletes the manager and clears the pointer (at application exit).
void DestroyLangManager();

// GetLangManager()->Translate(text).
QString TranslateString(QString text);
// Loads string-table text `id` into `out` (left as is when the table lacks
// it), translates it, and returns true.
bool LoadTranslatedString(QString &out, int id);

} // namespace torvane
