#pragma once
// Finds the SWF movies that lie anywhere inside a source file.

#include "discovery/MovieRecord.h"
#include "discovery/SwfHeader.h"

#include <QString>

#include <cstdint>

namespace torvane {

// Loads the whole file into `reader`; true when at least one byte was read.
// Read errors and sources too large to hold are reported to the user.
bool LoadWholeFile(SwfReader &reader, const QString &path);

// First position at or after `from` whose three bytes match `pattern`
// ("FWS" or "CWS"), each letter in either case; nullptr when none.
const uint8_t *FindSignature(const uint8_t *from, const uint8_t *end, const char *pattern);

// Writes the movie of `record` (signature, body, body_length, info) into a
// new temporary file; on success sets temp_path and returns true.
bool WriteMovieTempFile(embed_headinf &record);

// Judges the candidate at `signature`; when accepted, writes its temporary
// file and appends the record. Shared by the scan and the RAR route.
bool HandleMovieCandidate(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                          MovieList &list);

// Scans the file at `path` and appends the movies found. Given no list, does
// nothing.
void FindMoviesInExe(const QString &path, MovieList *list);

} // namespace torvane
