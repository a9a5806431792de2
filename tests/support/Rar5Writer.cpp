#include "support/Rar5Writer.h"

#include "support/ByteWriting.h"

#include <cstdint>

namespace torvane::test {

namespace {

void PutNumber(QByteArray &out, uint64_t value)
{
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

// `fields` from the header type on; the CRC covers the size field too.
QByteArray Block(const QByteArray &fields)
{
    QByteArray sized;
    PutNumber(sized, static_cast<uint64_t>(fields.size()));
    sized += fields;
    QByteArray block;
    AppendLe32(block, Crc32(sized));
    return block + sized;
}

} // namespace

QByteArray WriteStoredRar5(const QList<Rar5WriterMember> &members)
{
    QByteArray out("Rar!\x1A\x07\x01\x00", 8);

    QByteArray main;
    PutNumber(main, 1);  // main archive header
    PutNumber(main, 0);  // no extra area, no data area
    PutNumber(main, 0);  // archive flags: one volume, not solid
    out += Block(main);

    for (const Rar5WriterMember &member : members) {
        QByteArray packed = member.data;
        QByteArray extra;
        if (member.encrypted) {
            packed.append(QByteArray((16 - packed.size() % 16) % 16, '\0'));
            QByteArray record;
            PutNumber(record, 1);  // encryption record
            PutNumber(record, 0);  // AES-256
            PutNumber(record, 0);  // no password check value
            record.append(char(15));              // key derivation: 2^15 rounds
            record.append(QByteArray(32, '\x5A'));  // salt and initialisation vector
            PutNumber(extra, static_cast<uint64_t>(record.size()));
            extra += record;
        }
        QByteArray file;
        PutNumber(file, 2);  // file header
        PutNumber(file, member.encrypted ? 0x0003 : 0x0002);  // a data area follows (and an extra area)
        if (member.encrypted)
            PutNumber(file, static_cast<uint64_t>(extra.size()));
        PutNumber(file, static_cast<uint64_t>(packed.size()));
        PutNumber(file, 0x0004);   // file flags: data CRC32 present
        PutNumber(file, static_cast<uint64_t>(member.data.size()));
        PutNumber(file, 0x20);     // attributes: archive
        AppendLe32(file, Crc32(member.data));
        PutNumber(file, 0);        // compression: version 0, stored
        PutNumber(file, 0);        // host: Windows
        PutNumber(file, static_cast<uint64_t>(member.name.size()));
        file += member.name + extra;
        out += Block(file) + packed;
    }

    QByteArray end;
    PutNumber(end, 5);  // end of archive
    PutNumber(end, 0);
    PutNumber(end, 0);  // not followed by another volume
    out += Block(end);
    return out;
}

} // namespace torvane::test
