#pragma once
// The opening route of the Import command, shared by the window and the
// command-line front end.

#include "discovery/MovieSink.h"
#include "discovery/SourceReport.h"
#include "movies/MovieRecord.h"

#include <QString>

#include <functional>

namespace torvane {

enum class DiscoveryRoute { Rar, Exe };

// Runs one route on `path`, handing every movie it accepts to `sink`: the
// RAR route (FindMoviesInRar) or the plain scan followed by the source's
// containers (RunSourcePipeline). Returns how many more
// movies the sink holds (MovieSink::held) than before; what went wrong on
// the way goes into `report`.
qsizetype DiscoverMoviesBy(DiscoveryRoute route, const QString &path, MovieSink &sink, SourceReport &report);

// Told before each route of the Import route runs: the plain scan follows a
// RAR route that gave the sink nothing, and a front end empties what it
// shows before each.
using RouteStarting = std::function<void(DiscoveryRoute)>;

// Runs the RAR route when the source is RAR-packed, and the plain scan when
// that gives the sink no movie (or the source is not RAR-packed). Returns the
// route whose movies the sink took (the plain scan when none did), judged
// by what the sink holds: a sink that keeps nothing always gets both. Both
// routes note their problems in `report`, in the order they met them.
DiscoveryRoute DiscoverMoviesForImport(const QString &path, MovieSink &sink, SourceReport &report,
                                       const RouteStarting &starting = {});

// Clears `list`, then runs the Import route into temporary files (the
// temporary-file sink) appended to `list`.
DiscoveryRoute DiscoverMoviesForImport(const QString &path, MovieList &list, SourceReport &report);

} // namespace torvane
