#pragma once
// Finds the SWF movies that lie anywhere inside a source file.

#include "discovery/MovieRecord.h"
#include "discovery/SwfHeader.h"

#include <QString>

#include <cstdint>

namespace torvane {

// Loads the whole file into `reader` (reader.data, reader.length, owned by
// reader.loaded); true when at least one byte was read. A file that cannot
// be opened or is empty gives false silently; read errors and sources too
// large to hold (more than INT32_MAX bytes, or more than memory allows) are
// reported to the user naming the file.
bool LoadWholeFile(SwfReader &reader, const QString &path);

// First position at or after `from` whose three bytes match `pattern`
// ("FWS" or "CWS"), each letter in either case; nullptr when none.
const uint8_t *FindSignature(const uint8_t *from, const uint8_t *end, const char *pattern);

// Writes the movie of `record` (signature, body, body_length, info) into a
// new temporary file; on success sets temp_path and returns true. For a
// plain movie body_length must count the bytes present after the 8-byte
// header: nothing beyond them is copied, and a record with fewer than the
// declared length needs is refused. A failure is reported naming the temp
// file, whose partial contents are removed.
bool WriteMovieTempFile(embed_headinf &record);

// Receives each accepted movie while its body is still in memory.
class MovieSink {
public:
    virtual ~MovieSink() = default;
    // True when the movie was taken (written, listed, ...).
    virtual bool accept(embed_headinf &record) = 0;
};

// The sink of the tool itself: writes the temporary file and, when that
// worked, appends the record (its body pointer cleared) to the list.
class TempFileMovieSink final : public MovieSink {
public:
    explicit TempFileMovieSink(MovieList &list) : m_list(list) {}
    bool accept(embed_headinf &record) override;

private:
    MovieList &m_list;
};

// Judges the candidate at `signature`: the header rules, then a plain
// movie's declared length must lie within `end` and the tags must hold
// together. Hands an accepted movie to `sink`; true when the sink took it.
bool AcceptMovieCandidate(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                          int64_t source_offset, MovieSink &sink);

// Judges the candidate at `signature`; when accepted, writes its temporary
// file and appends the record. Shared by the scan and the RAR route.
bool HandleMovieCandidate(const uint8_t *signature, const uint8_t *end, int64_t source_length,
                          MovieList &list, int64_t source_offset = -1);

// Both passes over [begin, end): every plain candidate by increasing
// position, then every compressed one, each judged and handed to `sink`.
void ScanMoviesInBytes(const uint8_t *begin, const uint8_t *end, int64_t source_length,
                       MovieSink &sink);

// Scans the file at `path` and appends the movies found. Given no list, does
// nothing.
void FindMoviesInExe(const QString &path, MovieList *list);

} // namespace torvane
