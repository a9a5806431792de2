/*
 * Cuts at 35 characters, so a shortened text is 38 long with its dots.
 */
#include "app/StatusText.h"

namespace torvane {

QString MakeStatusText(const QString &text)
{
    constexpr qsizetype kMaxShown = 35;
    if (text.size() <= kMaxShown)
        return text;
    return text.left(kMaxShown) + QStringLiteral("...");
}

} // namespace torvane
