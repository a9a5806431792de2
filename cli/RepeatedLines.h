#pragma once
// Messages that repeat: a container whose 20,000 members all fail the same
// way gives 20,000 lines that differ only in the member's name. Each run of
// such lines is told by its first, with a count of the rest.

#include <QString>
#include <QStringList>

namespace torvane::cli {

// True when `a` and `b` say the same thing of different names: equal, or
// ending in the same words over at least kAlikeEnding characters (" cannot
// be unpacked (cause)", " was read only in part (why)"). Endings as short as
// ": the rest are skipped" tell different limits apart and do not count.
bool LinesAlike(const QString &a, const QString &b);
inline constexpr qsizetype kAlikeEnding = 21;

// `lines` with every run of alike lines after the first cut to the first,
// followed by " (and N more like it)".
QStringList CountRepeats(const QStringList &lines);

} // namespace torvane::cli
