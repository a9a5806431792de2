#pragma once
// Names derived from a source path: the movies' list names and the proposed
// destination folder, as the window shows them.

#include <QString>

namespace torvane::cli {

// `path` with the extension of its last component removed (from the last
// full stop of that component on); a component without one stays whole.
QString PathWithoutExtension(const QString &path);

// The last component of `path` without its extension.
QString SourceBaseName(const QString &path);

// "%s[%d].swf" with the base name and the movie's index.
QString MovieListName(const QString &baseName, qsizetype index);

} // namespace torvane::cli
