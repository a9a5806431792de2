#pragma once
// Chromium's block-file cache: the index, a hash table of entry
// addresses; the entries in the block files, each with its key and up to
// four streams (the pickled response head first, the body second) in
// blocks or in external files of their own. Every address, block count,
// key length and size is checked before anything is read by it; each
// entry is visited once whatever its chain says, and only so many.

#include "containers/BlockFileCacheFiles.h"
#include "containers/Container.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace torvane {

inline constexpr uint32_t kBlockFileIndexMagic = 0xC103CAC3;

// The index's versions: 2.0, 2.1 and 3.0 share the layout we read.
inline bool IsBlockFileIndexVersion(std::optional<uint32_t> version)
{
    return version && (*version == 0x20000 || *version == 0x20001 || *version == 0x30000);
}

// The start of a block-file cache's index: its magic and version.
template <class Bytes>
bool IsBlockFileIndexStart(const Bytes &bytes)
{
    return bytes.u32(0) == kBlockFileIndexMagic && IsBlockFileIndexVersion(bytes.u32(4));
}

// [offset, offset + length) of one file of the folder.
struct CacheStreamPlace {
    QString file;
    int64_t offset = 0;
    int64_t length = 0;
};

struct BlockFileCacheEntry {
    QString url;                 // the key's address, partition prefixes removed; empty when none
    QByteArray contentEncoding;  // as the response head gives it
    CacheStreamPlace body;
};

struct BlockFileCacheListing {
    QList<BlockFileCacheEntry> entries;  // those with a body, in the order of the table
    QSet<QString> externalFilesNamed;    // every external file an entry's fields place a stream in
    bool cut = false;                    // a bound below stopped the walk
};

struct BlockFileCacheBounds {
    int maxEntries = kMaxContainerMembers;  // with a body, listed
    int maxVisited = 200000;                // addresses followed, whatever they hold
    int64_t maxBytesRead = int64_t{256} << 20;  // of entries, keys and response heads
};

// True when the index and the block file of the entries begin as a
// cache's: the folder walk and the reader below agree on it.
bool IsBlockFileCache(BlockFileCacheFiles &files);

// The cache's entries with a body; nothing when IsBlockFileCache() is not
// true of the files.
std::optional<BlockFileCacheListing> ReadBlockFileCache(BlockFileCacheFiles &files,
                                                        const BlockFileCacheBounds &bounds = {});

} // namespace torvane
