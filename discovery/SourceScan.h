#pragma once
// The scan of one file of any kind (a projector, an installer, a disk
// image, ...) for the SWF movies that lie anywhere in its bytes.

#include "discovery/FileScanBytes.h"
#include "discovery/MovieSink.h"
#include "discovery/ScanBudget.h"
#include "discovery/ScanSession.h"
#include "discovery/SourceReport.h"
#include "discovery/StretchObserver.h"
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

// The same over `bytes` read piece by piece (a container member searched
// where it lies), with `observer`, when given, handed the stretches and
// told when the scan ended. `finished` says whether it came to the end
// (or to a spent budget); not when a read failed or a stop was requested.
ScanLimit ScanMoviesInScanBytes(ScanBytes &bytes, MovieSink &sink, StretchObserver *observer, bool *finished);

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
// counts as finished; `limit`, when given, says which bound it was. Why the
// file was not read goes into `report`.
bool ScanMoviesInFile(const QString &path, MovieSink &sink, SourceReport &report, ScanLimit *limit = nullptr);

// Scans the file at `path` and hands `sink` the movies found. A file that
// cannot be read goes into `report` and gives none; so does a bound that
// stopped the scan. When the scan does not finish (ScanMoviesInFile), the
// sink gives back what it took from this scan (MovieSink::withdrawTo) and
// the answer is false.
bool ScanSourceFile(const QString &path, MovieSink &sink, SourceReport &report);

// Opens the file at `path` for a scan. False when there is nothing to scan
// (`nothingToScan` set: it cannot be opened, is a folder or is empty; a
// missing file was told when its kind was probed) or it cannot be read
// (in `report`).
bool OpenSourceForScan(const QString &path, FileScanBytes &source, bool *nothingToScan, SourceReport &report);

// ScanSourceFile over `source`, opened from `path` by the caller, who may
// read it again afterwards. `observer`, when given, is handed the
// stretches the scan reads, and told when the scan ended (on a spent
// budget too), so that it reads on alone past where the scan stopped.
bool ScanOpenedFile(const QString &path, FileScanBytes &source, MovieSink &sink,
                              StretchObserver *observer, SourceReport &report);

// Notes in `report` why `source` could not be read: it changed while it was
// read (SourceChangedText), or a read failed.
void NoteUnreadSource(const QString &path, const FileScanBytes &source, SourceReport &report);

// The scan's entry point under the tool's own name: scans the file at
// `path` (ScanSourceFile) and appends the movies found, each in a temporary
// file; nothing when the scan did not finish. Given no list, does nothing.
// The answer says what went wrong on the way.
SourceReport FindMoviesInExe(const QString &path, MovieList *list);

} // namespace torvane
