/*
 * Makes minimal cabinet and 7z headers from little-endian fields, without any archive contents.
 */
#include "support/ContainerHeaders.h"

#include "support/ByteWriting.h"

namespace torvane::test {

QByteArray CabHeader(uint32_t reserved)
{
    QByteArray cab = QByteArray("MSCF", 4) + Le32(reserved) + Le32(200) + Le32(0) + Le32(44) + Le32(0);
    cab.append("\x03\x01\x01\x00\x01\x00", 6);
    return cab + QByteArray(200 - cab.size(), '\0');
}

QByteArray SevenZipStartHeader(uint64_t nextOffset, uint64_t nextSize)
{
    const QByteArray fields = Le64(nextOffset) + Le64(nextSize) + Le32(0);
    // The CRC covers just the 20 bytes of `fields`; signature, version and CRC bring the header to
    // 32.
    return QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + Le32(Crc32(fields)) + fields;
}

} // namespace torvane::test
