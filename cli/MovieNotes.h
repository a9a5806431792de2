#pragma once
// What the listing tells of a movie beyond its record: the files it needs
// and, with --unique, the earlier copy it repeats.

#include "discovery/MovieNeeds.h"

#include <QString>

#include <optional>

namespace torvane::cli {

struct DuplicateOf {
    QString source;
    qsizetype index = 0;
};

struct MovieNotes {
    MovieNeeds needs;
    std::optional<DuplicateOf> duplicateOf;
};

} // namespace torvane::cli
