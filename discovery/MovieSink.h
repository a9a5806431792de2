#pragma once
// Where discovery hands each movie it accepts.

#include "movies/MovieRecord.h"

namespace torvane {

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

} // namespace torvane
