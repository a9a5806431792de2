#pragma once
// Choosing the interface language at start: the stored "Lang.name" or,
// when none is stored, the first listed language whose "langrange" holds
// the user's language code.

#include "i18n/LangInfo.h"

#include <QString>

#include <optional>

namespace torvane {

class CLangManager;

// The start-up step, run once after the command line is parsed: an empty
// "Lang.name" lets the system language decide; otherwise the manager (which
// applied the stored name when it was made) only has to exist.
void ApplyLanguageAtStartup();

// Selects the first listed language that lists the user's language code.
void ChooseLanguageFromSystem();

// Selects the first language of manager.m_languages that matches `code`;
// true if one did.
bool SelectLanguageForLocale(CLangManager &manager, const QString &code);

// True when one "|"-separated item of info.range has the value of `code`.
// Items are not trimmed; an item that is not a hex number matches nothing.
bool MatchesLanguageCode(const LangInfo &info, const QString &code);

// The value of the hex digits in `text` (0 for an empty text); none when
// `text` holds anything else or exceeds 32 bits.
std::optional<quint32> ParseHexCode(const QString &text);

} // namespace torvane
