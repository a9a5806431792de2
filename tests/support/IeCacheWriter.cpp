/*
 * Lays the index out in one zero-filled buffer and patches fields in at fixed offsets, so whatever
 * is not written stays zero. Places after the header are counted in 128-byte blocks from
 * kFirstBlock: first the hash table, then the URL records in the order of the files. IeCacheIndex
 * finds each record's offset, enters it in the hash table and copies in what UrlRecord built.
 */
#include "IeCacheWriter.h"

#include "ByteWriting.h"

namespace torvane::test {

namespace {

constexpr int kBlock = 128;
constexpr int kFirstBlock = 0x4000;
constexpr int kBitmap = 0x250;
constexpr int kHashBlocks = 32;
constexpr int kUrlBlocks = 4;
constexpr int kFreeBlocks = 8;
constexpr int kLocationOffset = 0x68;
constexpr uint32_t kUnused = 0x0BADF00D;

QByteArray UrlRecord(const IeCachedFile &file)
{
    QByteArray record(kUrlBlocks * kBlock, '\0');
    record.replace(0, 4, "URL ");
    PutLe32(record, 4, kUrlBlocks);
    PutLe32(record, 52, kLocationOffset);
    record[56] = static_cast<char>(file.folder);
    record.replace(57, 3, "\x00\x10\x10");
    // The name follows the URL and one zero byte, left from the fill, that ends it: a URL of 20
    // bytes puts the name at 104 + 20 + 1 = 125.
    const int nameOffset = kLocationOffset + static_cast<int>(file.url.size()) + 1;
    PutLe32(record, 60, static_cast<uint32_t>(nameOffset));
    record.replace(kLocationOffset, file.url.size(), file.url);
    record.replace(nameOffset, file.fileName.size(), file.fileName);
    return record;
}

} // namespace

QByteArray IeCacheIndex(const QStringList &folders, const QList<IeCachedFile> &files)
{
    const int blocks = kHashBlocks + kUrlBlocks * static_cast<int>(files.size());
    // Free blocks after the records, as a real index keeps: libmsiecf reads
    // one block past a record whose hash is not its own.
    const int size = kFirstBlock + (blocks + kFreeBlocks) * kBlock;
    QByteArray index(size, '\0');
    index.replace(0, 28, QByteArray("Client UrlCache MMF Ver 5.2\0", 28));
    PutLe32(index, 28, static_cast<uint32_t>(size));
    PutLe32(index, 32, kFirstBlock);  // the hash table
    PutLe32(index, 36, static_cast<uint32_t>(blocks + kFreeBlocks));
    PutLe32(index, 40, static_cast<uint32_t>(blocks));
    PutLe32(index, 72, static_cast<uint32_t>(folders.size()));
    for (int i = 0; i < folders.size(); ++i) {
        PutLe32(index, 76 + 12 * i, 1);
        // Padding or cutting to exactly eight bytes keeps the replacement from shifting what
        // follows. Entries take 12 bytes from offset 76, so 43 folders fit before the bitmap at
        // 592.
        index.replace(80 + 12 * i, 8, folders[i].toLatin1().leftJustified(8, '\0', true));
    }
    // One bit per block, lowest bit first, for the hash table and records but not the free blocks:
    // 40 blocks set five whole bytes.
    for (int block = 0; block < blocks; ++block)
        index[kBitmap + block / 8] = static_cast<char>(index[kBitmap + block / 8] | (1 << (block % 8)));
    // The hash table: its header, then (hash, offset) pairs; unused ones
    // hold the same value twice.
    const int hash = kFirstBlock;
    index.replace(hash, 4, "HASH");
    PutLe32(index, hash + 4, kHashBlocks);
    for (int entry = 16; entry + 8 <= kHashBlocks * kBlock; entry += 8) {
        PutLe32(index, hash + entry, kUnused);
        PutLe32(index, hash + entry + 4, kUnused);
    }
    for (int i = 0; i < files.size(); ++i) {
        const int record = kFirstBlock + (kHashBlocks + kUrlBlocks * i) * kBlock;
        // The shift keeps the low six bits clear and gives each file its own value: 64, 128 and so
        // on. It stays below the record's offset, so a used pair cannot look like an unused one.
        // The table has room for (4096 - 16) / 8 = 510 pairs.
        PutLe32(index, hash + 16 + 8 * i, static_cast<uint32_t>((i + 1) << 6));
        PutLe32(index, hash + 20 + 8 * i, static_cast<uint32_t>(record));
        index.replace(record, kUrlBlocks * kBlock, UrlRecord(files[i]));
    }
    return index;
}

} // namespace torvane::test
