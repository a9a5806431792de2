/*
 * Builds a block-file cache folder in memory, one entry at a time. add() stores an entry's
 * streams, the entry itself and its rankings node as runs of blocks, then links the entry into the
 * hash table. files() puts a header before each run and writes the index. The parts refer to each
 * other by 32-bit address; blocks are only appended or patched in place, so an address stays valid
 * once given.
 */
#include "BlockFileCacheWriter.h"

#include "ByteWriting.h"
#include "WebCacheWriters.h"

#include <algorithm>

namespace torvane::test {

namespace {

constexpr int64_t kBlockFileHeaderSize = 8192;
constexpr int kEntryType = 2;
constexpr int kRankingsType = 1;
constexpr qsizetype kEntrySize = 256;

int BlockSize(int type)
{
    return type == 1 ? 36 : type == 2 ? 256 : type == 3 ? 1024 : 4096;
}

// The block file of `type` blocks: its header with the allocation bitmap
// of `used` blocks, then the blocks.
QByteArray BlockFile(int type, const QByteArray &blocks)
{
    const int size = BlockSize(type);
    // Divides evenly, because allocate() pads each run to whole blocks.
    const int used = static_cast<int>(blocks.size() / size);
    QByteArray file(kBlockFileHeaderSize, '\0');
    PutLe32(file, 0, 0xC104CAC3);
    PutLe32(file, 4, 0x20000);
    PutLe16(file, 8, static_cast<uint32_t>(type - 1));  // this file's number
    PutLe32(file, 12, static_cast<uint32_t>(size));
    PutLe32(file, 16, static_cast<uint32_t>(used));
    PutLe32(file, 20, static_cast<uint32_t>(used + 1024));  // the blocks the file has room for
    // One bit per block from byte 80, lowest bit first: block 10 sets bit 2 of byte 81. The header
    // has room for (8192 - 80) * 8 = 64896 bits, so `used` must not exceed that.
    for (int block = 0; block < used; ++block)
        file[80 + block / 8] = static_cast<char>(file[80 + block / 8] | (1 << (block % 8)));
    return file + blocks;
}

} // namespace

BlockFileCacheWriter::BlockFileCacheWriter(uint32_t version, uint32_t tableLength)
    : m_version(version), m_table(static_cast<qsizetype>(tableLength), 0u)
{
    // All four types get a run up front, so files() writes data_0 to data_3 even when a type holds
    // no blocks.
    for (int type = 1; type <= 4; ++type)
        m_blocks.insert(type, QByteArray());
}

uint32_t BlockFileCacheWriter::BlockAddress(int type, int blocks, int file, int start)
{
    // The top bit marks the address as in use. Two 1 KiB blocks from block 5 of file 2 give
    // 0xB1020005. `start` has 16 bits; a larger one would spill into the file number.
    return 0x80000000u | (static_cast<uint32_t>(type) << 28) | (static_cast<uint32_t>(blocks - 1) << 24)
           | (static_cast<uint32_t>(file) << 16) | static_cast<uint32_t>(start);
}

uint32_t BlockFileCacheWriter::allocate(int type, int blocks, const QByteArray &bytes)
{
    QByteArray &file = m_blocks[type];
    // The new run starts where the last one ended, so the block number is the count of blocks
    // already there.
    const int start = static_cast<int>(file.size() / BlockSize(type));
    QByteArray padded = bytes;
    // Padding keeps the run a multiple of the block size. Bytes beyond `blocks` blocks would be
    // cut off, so callers round up first.
    padded.resize(static_cast<qsizetype>(blocks) * BlockSize(type), '\0');
    file.append(padded);
    return BlockAddress(type, blocks, type - 1, start);
}

uint32_t BlockFileCacheWriter::store(const QByteArray &bytes, bool external)
{
    if (external || bytes.size() > 4 * 4096) {
        // Numbers start at 1 and have no gaps, which files() relies on. The first gives f_000001
        // and address 0x80000001, whose zero type bits tell it from a block address.
        const uint32_t number = static_cast<uint32_t>(m_external.size() + 1);
        m_external.insert(QStringLiteral("f_%1").arg(number, 6, 16, QLatin1Char('0')), bytes);
        return 0x80000000u | number;
    }
    // The smallest block size that holds the bytes in at most four blocks: 1023 bytes take four of
    // 256, 5000 bytes take two of 4096.
    const int type = bytes.size() < 1024 ? 2 : bytes.size() < 4096 ? 3 : 4;
    const int blocks = static_cast<int>((bytes.size() + BlockSize(type) - 1) / BlockSize(type));
    return allocate(type, std::max(blocks, 1), bytes);
}

uint32_t BlockFileCacheWriter::add(const BlockFileCacheItem &item, int bucket)
{
    const QByteArray head = PickledResponseHead(item.responseHead);
    const uint32_t headAt = store(head);
    // Address 0 stands for no stream, so an empty body takes no block even when `external` is set.
    const uint32_t bodyAt = item.body.isEmpty() ? 0 : store(item.body, item.external);
    // A key of up to 927 bytes lies in the entry, which takes up to four
    // blocks for it; a longer one is stored as a stream.
    const bool inlineKey = item.key.size() <= 4 * kEntrySize - 96 - 1;
    const uint32_t longKey = inlineKey ? 0 : store(item.key);
    QByteArray entry;
    // A running number rather than a hash of the key, so entries with no bucket given fill the
    // slots in turn.
    const uint32_t hash = static_cast<uint32_t>(m_entries++);
    AppendLe32(entry, hash);
    AppendLe32(entry, 0);                 // next
    AppendLe32(entry, 0);                 // rankings node, set below
    AppendLe32(entry, 1);                 // reuse count
    AppendLe32(entry, 0);                 // refetch count
    AppendLe32(entry, 0);                 // state: normal
    AppendLe64(entry, 13300000000000000ULL);
    AppendLe32(entry, static_cast<uint32_t>(item.key.size()));
    AppendLe32(entry, longKey);
    // Lengths before padding, for four streams of which the last two are unused.
    for (const QByteArray &stream : {head, item.body, QByteArray(), QByteArray()})
        AppendLe32(entry, static_cast<uint32_t>(stream.size()));
    for (const uint32_t address : {headAt, bodyAt, 0u, 0u})
        AppendLe32(entry, address);
    AppendLe32(entry, 0);                 // flags
    entry.append(QByteArray(16, '\0'));   // padding
    AppendLe32(entry, 0);                 // self hash: not checked
    if (inlineKey)
        entry.append(item.key + '\0');
    // The fields before the key take 96 bytes, so a 159-byte key with its NUL just fills one block
    // and a 160-byte key needs two.
    const int blocks = static_cast<int>((std::max<qsizetype>(entry.size(), kEntrySize) + kEntrySize - 1) / kEntrySize);
    const uint32_t address = allocate(kEntryType, blocks, entry);
    // The rankings node: times, the list links, the entry's address.
    QByteArray rankings;
    AppendLe64(rankings, 13300000000000000ULL);
    AppendLe64(rankings, 0);
    AppendLe32(rankings, 0);
    AppendLe32(rankings, 0);
    AppendLe32(rankings, address);
    const uint32_t rankingsAt = allocate(kRankingsType, 1, rankings);
    // The entry and its node name each other, so the entry is written first with 0 here and
    // patched once the node has an address.
    putEntryField(address, 8, rankingsAt);
    // A bucket given by the caller must lie below the table's length.
    const uint32_t slot = bucket < 0 ? hash % static_cast<uint32_t>(m_table.size()) : static_cast<uint32_t>(bucket);
    // The old head must be linked before the slot is overwritten, or the rest of the chain is
    // lost. An empty slot holds 0, which ends the chain.
    setNext(address, m_table[slot]);
    m_table[slot] = address;
    return address;
}

void BlockFileCacheWriter::putEntryField(uint32_t entry, qsizetype field, uint32_t value)
{
    // The low 16 bits of the address are the block number: field 8 of the entry at block 3 lies at
    // 3 * 256 + 8 = 776.
    PutLe32(m_blocks[kEntryType], static_cast<qsizetype>(entry & 0xFFFF) * kEntrySize + field, value);
}

void BlockFileCacheWriter::setNext(uint32_t entry, uint32_t next)
{
    putEntryField(entry, 4, next);
}

// Replaces the head without linking the old one. With setNext() this makes chains add() never
// would, such as an entry that points to itself.
void BlockFileCacheWriter::setBucket(uint32_t bucket, uint32_t address)
{
    m_table[bucket] = address;
}

QMap<QString, QByteArray> BlockFileCacheWriter::files() const
{
    QMap<QString, QByteArray> files = m_external;
    QByteArray index(368, '\0');
    PutLe32(index, 0, 0xC103CAC3);
    PutLe32(index, 4, m_version);
    PutLe32(index, 8, static_cast<uint32_t>(m_entries));
    PutLe32(index, 16, static_cast<uint32_t>(m_external.size()));  // the last external file made
    PutLe32(index, 28, static_cast<uint32_t>(m_table.size()));
    // The table follows the 368-byte header, so slot n lies at 368 + 4 * n.
    for (const uint32_t address : m_table)
        AppendLe32(index, address);
    files.insert(QStringLiteral("index"), index);
    for (auto it = m_blocks.cbegin(); it != m_blocks.cend(); ++it)
        files.insert(QStringLiteral("data_%1").arg(it.key() - 1), BlockFile(it.key(), it.value()));
    return files;
}

QByteArray PackedCacheFolder(const QMap<QString, QByteArray> &files)
{
    QByteArray packed;
    // The map goes by name, so the order is fixed: data files, external files, index. A name must
    // fit its one length byte.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QByteArray name = it.key().toLatin1();
        packed.append(static_cast<char>(name.size()));
        packed.append(name);
        AppendLe32(packed, static_cast<uint32_t>(it.value().size()));
        packed.append(it.value());
    }
    return packed;
}

} // namespace torvane::test
