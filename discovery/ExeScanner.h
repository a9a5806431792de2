#pragma once
// Finds the SWF movies that lie anywhere inside a source file.

#include "containers/ContainerFinder.h"
#include "discovery/FileScanBytes.h"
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

// The same over the file at `path`, read through one reused buffer, each
// candidate read only once a first look does not refuse it: any size, the
// memory of the buffer plus the movie being judged. True when the whole
// file was scanned (a file that cannot be opened, no regular file or an
// empty one has nothing to scan); false after a reported error, when the
// file changed while it was read, or on a stop request: the movies the
// sink took then do not count. A spent budget ends the scan early but
// counts as finished; `limit`, when given, says which bound it was.
bool ScanMoviesInFile(const QString &path, MovieSink &sink, ScanLimit *limit = nullptr);

// Scans the file at `path` and hands `sink` the movies found. A file that
// cannot be read is reported and gives none; so is a bound that stopped the
// scan. When the scan does not finish (ScanMoviesInFile), the sink gives
// back what it took from this scan (MovieSink::withdrawTo) and the answer is
// false.
bool FindMoviesInExe(const QString &path, MovieSink &sink);

// Opens the file at `path` for a scan. False when there is nothing to scan
// (`nothingToScan` set: it cannot be opened, is a folder or is empty; a
// missing file was reported when its kind was probed) or it cannot be read
// (reported).
bool OpenSourceForScan(const QString &path, FileScanBytes &source, bool *nothingToScan);

// FindMoviesInExe over `source`, opened from `path` by the caller, who may
// read it again afterwards. `containers`, when given (made over `source`),
// searches the stretches the scan reads, and searches on alone past where
// a spent budget stopped the scan.
bool FindMoviesInOpenedSource(const QString &path, FileScanBytes &source, MovieSink &sink,
                              ContainerSearch *containers);

// Tells the user why `source` could not be read: it changed while it was
// read (SourceChangedText), or a read failed.
void ReportUnreadSource(const QString &path, const FileScanBytes &source);

// Scans the file at `path` and appends the movies found, each in a temporary
// file; nothing when the scan did not finish. Given no list, does nothing.
void FindMoviesInExe(const QString &path, MovieList *list);

// The error told when a source changed while it was read.
QString SourceChangedText();

} // namespace torvane
