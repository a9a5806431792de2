#pragma once
// Runs movie discovery on a source the way the window's Import button does:
// the RAR route first for a RAR-packed source, then the plain scan.

#include "movies/MovieRecord.h"

#include <QString>

namespace torvane::cli {

// Appends the movies of `path` to `movies`; returns the route that found
// them: "rar" or "exe".
QString DiscoverSource(const QString &path, MovieList &movies);

} // namespace torvane::cli
