#pragma once
// Locale names (de_CH) turned into Windows language identifiers (0807),
// the codes that "langrange" in Languages.xml lists.

#include <QString>

namespace torvane {

// The identifier of `localeName` ("de_CH", "de_CH.UTF-8", "pt-BR", "C") as
// four lower-case hex digits. Locales missing from the table get their
// primary language with the default sub-language ("de_BE" gives 0407); the
// C and POSIX locales count as US English. Empty when the language is
// unknown.
QString WindowsLanguageCode(const QString &localeName);

// The user's code: WindowsLanguageCode of the system locale, which Qt takes
// from LC_ALL, LC_MESSAGES or LANG.
QString UserLanguageCode();

} // namespace torvane
