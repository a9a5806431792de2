#pragma once
// Writes the packed data of a RAR 2.9 (method 0x31..0x35) member whose LZ
// stream defines a filter program at once. The program claims
// `staticDataLength` bytes of static data, a size decoders take from the
// stream as it stands; the rest of the member is zeros. Store it with
// unpackVersion 29 and a compressing method.

#include <QByteArray>

#include <cstdint>

namespace torvane::test {

QByteArray WriteRar29FilterStream(uint32_t staticDataLength);

} // namespace torvane::test
