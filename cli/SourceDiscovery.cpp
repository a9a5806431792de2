#include "cli/SourceDiscovery.h"

#include "discovery/ImportRoute.h"

namespace torvane::cli {

QString DiscoverSource(const QString &path, MovieList &movies)
{
    return DiscoverMoviesForImport(path, movies) == DiscoveryRoute::Rar ? QStringLiteral("rar")
                                                                        : QStringLiteral("exe");
}

} // namespace torvane::cli
