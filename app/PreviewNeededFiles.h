#pragma once
// The preview's files of one movie: resolved as the listing resolves what a
// movie needs (its container's other members, or its folder on disk).

#include "app/PreviewFiles.h"
#include "discovery/MemberCatalogue.h"
#include "movies/MovieRecord.h"

namespace torvane {

// Members are read by walking the source's containers again, once, on the
// first request that needs one, together with every member the movie is
// known to need.
PreviewFiles PreviewFilesOf(const QString &source, const MovieList &movies, qsizetype index,
                            const MemberCatalogue &members);

} // namespace torvane
