#include "discovery/MovieSink.h"

#include "discovery/SourceReport.h"
#include "movies/MovieTempFile.h"

namespace torvane {

void ListMovieSink::append(const embed_headinf &record)
{
    embed_headinf listed = record;
    listed.body = nullptr;
    listed.signature = nullptr;
    for (qsizetype &outer : listed.inside)
        outer += m_first;
    AppendMovie(m_list, listed);
}

void ListMovieSink::withdrawTo(qsizetype count)
{
    if (count < 0 || count >= m_list.size())
        return;
    MovieList withdrawn = m_list.mid(count);
    m_list.resize(count);
    ClearMovieList(&withdrawn);
}

void ListMovieSink::foundDeeper(qsizetype index, const embed_headinf &deeper)
{
    if (index < m_first || index >= m_list.size())
        return;
    embed_headinf &listed = m_list[index];
    listed.members = deeper.members;
    listed.url = deeper.url;
    listed.source_offset = deeper.source_offset;
    listed.projector = deeper.projector;
}

bool TempFileMovieSink::accept(embed_headinf &record)
{
    if (const MovieTempFileWrite written = WriteMovieTempFile(record); !written) {
        if (written.error != 0)
            m_report.tempFileUnwritten(written.path, written.error);
        return false;
    }
    append(record);
    return true;
}

bool HeaderFactsMovieSink::accept(embed_headinf &record)
{
    append(record);
    return true;
}

} // namespace torvane
