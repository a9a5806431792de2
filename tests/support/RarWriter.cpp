/*
 * Builds a RAR 4 archive in memory: the signature, a main header, each member's header with its
 * data right behind it, and an end block unless the options leave it out. A header begins in
 * blockStart with a zero size, has its fields appended and then goes through finishBlock, which
 * sets the size and puts the CRC in front. Values a member overrides change only what its header
 * claims, while the data bytes are written as they are.
 */
#include "support/RarWriter.h"

#include "support/ByteWriting.h"

namespace torvane::test {

namespace {

// `body` is the block from HEAD_TYPE on, with HEAD_SIZE still to be filled
// at offset 3 of it.
QByteArray finishBlock(QByteArray body)
{
    // The 2 extra bytes are the CRC field, which is not in `body` yet: the main header has 5 + 6 =
    // 11 bytes here and stores 13. The size must be set before the CRC is taken, because the CRC
    // covers it.
    const auto size = static_cast<uint32_t>(body.size() + 2);
    PutLe16(body, 3, size);
    QByteArray block;
    AppendLe16(block, RarHeaderCrc(body));
    block.append(body);
    return block;
}

QByteArray blockStart(uint8_t type, uint16_t flags)
{
    QByteArray body;
    body.append(static_cast<char>(type));
    AppendLe16(body, flags);
    AppendLe16(body, 0); // HEAD_SIZE, filled by finishBlock
    return body;
}

} // namespace

uint16_t RarHeaderCrc(const QByteArray &headerWithoutCrc)
{
    return static_cast<uint16_t>(Crc32(headerWithoutCrc) & 0xFFFF);
}

QByteArray WriteStoredRar(const QList<RarWriterMember> &members, const RarWriterOptions &options)
{
    QByteArray out("Rar!\x1a\x07\x00", 7);

    QByteArray main = blockStart(0x73, options.solid ? 0x0008 : 0x0000);
    AppendLe16(main, 0); // RESERVED1
    AppendLe32(main, 0); // RESERVED2
    out.append(finishBlock(main));

    for (const RarWriterMember &m : members) {
        const QByteArray data = m.directory ? QByteArray() : m.data;
        const uint64_t unpacked = m.unpackedSize.value_or(static_cast<uint64_t>(data.size()));
        // The large flag and the two high size words must appear together, or a reader looks for
        // the name at the wrong offset. An unpacked size of 0x100000005 is stored as low word 5
        // and high word 1.
        const bool large = unpacked > 0xFFFFFFFFu;
        uint16_t flags = 0x8000; // file headers always carry a data size
        if (m.encrypted)
            flags |= 0x0004;
        if (m.solid)
            flags |= 0x0010;
        if (m.directory)
            flags |= 0x00E0;
        if (large)
            flags |= 0x0100;
        const uint32_t crc = m.crc.value_or(Crc32(data));

        QByteArray header = blockStart(0x74, flags);
        AppendLe32(header, m.packedSize.value_or(static_cast<uint32_t>(data.size()))); // PACK_SIZE
        AppendLe32(header, static_cast<uint32_t>(unpacked));        // UNP_SIZE
        header.append('\x02');                                  // HOST_OS: Win32
        AppendLe32(header, crc);                                     // FILE_CRC
        AppendLe32(header, 0x5A8E3100);                              // FTIME (DOS date/time)
        header.append(static_cast<char>(m.unpackVersion));      // UNP_VER
        header.append(static_cast<char>(m.method));             // METHOD
        AppendLe16(header, static_cast<uint32_t>(m.name.size()));    // NAME_SIZE
        AppendLe32(header, m.directory ? 0x10 : 0x20);               // ATTR
        if (large) {
            AppendLe32(header, 0);                                   // HIGH_PACK_SIZE
            AppendLe32(header, static_cast<uint32_t>(unpacked >> 32)); // HIGH_UNP_SIZE
        }
        header.append(m.name);
        out.append(finishBlock(header));
        out.append(data);
    }

    if (options.endBlock) {
        QByteArray end = blockStart(0x7B, 0x4000);
        out.append(finishBlock(end));
    }
    return out;
}

QByteArray MakeSelfExtractingSource(const QByteArray &archive, const QByteArray &prefix, qsizetype prefixSize)
{
    QByteArray module = prefix.isEmpty() ? QByteArray("MZ") : prefix;
    module.resize(prefixSize, '\0');
    return module + archive;
}

} // namespace torvane::test
