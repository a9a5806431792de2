#pragma once
// Where discovery hands each movie it accepts.

#include "movies/MovieRecord.h"

namespace torvane {

// Receives each accepted movie while its bytes are still in memory: the
// `extent` bytes from `signature` on, as they lie, and for a compressed
// movie its decoded body. Movies nested in a compressed one come right
// after it, their `inside` naming the outer movies by ordinal (see
// embed_headinf).
class MovieSink {
public:
    virtual ~MovieSink() = default;
    // True when the movie was taken (written, listed, ...).
    virtual bool accept(embed_headinf &record) = 0;
};

// The sink of the tool itself: writes the temporary file and, when that
// worked, appends the record (its body pointer cleared) to the list, its
// `inside` ordinals turned into indexes of the list.
class TempFileMovieSink final : public MovieSink {
public:
    explicit TempFileMovieSink(MovieList &list) : m_list(list), m_first(list.size()) {}
    bool accept(embed_headinf &record) override;

private:
    MovieList &m_list;
    qsizetype m_first;  // the list's length when this sink began
};

} // namespace torvane
