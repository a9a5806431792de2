#pragma once
// The fixed headers by which the container search knows a cabinet or a 7z
// archive, with fields that hold, for sources that only need the signature
// in place.

#include <QByteArray>

#include <cstdint>

namespace torvane::test {

// A 200-byte cabinet header: one folder, one file, files from offset 44.
// A non-zero `reserved` breaks the fields the search checks.
QByteArray CabHeader(uint32_t reserved = 0);

// A 7z start header whose CRC holds, naming a next header `nextOffset`
// bytes after it: the archive then takes 32 + nextOffset + nextSize bytes.
QByteArray SevenZipStartHeader(uint64_t nextOffset, uint64_t nextSize);

} // namespace torvane::test
