/*
 * Assembles ZIP archives in memory, from plain stored ones to ones whose members overlap. Each
 * writer appends local headers and data first, noting each header's offset in a separately grown
 * central directory, then appends that directory and the end record. The CRC and sizes of a member
 * travel in one small struct, so its local and central headers agree. Only the quoted-overlap
 * writer deflates, and it must work out its headers from last to first before it can lay them out.
 */
#include "support/ZipWriter.h"

#include "support/ByteWriting.h"

#include <zlib.h>

namespace torvane::test {

namespace {

struct Stored {
    quint32 crc = 0;
    quint32 size = 0;
    // Defaults to `size`, so it must stay declared after it. Facts() sets only the first two
    // fields and thereby describes a stored member, whose packed and unpacked sizes are equal.
    quint32 packed = size;   // bytes in the archive
    bool deflated = false;
};

Stored Facts(const QByteArray &data)
{
    return {Crc32(data), static_cast<quint32>(data.size())};
}

// The fields local and central headers share, from "version needed" on.
void PutCommon(QByteArray &out, const QByteArray &name, Stored data)
{
    AppendLe16(out, data.deflated ? 20 : 10); // version needed
    AppendLe16(out, 0);           // flags
    AppendLe16(out, data.deflated ? 8 : 0);
    AppendLe16(out, 0);           // time
    // Month 1 shifted left by five bits plus day 1 makes 33; a zero here would mean month 0, day
    // 0.
    AppendLe16(out, 0x21);        // date: 1980-01-01
    AppendLe32(out, data.crc);
    AppendLe32(out, data.packed);
    AppendLe32(out, data.size);
    AppendLe16(out, static_cast<quint16>(name.size()));
    AppendLe16(out, 0);           // extra length
}

// Comes to 30 bytes plus the name. With no extra field, the member's data must follow the name
// directly.
QByteArray LocalHeader(const QByteArray &name, Stored data)
{
    QByteArray out("PK\x03\x04", 4);
    PutCommon(out, name, data);
    out += name;
    return out;
}

QByteArray CentralHeader(const QByteArray &name, Stored data, quint32 localOffset)
{
    QByteArray out("PK\x01\x02", 4);
    AppendLe16(out, 20);          // made by
    PutCommon(out, name, data);
    AppendLe16(out, 0);           // comment length
    AppendLe16(out, 0);           // disk
    AppendLe16(out, 0);           // internal attributes
    AppendLe32(out, 0);           // external attributes
    AppendLe32(out, localOffset);
    out += name;
    return out;
}

// The count appears twice, for this disk and for the whole archive. `centralOffset` is counted
// from the archive's first byte, so callers take it just before appending the directory.
QByteArray EndRecord(int count, qsizetype centralSize, qsizetype centralOffset)
{
    QByteArray out("PK\x05\x06", 4);
    AppendLe16(out, 0);
    AppendLe16(out, 0);
    AppendLe16(out, static_cast<quint16>(count));
    AppendLe16(out, static_cast<quint16>(count));
    AppendLe32(out, static_cast<quint32>(centralSize));
    AppendLe32(out, static_cast<quint32>(centralOffset));
    AppendLe16(out, 0);
    return out;
}

// `unit` repeated `repeat` times as one raw deflate stream, and the CRC of
// what it unpacks to.
QByteArray RawDeflate(const QByteArray &unit, int repeat, quint32 &crc)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    crc = static_cast<quint32>(crc32(0, nullptr, 0));
    // Feeds the same unit again and again, so the unpacked whole is never held in memory. `repeat`
    // must be at least 1, since only the last round asks for Z_FINISH and so closes the stream.
    for (int i = 0; i < repeat; ++i) {
        crc = static_cast<quint32>(crc32(crc, reinterpret_cast<const Bytef *>(unit.constData()),
                                         static_cast<uInt>(unit.size())));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(unit.constData()));
        stream.avail_in = static_cast<uInt>(unit.size());
        const int flush = i + 1 == repeat ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = static_cast<uInt>(chunk.size());
            status = deflate(&stream, flush);
            out.append(chunk.constData(), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray WriteStoredZip(const QList<ZipWriterMember> &members)
{
    QByteArray out;
    QByteArray central;
    for (const ZipWriterMember &member : members) {
        const Stored facts = Facts(member.data);
        // The offset is taken before the local header is appended. After a first member named "a"
        // with 3 bytes of data, the second gets 30 + 1 + 3 = 34.
        central += CentralHeader(member.name, facts, static_cast<quint32>(out.size()));
        out += LocalHeader(member.name, facts);
        out += member.data;
    }
    const qsizetype centralOffset = out.size();
    out += central;
    // Counts past 65,535 wrap in the end record, as in many real writers;
    // readers walk the central directory by its size.
    out += EndRecord(static_cast<int>(members.size() & 0xFFFF), central.size(), centralOffset);
    return out;
}

QByteArray WriteOverlappingZip(const QByteArray &data, int count)
{
    const QByteArray name("bomb.bin");
    const Stored facts = Facts(data);
    QByteArray out = LocalHeader(name, facts) + data;
    QByteArray central;
    // Central names get a number, bomb.bin0, bomb.bin1 and so on, while the one local header keeps
    // the bare name. Each further member adds only a directory entry.
    for (int i = 0; i < count; ++i)
        central += CentralHeader(name + QByteArray::number(i), facts, 0);
    const qsizetype centralOffset = out.size();
    out += central;
    out += EndRecord(count, central.size(), centralOffset);
    return out;
}

QByteArray WriteQuotedOverlapZip(const QByteArray &unit, int repeat, int count)
{
    quint32 kernelCrc = 0;
    const QByteArray kernel = RawDeflate(unit, repeat, kernelCrc);
    const qint64 kernelSize = qint64{unit.size()} * repeat;
    // From the last member back: each one's data are the headers after it,
    // each quoted in a stored block, then the kernel.
    QList<QByteArray> names;
    QList<Stored> facts(count);
    QList<QByteArray> locals(count);
    QByteArray headersAfter;   // what the next member's data quote, unpacked
    qint64 packedAfter = 0;    // the same with their stored-block headers
    // A header holds its member's CRC and sizes, and earlier members quote that header as data, so
    // it must be final before theirs are computed. With two members and 39-byte headers, member 1
    // covers just the kernel; member 0 unpacks to 39 bytes more and is packed in 5 + 39 bytes
    // more.
    for (int i = count - 1; i >= 0; --i) {
        names.prepend("bomb" + QByteArray::number(i) + ".bin");
        // Joins the CRC of the quoted headers to the kernel's using only the kernel's length, so
        // the repeated data need not be produced for each member.
        const quint32 crc = static_cast<quint32>(
            crc32_combine(Crc32(headersAfter), kernelCrc, static_cast<z_off_t>(kernelSize)));
        facts[i] = Stored{crc, static_cast<quint32>(headersAfter.size() + kernelSize),
                          static_cast<quint32>(packedAfter + kernel.size()), true};
        locals[i] = LocalHeader(names.first(), facts[i]);
        headersAfter.prepend(locals[i]);
        packedAfter += 5 + locals[i].size();
    }
    QByteArray out;
    QByteArray central;
    for (int i = 0; i < count; ++i) {
        // The first header is in no other member's data, so it needs no block around it.
        if (i > 0) {
            // A stored, not final, deflate block holding this header.
            const auto length = static_cast<quint16>(locals[i].size());
            // The zero byte marks a stored block that is not the last; the length and its
            // complement follow. Blocks start on byte boundaries here, as everything before the
            // kernel is whole bytes.
            out.append('\0');
            AppendLe16(out, length);
            AppendLe16(out, static_cast<quint16>(~length));
        }
        // Taken after the five block bytes, so the entry points at the header's signature. In the
        // two-member case, member 1 is at 39 + 5 = 44.
        central += CentralHeader(names[i], facts[i], static_cast<quint32>(out.size()));
        out += locals[i];
    }
    // Every member's stream runs into this one copy, whose final block ends them all.
    out += kernel;
    const qsizetype centralOffset = out.size();
    out += central;
    out += EndRecord(count, central.size(), centralOffset);
    return out;
}

// With `levels` 3 the result holds level2.zip, which holds level1.zip, which holds `data`. A value
// of 1 or less gives a single archive.
QByteArray WriteNestedZip(const QByteArray &name, const QByteArray &data, int levels)
{
    QByteArray bytes = WriteStoredZip({{name, data}});
    for (int level = 1; level < levels; ++level)
        bytes = WriteStoredZip({{"level" + QByteArray::number(level) + ".zip", bytes}});
    return bytes;
}

} // namespace torvane::test
