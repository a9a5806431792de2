#include "discovery/ImportRoute.h"

#include "discovery/SourcePipeline.h"
#include "discovery/RarSource.h"

namespace torvane {

qsizetype DiscoverMoviesBy(DiscoveryRoute route, const QString &path, MovieSink &sink, SourceReport &report)
{
    // What the sink holds is the one count of what a route handed on: a
    // route takes back what a half-read source gave through the same sink.
    const qsizetype before = sink.held();
    if (route == DiscoveryRoute::Rar)
        FindMoviesInRar(path, sink, report);
    else
        RunSourcePipeline(path, sink, report);
    return sink.held() - before;
}

DiscoveryRoute DiscoverMoviesForImport(const QString &path, MovieSink &sink, SourceReport &report,
                                       const RouteStarting &starting)
{
    auto run = [&](DiscoveryRoute route) {
        if (starting)
            starting(route);
        return DiscoverMoviesBy(route, path, sink, report);
    };
    if (IsRarPackedExe(path, report) && run(DiscoveryRoute::Rar) > 0)
        return DiscoveryRoute::Rar;
    run(DiscoveryRoute::Exe);
    return DiscoveryRoute::Exe;
}

DiscoveryRoute DiscoverMoviesForImport(const QString &path, MovieList &list, SourceReport &report)
{
    ClearMovieList(&list);
    TempFileMovieSink sink(list, report);
    return DiscoverMoviesForImport(path, sink, report);
}

} // namespace torvane
