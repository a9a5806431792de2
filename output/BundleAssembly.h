#pragma once
// Gathers what a Ruffle bundle of one found movie holds: the movie's exact
// bytes and every file it needs that was found, each at its path relative
// to the movie under the name the movie asks for.

#include "discovery/MovieNeeds.h"
#include "movies/MovieRecord.h"
#include "output/RuffleBundle.h"

#include <QString>

#include <optional>

namespace torvane {

// The name movie `index` keeps in a bundle: its member's own name when it
// is a whole member (or the whole source file), else its list name.
QString BundledMovieName(const QString &source, const MovieList &movies, qsizetype index);

// The bundle of movie `index` of `movies` (found in `source`, each with its
// temporary file), which needs `needs`. The members among them are read by
// walking the source's containers again; a file on disk is read from
// there. Nothing, with what could not be read in `unreadable` (the
// movie's temporary file, a path on disk, or the members leading to the
// file joined by " › "), when a file that was found cannot be read any
// more.
std::optional<RuffleBundle> AssembleRuffleBundle(const QString &source, const MovieList &movies, qsizetype index,
                                                 const MovieNeeds &needs, QString &unreadable);

} // namespace torvane
