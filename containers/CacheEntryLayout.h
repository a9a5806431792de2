#pragma once
// Where a browser cache entry keeps its body, and what its key and response
// head say, read from the entry's own fields over bytes in memory
// (ByteView), a source read through a window (WindowedReads) or an entry's
// head and tail (PieceReads).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace torvane {

// The metadata (or response head) read at most: a larger one is no entry's.
inline constexpr int64_t kMaxCacheMetadata = 1 << 20;

struct CacheEntryLayout {
    int64_t bodyOffset = 0;
    int64_t bodyLength = 0;
    QString url;              // the key's address, partition tags removed
    QByteArray responseHead;  // as stored: lines ending in CR LF, LF or NUL
};

// A Firefox cache2 entry: body, chunk hashes, header, key, elements (the
// response head among them), the metadata's offset in the last four bytes.
template <class Bytes>
std::optional<CacheEntryLayout> ReadFirefoxCacheEntry(const Bytes &bytes);

// A Chromium simple cache entry (`<hash>_0`): header, key, body, end
// record, response head, the key's SHA-256 where flagged, end record.
template <class Bytes>
std::optional<CacheEntryLayout> ReadChromiumSimpleCacheEntry(const Bytes &bytes);

} // namespace torvane
