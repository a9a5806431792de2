#pragma once
// The list command's output: one row per movie, or one JSON object.

#include "cli/MovieNotes.h"
#include "movies/MovieRecord.h"

#include <QByteArray>
#include <QString>

namespace torvane::cli {

// {"source", "route", "movies": [{"index", "name", "offset", "signature",
// "version", "file_length", "compressed", "frame_width", "frame_height",
// "frame_rate", "frame_count", "compression", "length", "inside",
// "projector", "packing", "warnings", "packed_unknown"}]}, indented, ending in a line break. The offset is null for a
// movie that has none in the source (a RAR member); for a movie in a
// container member it counts in the innermost member's bytes, for a movie
// nested in a compressed one in that movie's uncompressed file.
// "compression" is "none", "zlib" or "lzma"; "length" the movie's bytes as
// they lie; "inside" the names of the container members holding it, then
// the list names of the compressed movies holding it, outermost first
// (empty for a movie lying in the source's own bytes); "projector" the kind
// of projector layout that places it ("windows", "linux", "mac") or null;
// "packing" the scheme a movie was opened from ("harman", "harman-blob",
// "mochicrypt", "xor"), its offset and length then those of the packed
// bytes; "warnings" what is off in a movie that plays all the same;
// "packed_unknown" the character ids of a loader's binary data that look
// packed but that no scheme opened. Each of the three is null where it
// does not apply. A name that is not valid UTF-8 is given in its $'...'
// form (JsonName). Each movie also carries its notes (see AddMovieNotes),
// `notes` holding one per movie or none.
QByteArray MoviesJson(const QString &source, const QString &route, const MovieList &movies,
                      const QList<MovieNotes> &notes = {}, bool unique = false);

// One line per movie, in list order; a movie in a container member ends
// with "in " and the members' names, one that needs files with how many
// (and how many are missing), a duplicate with the copy it repeats.
QString MoviesTable(const QString &source, const MovieList &movies, const QList<MovieNotes> &notes = {});

} // namespace torvane::cli
