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

// The same over the file at `path`, read through one reused buffer, each
// candidate read only once a first look does not refuse it: any size, the
// memory of the buffer plus the movie being judged. True when the whole
// file was scanned (a file that cannot be opened, no regular file or an
// empty one has nothing to scan); false after a reported error, when the
// file changed while it was read, or on a stop request: the movies the
// sink took then do not count.
bool ScanMoviesInFile(const QString &path, MovieSink &sink);

// Scans the file at `path` and hands `sink` the movies found. A file that
// cannot be read is reported and gives none; when the scan does not finish
// (ScanMoviesInFile), a list sink gives back what it took from this scan.
void FindMoviesInExe(const QString &path, MovieSink &sink);

// Scans the file at `path` and appends the movies found, each in a temporary
// file; nothing when the scan did not finish. Given no list, does nothing.
void FindMoviesInExe(const QString &path, MovieList *list);

// The error told when a source changed while it was read.
QString SourceChangedText();

} // namespace torvane
