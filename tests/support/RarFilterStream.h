#pragma once
// A RAR 2.9 member (method 0x33) whose LZ stream defines a filter program
// at once. The program claims `staticDataLength` bytes of static data, a
// size decoders take from the stream as it stands; the rest of the packed
// data is zeros.

#include "support/RarWriter.h"

#include <QByteArray>

#include <cstdint>

namespace torvane::test {

// The member as RarWriter stores it, claiming `unpackedSize` bytes.
RarWriterMember Rar29FilterMember(const QByteArray &name, uint32_t staticDataLength, uint64_t unpackedSize);

} // namespace torvane::test
