#pragma once
// Writes a found movie into a temporary file of its own.

#include "movies/MovieRecord.h"

namespace torvane {

// Writes the movie of `record` (signature, body, body_length, info) into a
// new temporary file; on success sets temp_path and returns true. For a
// plain movie body_length must count the bytes present after the 8-byte
// header: nothing beyond them is copied, and a record with fewer than the
// declared length needs is refused. A failure is reported naming the temp
// file, whose partial contents are removed.
bool WriteMovieTempFile(embed_headinf &record);

} // namespace torvane
