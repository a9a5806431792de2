#pragma once
// Reads a XAR archive's table of contents (zlib-packed XML) only to count
// the files it lists, to tell what listing it would cost before libarchive
// parses it whole.

#include "containers/ArchivePart.h"
#include "containers/HeaderCost.h"

namespace torvane {

// The cost of the table of contents of the XAR archive in the first
// `length` bytes of `part`; unknown when its header or zlib stream is damaged.
HeaderCost ProbeXarToc(const ArchivePart &part, int64_t length);

} // namespace torvane
