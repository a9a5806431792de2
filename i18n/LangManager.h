#pragma once
// Translation of English texts into the current interface language.

#include <QString>

namespace torvane {

class CLangManager;

// The process's one language manager, created on first use.
CLangManager *GetLangManager();
// Deletes the manager and clears the pointer (at application exit).
void DestroyLangManager();

// GetLangManager()->Translate(text).
QString TranslateString(QString text);
// Loads string-table text `id` into `out` (left as is when the table lacks
// it), translates it, and returns true.
bool LoadTranslatedString(QString &out, int id);

} // namespace torvane
