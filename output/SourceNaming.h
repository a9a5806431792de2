#pragma once
// Names derived from a source's path: the list entries (which are also the
// extracted files' names) and the proposed destination folder.

#include <QString>

namespace torvane {

// The last component of `path` with its extension (its last full stop and
// everything after it) removed: "/games/Space Game.exe" gives "Space Game".
QString SourceBaseName(const QString &path);
// `path` with the extension of its last component removed: the destination
// proposed beside the source.
QString RemoveExtension(const QString &path);
// The destination folder proposed for `path`: RemoveExtension(path), unless
// that would be the source itself (no extension) or its parent (nothing
// before the extension, as in ".exe"); then the source's whole name with
// " movies" appended, beside the source: "/games/noext movies".
QString DefaultDestination(const QString &path);
// "%s[%d].swf": the entry of movie `index` of a source named `baseName`.
QString MovieEntryName(const QString &baseName, int index);

} // namespace torvane
