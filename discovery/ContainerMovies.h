#pragma once
// The plain scan of a source followed by its containers: every container
// found in the source's bytes is opened (inside each other, within the
// walk's limits) and each member's bytes are scanned for movies the same
// way, each movie marked with the members that lead to it.

#include "discovery/MovieSink.h"

#include <QString>

namespace torvane {

// Scans the file at `path` (FindMoviesInExe), then the members of the
// containers in it. Movies a projector layout places are marked with its
// kind; a movie whose bytes the scan of the bytes around its member already
// gave is handed on once. A limit that stopped the walk, and members that
// could not be unpacked, are told to the user in one message.
void FindMoviesInSourceAndContainers(const QString &path, MovieSink &sink);

} // namespace torvane
