#pragma once
// Finds the SWF movies that lie anywhere inside a source file.

#include "discovery/MovieSink.h"
#include "discovery/ScanBudget.h"
#include "discovery/ScanSession.h"
#include "movies/MovieRecord.h"

#include <QString>

#include <cstdint>

namespace torvane {

// Both passes over [begin, end): every plain candidate by increasing
// position, then every compressed one (zlib or LZMA), each judged and
// handed to `sink`, each compressed movie followed by the movies its
// decoded body holds. Returns the bound that stopped the scan early, if
// one did; the caller reports it.
ScanLimit ScanMoviesInBytes(const uint8_t *begin, const uint8_t *end, int64_t source_length,
                            MovieSink &sink);

// The two passes over `where` within a running scan: over the source's own
// bytes, or a decoded body. Returns early once the budget is spent or a
// stop is requested.
void ScanSearchedBytes(const SearchedBytes &where, ScanSession &session);

// Scans the file at `path` and hands `sink` the movies found. A file that
// cannot be read is reported and gives none; so is a bound that stopped the
// scan.
void FindMoviesInExe(const QString &path, MovieSink &sink);

// Scans the file at `path` and appends the movies found, each in a temporary
// file. Given no list, does nothing.
void FindMoviesInExe(const QString &path, MovieList *list);

} // namespace torvane
