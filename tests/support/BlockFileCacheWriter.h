#pragma once
// Chromium's block-file cache folder as Chromium lays it out: the index
// (header and hash table of entry addresses), the block files data_0
// (rankings), data_1 (entries and streams of 256-byte blocks), data_2 and
// data_3 (1 KiB and 4 KiB blocks), and an external file `f_XXXXXX` for
// each stream over 16 KiB.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

namespace torvane::test {

struct BlockFileCacheItem {
    QByteArray key;
    QByteArray body;          // stored as given
    QByteArray responseHead;  // lines ending in CR LF; pickled as Chromium does
    bool external = false;    // the body in an external file whatever its size
};

class BlockFileCacheWriter {
public:
    // `version`: the index's, 2.0 (0x20000), 2.1 or 3.0.
    explicit BlockFileCacheWriter(uint32_t version = 0x30000, uint32_t tableLength = 0x10000);

    // Adds the entry at the head of `bucket`'s chain (its own bucket when
    // negative); returns the entry's address.
    uint32_t add(const BlockFileCacheItem &item, int bucket = -1);
    // Points the entry at `entry` on to `next`.
    void setNext(uint32_t entry, uint32_t next);
    // Puts `address` in the table at `bucket`.
    void setBucket(uint32_t bucket, uint32_t address);

    // Every file of the folder by name.
    QMap<QString, QByteArray> files() const;

    // The block-file address of `blocks` blocks from `start` in file
    // `file` of `type` (2: 256 bytes, 3: 1 KiB, 4: 4 KiB).
    static uint32_t BlockAddress(int type, int blocks, int file, int start);

private:
    // Stores `bytes` where Chromium would (or in an external file) and
    // gives its address.
    uint32_t store(const QByteArray &bytes, bool external = false);
    uint32_t allocate(int type, int blocks, const QByteArray &bytes);
    void putEntryField(uint32_t entry, qsizetype field, uint32_t value);

    uint32_t m_version;
    QList<uint32_t> m_table;
    QMap<int, QByteArray> m_blocks;      // the block files' blocks by type (1 to 4), no header
    QMap<QString, QByteArray> m_external;
    int m_entries = 0;
};

// A folder's files as one run of bytes, as the fuzz target cuts them: for
// each, its name's length in one byte, the name, its length in four bytes
// (little-endian), its bytes.
QByteArray PackedCacheFolder(const QMap<QString, QByteArray> &files);

} // namespace torvane::test
