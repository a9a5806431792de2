#include "movies/MovieRecord.h"

#include "common/PathBytes.h"

#include <QFile>

#include <unistd.h>

namespace torvane {

qsizetype AppendMovie(MovieList &list, const embed_headinf &record)
{
    list.append(record);
    return list.size() - 1;
}

void ClearMovieList(MovieList *list)
{
    if (!list)
        return;
    for (const embed_headinf &record : std::as_const(*list)) {
        if (record.temp_path.isEmpty())
            continue;
        // unlink removes a planted symlink itself, never what it points at.
        ::unlink(PathToBytes(record.temp_path).constData());
    }
    list->clear();
    list->squeeze();
}

} // namespace torvane
