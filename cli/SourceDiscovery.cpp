/*
 * Passes path and sink straight to the import discovery and words its result, any route but Rar
 * becoming "exe".
 */
#include "cli/SourceDiscovery.h"

#include "discovery/ImportRoute.h"

namespace torvane::cli {

QString DiscoverSource(const QString &path, MovieSink &sink)
{
    return DiscoverMoviesForImport(path, sink) == DiscoveryRoute::Rar ? QStringLiteral("rar")
                                                                      : QStringLiteral("exe");
}

} // namespace torvane::cli
