#include "support/RarWriter.h"

#include <zlib.h>

namespace torvane::test {

namespace {

void put16(QByteArray &out, uint32_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// `body` is the block from HEAD_TYPE on, with HEAD_SIZE still to be filled
// at offset 3 of it.
QByteArray finishBlock(QByteArray body)
{
    const auto size = static_cast<uint32_t>(body.size() + 2);
    body[3] = static_cast<char>(size & 0xFF);
    body[4] = static_cast<char>(size >> 8);
    QByteArray block;
    put16(block, RarHeaderCrc(body));
    block.append(body);
    return block;
}

QByteArray blockStart(uint8_t type, uint16_t flags)
{
    QByteArray body;
    body.append(static_cast<char>(type));
    put16(body, flags);
    put16(body, 0); // HEAD_SIZE, filled by finishBlock
    return body;
}

} // namespace

uint16_t RarHeaderCrc(const QByteArray &headerWithoutCrc)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(headerWithoutCrc.constData()),
                            static_cast<uInt>(headerWithoutCrc.size()));
    return static_cast<uint16_t>(crc & 0xFFFF);
}

QByteArray WriteStoredRar(const QList<RarWriterMember> &members, const RarWriterOptions &options)
{
    QByteArray out("Rar!\x1a\x07\x00", 7);

    QByteArray main = blockStart(0x73, options.solid ? 0x0008 : 0x0000);
    put16(main, 0); // RESERVED1
    put32(main, 0); // RESERVED2
    out.append(finishBlock(main));

    for (const RarWriterMember &m : members) {
        const QByteArray data = m.directory ? QByteArray() : m.data;
        const uint64_t unpacked = m.unpackedSize.value_or(static_cast<uint64_t>(data.size()));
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
        const uint32_t crc = m.crc.value_or(static_cast<uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size()))));

        QByteArray header = blockStart(0x74, flags);
        put32(header, static_cast<uint32_t>(data.size()));     // PACK_SIZE
        put32(header, static_cast<uint32_t>(unpacked));        // UNP_SIZE
        header.append('\x02');                                  // HOST_OS: Win32
        put32(header, crc);                                     // FILE_CRC
        put32(header, 0x5A8E3100);                              // FTIME (DOS date/time)
        header.append(static_cast<char>(m.unpackVersion));      // UNP_VER
        header.append(static_cast<char>(m.method));             // METHOD
        put16(header, static_cast<uint32_t>(m.name.size()));    // NAME_SIZE
        put32(header, m.directory ? 0x10 : 0x20);               // ATTR
        if (large) {
            put32(header, 0);                                   // HIGH_PACK_SIZE
            put32(header, static_cast<uint32_t>(unpacked >> 32)); // HIGH_UNP_SIZE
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
