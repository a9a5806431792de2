#pragma once
// What holds a listed movie, as the front ends show it.

#include "movies/MovieRecord.h"

#include <QString>
#include <QStringList>

namespace torvane {

// The container members that hold `movie`, then the list names (see
// MovieEntryName) of the compressed movies around it, outermost first;
// empty for a movie lying in the source's own bytes.
QStringList MovieHolders(const QString &baseName, const embed_headinf &movie);

} // namespace torvane
