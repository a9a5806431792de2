#include "support/DmgWriter.h"

#include "support/ByteWriting.h"

#include <QList>

#include <zlib.h>

namespace torvane::test {

namespace {

constexpr qsizetype kSector = 512;
constexpr qsizetype kSectorsPerChunk = 2048;  // 1 MiB, as Disk Utility uses
constexpr quint32 kChunkZlib = 0x80000005;
constexpr quint32 kChunkEnd = 0xFFFFFFFF;

void PutChunk(QByteArray &out, quint32 type, quint64 firstSector, quint64 sectors, quint64 offset, quint64 length)
{
    AppendBe32(out, type);
    AppendBe32(out, 0);  // comment
    AppendBe64(out, firstSector);
    AppendBe64(out, sectors);
    AppendBe64(out, offset);
    AppendBe64(out, length);
}

QByteArray Deflate(const QByteArray &bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
              static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// A partition's block table ("mish") over `chunks` (`chunkCount` entries).
QByteArray BlockTable(quint64 sectorCount, const QByteArray &chunks, int chunkCount)
{
    QByteArray table("mish");
    AppendBe32(table, 1);            // version
    AppendBe64(table, 0);            // first sector
    AppendBe64(table, sectorCount);  // sectors
    AppendBe64(table, 0);            // data offset
    AppendBe32(table, 0);            // buffers needed
    AppendBe32(table, 0);            // block descriptors
    table.append(QByteArray(24, '\0'));
    AppendBe32(table, 0);  // no checksum
    AppendBe32(table, 0);
    table.append(QByteArray(128, '\0'));
    AppendBe32(table, quint32(chunkCount));
    return table + chunks;
}

// The image: the data fork, a property list with one "blkx" entry per
// table, and the trailer in the last 512 bytes.
QByteArray Image(const QByteArray &fork, const QList<QByteArray> &tables, quint64 sectorCount)
{
    QByteArray entries;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QByteArray name = "disk image (Apple_HFS : " + QByteArray::number(i) + ")";
        entries += "<dict>\n<key>Attributes</key>\n<string>0x0050</string>\n<key>CFName</key>\n<string>" + name
                   + "</string>\n<key>Data</key>\n<data>\n" + tables[i].toBase64()
                   + "\n</data>\n<key>ID</key>\n<string>" + QByteArray::number(i)
                   + "</string>\n<key>Name</key>\n<string>" + name + "</string>\n</dict>\n";
    }
    const QByteArray plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n<key>resource-fork</key>\n<dict>\n<key>blkx</key>\n<array>\n"
        + entries + "</array>\n</dict>\n</dict>\n</plist>\n";

    QByteArray koly("koly");
    AppendBe32(koly, 4);    // version
    AppendBe32(koly, 512);  // its own size
    AppendBe32(koly, 1);    // flags: flattened
    AppendBe64(koly, 0);    // running data fork offset
    AppendBe64(koly, 0);    // data fork offset
    AppendBe64(koly, quint64(fork.size()));
    AppendBe64(koly, 0);  // resource fork offset
    AppendBe64(koly, 0);  // resource fork length
    AppendBe32(koly, 1);  // segment number
    AppendBe32(koly, 1);  // segment count
    koly.append(QByteArray(16, '\0'));   // segment id
    koly.append(QByteArray(136, '\0'));  // data checksum: none
    AppendBe64(koly, quint64(fork.size()));   // property list offset
    AppendBe64(koly, quint64(plist.size()));
    koly.append(QByteArray(120, '\0'));
    koly.append(QByteArray(136, '\0'));  // master checksum: none
    AppendBe32(koly, 1);                      // image variant
    AppendBe64(koly, sectorCount);
    koly.append(QByteArray(kSector - koly.size(), '\0'));
    return fork + plist + koly;
}

QByteArray Sectors(const QByteArray &partition)
{
    QByteArray sectors = partition;
    sectors.append(QByteArray((kSector - sectors.size() % kSector) % kSector, '\0'));
    return sectors;
}

} // namespace

QByteArray WriteCompressedDmg(const QByteArray &partition)
{
    const QByteArray sectors = Sectors(partition);
    const quint64 sectorCount = quint64(sectors.size() / kSector);

    // The data fork: each chunk compressed on its own.
    QByteArray fork;
    QByteArray chunks;
    int chunkCount = 0;
    for (qsizetype first = 0; first < sectors.size() / kSector; first += kSectorsPerChunk) {
        const QByteArray plain = sectors.mid(first * kSector, kSectorsPerChunk * kSector);
        const QByteArray packed = Deflate(plain);
        PutChunk(chunks, kChunkZlib, quint64(first), quint64(plain.size() / kSector), quint64(fork.size()),
                 quint64(packed.size()));
        fork.append(packed);
        ++chunkCount;
    }
    PutChunk(chunks, kChunkEnd, sectorCount, 0, quint64(fork.size()), 0);
    ++chunkCount;
    return Image(fork, {BlockTable(sectorCount, chunks, chunkCount)}, sectorCount);
}

QByteArray WriteSharedChunkDmg(const QByteArray &partition, int partitions)
{
    const QByteArray sectors = Sectors(partition);
    const quint64 sectorCount = quint64(sectors.size() / kSector);
    const QByteArray fork = Deflate(sectors);
    QByteArray chunks;
    PutChunk(chunks, kChunkZlib, 0, sectorCount, 0, quint64(fork.size()));
    PutChunk(chunks, kChunkEnd, sectorCount, 0, quint64(fork.size()), 0);
    // Each table claims twice the sectors its chunks cover.
    const QList<QByteArray> tables(partitions, BlockTable(2 * sectorCount, chunks, 2));
    return Image(fork, tables, 2 * sectorCount);
}

} // namespace torvane::test
