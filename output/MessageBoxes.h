#pragma once
// Message boxes whose text comes from the string table: loaded by number,
// translated, then formatted printf-style, so placeholders survive
// translation. Shown through the core's dialog interface.

#include "output/PrintfFormat.h"

#include <QList>
#include <QString>

namespace torvane {

// The system's text for the current errno, read before anything else can
// change it; "(%d)" with the code when the system has no text for it. A
// final line break is cut off.
QString GetLastErrorText();
// The same for a given errno value.
QString ErrorCodeText(int code);

// Shows string-table text `id`, translated and formatted with `args`, with
// message-box `style`; returns the button pressed.
int StringMessageBoxArgs(unsigned style, int id, const QList<FormatArg> &args);

template <typename... Args>
int StringMessageBox(unsigned style, int id, const Args &...args)
{
    return StringMessageBoxArgs(style, id, QList<FormatArg>{FormatArg(args)...});
}

// Shows text `id` with the system's text for `error` as its one %s, with an
// error icon and an OK button.
void ErrorMessageBox(int id, int error);

// The same for the current errno.
void LastErrorMessageBox(int id);

} // namespace torvane
