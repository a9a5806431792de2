#pragma once
// Names derived from a source's path: the list entries (which are also the
// extracted files' names) and the proposed destination folder.

#include <QString>
#include <QStringList>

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
// `name` with each control character (C0, DEL, C1) replaced by "_": a
// folder the tool names after a source holding a newline or an escape can
// still be made. Any other name is returned unchanged.
QString SafeFolderName(const QString &name);
// Where the movies of each of `sources` go when they are extracted
// together: each source's own DefaultDestination, or `outputDir` (relative
// to the current folder) when one source is given with it, or
// `outputDir`/<the default folder's name> with several; the folder's name
// made safe (SafeFolderName). Two sources that would share a folder get a
// number after the name: "game (2)".
QStringList BatchDestinations(const QStringList &sources, const QString &outputDir, bool inBatch);
// "%s[%d].swf": the entry of movie `index` of a source named `baseName`.
QString MovieEntryName(const QString &baseName, int index);

} // namespace torvane
