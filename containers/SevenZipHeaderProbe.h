#pragma once
// Reads a 7z archive's header only as far as its counts (pack streams,
// folders, the files in them, the files listed) to tell what listing it
// would cost, decoding a packed header on the way, before libarchive
// parses it whole.

#include "containers/ArchivePart.h"
#include "containers/HeaderCost.h"

namespace torvane {

// The cost of the header of the 7z archive in the first `length` bytes
// of `part`.
// Unknown for a damaged header, or one packed by a coder other than LZMA,
// LZMA2 or none (7-Zip packs them with LZMA); Encrypted for one packed
// with a password.
HeaderCost ProbeSevenZipHeader(const ArchivePart &part, int64_t length);

} // namespace torvane
