#pragma once
// Which members of a RAR 5 archive are encrypted, from their headers'
// extra records: libarchive lists them as plain files and hands out their
// encrypted bytes, padded, as the member's data.

#include "containers/ArchivePart.h"

#include <QSet>

namespace torvane {

// The encrypted file members among the first `maxMembers` of the RAR 5
// archive in the first `length` bytes of `part`, by their place among the
// file headers (0 for the first), as libarchive numbers its entries.
QSet<int> Rar5EncryptedMembers(const ArchivePart &part, int64_t length, int maxMembers);

} // namespace torvane
