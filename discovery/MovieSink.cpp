#include "discovery/MovieSink.h"

#include "movies/MovieTempFile.h"

namespace torvane {

bool TempFileMovieSink::accept(embed_headinf &record)
{
    if (!WriteMovieTempFile(record))
        return false;
    embed_headinf listed = record;
    listed.body = nullptr;  // the body goes with the scan's memory
    listed.signature = nullptr;
    for (qsizetype &outer : listed.inside)
        outer += m_first;
    AppendMovie(m_list, listed);
    return true;
}

} // namespace torvane
