#pragma once
// Reads a whole source file into memory.

#include "discovery/SourceReport.h"
#include "movies/SwfHeader.h"

#include <QString>

namespace torvane {

// Loads the whole file into `reader` (reader.data, reader.length, owned by
// reader.loaded); true when at least one byte was read. A file that cannot
// be opened or is empty gives false silently; read errors and sources too
// large to hold (more than INT32_MAX bytes, or more than memory allows) go
// into `report`, naming the file.
bool LoadWholeFile(SwfReader &reader, const QString &path, SourceReport &report);

} // namespace torvane
