#pragma once
// Writes a found movie into a temporary file of its own.

#include "movies/MovieRecord.h"

namespace torvane {

// Writes the `extent` bytes from `signature` on, exactly as they lie, into a
// new temporary file; on success sets temp_path and returns true. The
// caller vouches that those bytes are there. A failure is reported naming
// the temp file, whose partial contents are removed.
bool WriteMovieTempFile(embed_headinf &record);

} // namespace torvane
