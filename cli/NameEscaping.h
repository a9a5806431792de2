#pragma once
// Names in what reaches a terminal. A name may hold a newline, an escape
// sequence, a character that reorders the text around it or bytes that are
// not UTF-8; printed raw it would break the one-line-per-item output, drive
// the terminal or pass for another name. Such a name is quoted the way `ls`
// quotes it for a shell: $'...' with C escapes.

#include <QString>

namespace torvane::cli {

// True when `text` prints as itself: no control character (C0, DEL, C1),
// no bidirectional control or line separator, no raw byte.
bool PrintsAsItself(const QString &text);

// `name` unchanged when it prints as itself; else $'...' with \n, \t, \r,
// \a, \b, \f, \v, \e (ESC), \\, \' and \ooo (octal) for every other byte
// of a character that does not print as itself, and for every raw byte.
QString EscapeName(const QString &name);

// A name in the JSON output, which must be valid UTF-8: `name` itself when
// it is valid UTF-8 and does not start with "$'"; else its $'...' form as
// EscapeName writes it, so every name reads back to its bytes and no two
// names share a text.
QString JsonName(const QString &name);

// "name" in double quotes when it prints as itself, else EscapeName(name)
// alone: a $'...' inside double quotes would not read back as the name.
QString QuotedName(const QString &name);

// Free text that may hold names (a back end's message, a sentence naming
// members): unchanged when it prints as itself, else each space-separated
// word that does not is given as EscapeName gives it.
QString EscapeText(const QString &text);

} // namespace torvane::cli
