#pragma once
// A GMime stream that reads an ArchivePart in place, so GMime parses a
// mail or web archive in a file or in memory without a copy of it. The
// part must outlive every stream made on it, substreams included.

#include "containers/ArchivePart.h"

typedef struct _GMimeStream GMimeStream;

namespace torvane {

// A new stream over all of `part` (one reference, the caller's).
GMimeStream *NewPartStream(const ArchivePart &part);

} // namespace torvane
