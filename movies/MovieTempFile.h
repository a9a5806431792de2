#pragma once
// Writes a found movie into a temporary file of its own.

#include "movies/MovieRecord.h"

#include <QString>

namespace torvane {

// What writing a movie's temporary file came to: written, or the file that
// failed and why (an errno value; 0 when the movie had no bytes to write).
struct MovieTempFileWrite {
    bool written = false;
    QString path;
    int error = 0;
    explicit operator bool() const { return written; }
};

// Writes the `extent` bytes from `signature` on, exactly as they lie, into a
// new temporary file; on success sets temp_path. The caller vouches that
// those bytes are there. A file that failed is removed with its partial
// contents and named in the answer.
MovieTempFileWrite WriteMovieTempFile(embed_headinf &record);

} // namespace torvane
