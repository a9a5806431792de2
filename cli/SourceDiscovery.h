#pragma once
// Runs movie discovery on a source the way the window's Import button does:
// the RAR route first for a RAR-packed source, then the plain scan.

#include "discovery/MovieSink.h"

#include <QString>

namespace torvane::cli {

// Hands the movies of `path` to `sink`; returns the route that found them:
// "rar" or "exe".
QString DiscoverSource(const QString &path, MovieSink &sink);

} // namespace torvane::cli
