#pragma once
// Finds the SWF movies that lie anywhere inside a source file.

#include "discovery/MovieSink.h"
#include "movies/MovieRecord.h"

#include <QString>

#include <cstdint>

namespace torvane {

// Both passes over [begin, end): every plain candidate by increasing
// position, then every compressed one, each judged and handed to `sink`.
void ScanMoviesInBytes(const uint8_t *begin, const uint8_t *end, int64_t source_length,
                       MovieSink &sink);

// Scans the file at `path` and hands `sink` the movies found. A file that
// cannot be read is reported and gives none.
void FindMoviesInExe(const QString &path, MovieSink &sink);

// Scans the file at `path` and appends the movies found, each in a temporary
// file. Given no list, does nothing.
void FindMoviesInExe(const QString &path, MovieList *list);

} // namespace torvane
