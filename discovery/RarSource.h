#pragma once
// Self-extracting RAR sources: an extractor module of fixed size followed by
// a RAR archive whose ".swf" members hold the movies, each behind 5 bytes.

#include "discovery/MovieSink.h"
#include "discovery/SourceReport.h"
#include "movies/MovieRecord.h"

#include <QString>

#include <cstdint>

namespace torvane {

// Where the archive starts: the size of the extractor module.
inline constexpr int64_t kRarArchiveOffset = 96256;
// Bytes in front of the SWF data in every movie member.
inline constexpr int kRarMovieLeadBytes = 5;

// True when the file is longer than the extractor module and "Rar!" (exactly)
// follows it. A file that cannot be opened goes into `report` and gives
// false.
bool IsRarPackedExe(const QString &path, SourceReport &report);

// True when the member name's extension (from its last point, with no
// backslash or space after that point) is ".swf" in any case.
bool HasSwfExtension(const QString &memberName);

// Unpacks the ".swf" members of the source's archive in archive order and
// hands `sink` every one whose bytes from offset 5 on are a movie. True when
// the archive part was processed; false on a file error (in `report`) or
// when the source holds no archive part. A member that does not unpack is
// skipped; `report` keeps why, as a problem not told to the user.
bool FindMoviesInRar(const QString &path, MovieSink &sink, SourceReport &report);

// The same into temporary files appended to `list`. Given no list, does
// nothing and returns false.
bool FindMoviesInRar(const QString &path, MovieList *list, SourceReport &report);

} // namespace torvane
