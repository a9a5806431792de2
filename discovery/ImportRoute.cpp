#include "discovery/ImportRoute.h"

#include "discovery/ExeScanner.h"
#include "discovery/RarSource.h"

namespace torvane {

DiscoveryRoute DiscoverMoviesForImport(const QString &path, MovieList &list)
{
    ClearMovieList(&list);
    if (IsRarPackedExe(path)) {
        FindMoviesInRar(path, &list);
        if (!list.isEmpty())
            return DiscoveryRoute::Rar;
        ClearMovieList(&list);
    }
    FindMoviesInExe(path, &list);
    return DiscoveryRoute::Exe;
}

} // namespace torvane
