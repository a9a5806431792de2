#pragma once
// How many parts of a mail GMime's parser would descend into: each
// multipart and each attached mail names its type ("multipart/...",
// "message/..."), so counting the names bounds the depth from above,
// whatever hides them (folded headers, encoded bodies count too).

#include "containers/ArchivePart.h"

#include <optional>

namespace torvane {

// The names in `part`, counted up to one more than `stopAbove`; nothing
// when the part cannot be read.
std::optional<int> CountMimeNesting(const ArchivePart &part, int stopAbove);

} // namespace torvane
