#pragma once
// The opening route of the Import command, shared by the window and the
// command-line front end.

#include "movies/MovieRecord.h"

#include <QString>

namespace torvane {

enum class DiscoveryRoute { Rar, Exe };

// Clears `list`, then runs the RAR route when the source is RAR-packed and
// the plain scan when that leaves the list empty (or the source is not
// RAR-packed). Returns the route that produced the list's content.
DiscoveryRoute DiscoverMoviesForImport(const QString &path, MovieList &list);

} // namespace torvane
