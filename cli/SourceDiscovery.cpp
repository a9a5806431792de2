#include "cli/SourceDiscovery.h"

#include "discovery/ExeScanner.h"

namespace torvane::cli {

QString DiscoverSource(const QString &path, MovieList &movies)
{
    FindMoviesInExe(path, &movies);
    return QStringLiteral("exe");
}

} // namespace torvane::cli
