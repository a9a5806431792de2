#pragma once
// The rules that make an English text meet a line of a translation file:
// keys lose their ampersands and blanks, escapes are decoded, and letters
// A-Z match in either case (other letters only exactly).

#include <QString>

namespace torvane {

// Decodes backslash escapes: \\ \n \r \t, and "\x" for any other x gives x.
// A backslash at the very end is dropped.
QString UnescapeText(const QString &text);

// Removes every '&', ' ', '\n', '\r' and '\t'; other white space stays.
QString NormalizeKey(const QString &text);

// Equal length, and equal when only the ASCII letters A-Z are folded.
bool EqualsIgnoringAsciiCase(const QString &a, const QString &b);

} // namespace torvane
