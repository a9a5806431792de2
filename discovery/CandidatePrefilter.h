#pragma once
// A cheap first look at a candidate whose bytes the scan does not hold yet,
// so that random bytes spelling a signature with a large declared length
// do not cost a read of that length.

#include "discovery/ScanBudget.h"
#include "common/ScanBytes.h"

#include <cstdint>

namespace torvane {

// The bytes from `offset` on worth reading to judge the candidate there,
// whose reach in the source is `extent` bytes: 0 when a few of them already
// show that the judge would refuse it, fewer than `extent` when those
// suffice for the same verdict. Never refuses what the judge would accept.
// What it decodes of a stream it refuses is charged to `budget`, as the
// judge would have charged it.
int64_t BytesWorthReading(ScanBytes &bytes, int64_t offset, int64_t extent, ScanBudget &budget);

} // namespace torvane
