#pragma once
// The whole way of one source through discovery: the plain scan of its
// bytes, then its containers: every container found in those bytes is
// opened (inside each other, within the
// walk's limits) and each member's bytes are scanned for movies the same
// way, each movie marked with the members that lead to it.

#include "discovery/MovieSink.h"
#include "discovery/SourceReport.h"

#include <QString>

namespace torvane {

// Scans the file at `path` (ScanOpenedFile), then the members of the
// containers in it. Movies a projector layout places are marked with its
// kind; a movie whose bytes the scan of the bytes around its member already
// gave is handed on once. What went wrong goes into `report`, in the order
// it happened: the source's file errors, bounds that stopped a scan, and
// the limits and members that left the containers read in part (as one
// problem).
void RunSourcePipeline(const QString &path, MovieSink &sink, SourceReport &report);

} // namespace torvane
