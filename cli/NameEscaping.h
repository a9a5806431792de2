#pragma once
// File names in plain output. A name may hold a newline, an escape sequence
// or bytes that are not UTF-8; printed raw it would break the one-line-per-
// item output or drive the terminal. Such a name is quoted the way `ls`
// quotes it for a shell: $'...' with C escapes.

#include <QString>

namespace torvane::cli {

// `name` unchanged when every character prints as itself; else $'...' with
// \n, \t, \r, \e (ESC), \\, \' and \ooo (octal) for every other control
// character or raw byte.
QString EscapeName(const QString &name);

} // namespace torvane::cli
