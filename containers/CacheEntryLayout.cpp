/*
 * Works out where the body, URL and response head lie in a browser cache entry, for two on-disk
 * formats. Both readers start from the fields at the ends of the source, derive the remaining
 * offsets by addition and subtraction, and return nothing as soon as a field is missing, out of
 * range or contradicts another. Sizes are checked against their limits before the ranges they
 * describe are read. The key then goes through CacheKeys, and an entry whose key gives no URL is
 * refused. The body itself is only located, not read or decoded.
 */
#include "containers/CacheEntryLayout.h"

#include "common/WindowedReads.h"
#include "containers/CacheKeys.h"
#include "containers/HeaderFields.h"
#include "containers/PieceReads.h"
#include "containers/WebCacheChecks.h"

namespace torvane {

namespace {

constexpr int64_t kFirefoxHeaderSizeV1 = 28;
constexpr int64_t kFirefoxHeaderSize = 32;  // version 2 on adds the flags
constexpr int64_t kFirefoxKeySizeField = 24;
constexpr uint32_t kFirefoxNewestVersion = 3;
constexpr uint32_t kChromiumOldestVersion = 5;
constexpr uint32_t kChromiumNewestVersion = 9;
// A bit in the final record's flags, not a count.
constexpr uint32_t kChromiumHasKeySha256 = 2;
constexpr int64_t kSha256Size = 32;

// The value of element `name` among the metadata's NUL-ended pairs.
QByteArray ElementValue(ByteView elements, QByteArrayView name)
{
    // Walks name NUL value NUL pairs. In "a\0b\0" the name ends at 1 and the value at 3, so the
    // value is the one byte at 2 and the next pair would start at 4.
    const QByteArrayView all = elements.slice(0, elements.size());
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype nameEnd = all.indexOf('\0', at);
        const qsizetype valueEnd = nameEnd < 0 ? -1 : all.indexOf('\0', nameEnd + 1);
        // A name or value without its closing NUL ends the search, so a cut-off last pair is not
        // returned even if its name matches.
        if (valueEnd < 0)
            return QByteArray();
        if (all.sliced(at, nameEnd - at) == name)
            return all.sliced(nameEnd + 1, valueEnd - nameEnd - 1).toByteArray();
        at = valueEnd + 1;
    }
    return QByteArray();
}

} // namespace

template <class Bytes>
std::optional<CacheEntryLayout> ReadFirefoxCacheEntry(const Bytes &b)
{
    // The last four bytes hold the metadata's offset, so everything else has to end here.
    const int64_t end = b.size() - 4;
    const auto metadata = BigEndian32(b, end);
    if (end < 0 || !metadata || *metadata > end)
        return std::nullopt;
    const int64_t body = *metadata;
    // Rounds up, since a partly filled last chunk has a hash too; an empty body has no chunks.
    const int64_t chunks = (body + kFirefoxChunkSize - 1) / kFirefoxChunkSize;
    // Skips the metadata's own four-byte hash and two bytes for each chunk. A 10-byte body in one
    // chunk puts the header at 10 + 4 + 2 = 16; a version 2 key then starts at 48, and with 5 key
    // bytes and their NUL the elements start at 54.
    const int64_t header = body + 4 + 2 * chunks;
    const auto version = BigEndian32(b, header);
    const auto keySize = BigEndian32(b, header + kFirefoxKeySizeField);
    if (!version || *version < 1 || *version > kFirefoxNewestVersion || !keySize || *keySize == 0
        || *keySize > kMaxCacheKeyLength)
        return std::nullopt;
    const int64_t key = header + (*version >= 2 ? kFirefoxHeaderSize : kFirefoxHeaderSizeV1);
    const int64_t elements = key + *keySize + 1;
    // Elements may be empty, but they may not start past the offset field. The size limit comes
    // before the range read below, so a bad offset cannot ask for a huge range.
    if (elements > end || end - elements > kMaxCacheMetadata)
        return std::nullopt;
    const ByteView keyBytes = b.range(key, *keySize + 1);
    // The byte after the key has to be NUL. This also catches a wrong key size or header version,
    // as the key would then end somewhere else.
    if (keyBytes.size() != *keySize + 1 || keyBytes.data()[*keySize] != 0)
        return std::nullopt;
    CacheEntryLayout layout;
    layout.bodyOffset = 0;
    layout.bodyLength = body;
    layout.url = FirefoxKeyUrl(keyBytes.slice(0, *keySize));
    if (layout.url.isEmpty())
        return std::nullopt;
    const ByteView rest = b.range(elements, end - elements);
    if (rest.size() != end - elements)
        return std::nullopt;
    // Stays empty when the element is absent; the entry is still accepted, because its body and
    // URL are known.
    layout.responseHead = ElementValue(rest, "response-head");
    return layout;
}

template <class Bytes>
std::optional<CacheEntryLayout> ReadChromiumSimpleCacheEntry(const Bytes &b)
{
    constexpr int64_t record = kChromiumSimpleRecordSize;
    const auto version = b.u32(8);
    const auto keyLength = b.u32(12);
    if (b.u64(0) != kChromiumSimpleInitialMagic || !version || *version < kChromiumOldestVersion
        || *version > kChromiumNewestVersion || !keyLength || *keyLength == 0 || *keyLength > kMaxCacheKeyLength)
        return std::nullopt;
    const int64_t body = record + *keyLength;
    // The file is read from both ends: the header gives the body's start, and the last end record
    // gives the sizes needed to find the body's end.
    const int64_t headEnd = b.size() - record;
    const auto flags = b.u32(headEnd + 8);
    const auto headSize = b.u32(headEnd + 16);
    // Between the key and the last record there must be room for the body's own end record, even
    // when body and response head are both empty.
    if (headEnd < body + record || b.u64(headEnd) != kChromiumSimpleFinalMagic || !flags || !headSize
        || *headSize > kMaxCacheMetadata)
        return std::nullopt;
    // Steps back over the optional key hash and then the response head. With headEnd at 1000, the
    // flag set and a head of 300 bytes, the head starts at 1000 - 32 - 300 = 668.
    const int64_t head = headEnd - ((*flags & kChromiumHasKeySha256) ? kSha256Size : 0) - *headSize;
    const int64_t bodyEnd = head - record;
    // Finding the magic number here confirms the sizes taken from the last record, since a wrong
    // size or flag would point elsewhere.
    if (bodyEnd < body || b.u64(bodyEnd) != kChromiumSimpleFinalMagic)
        return std::nullopt;
    const ByteView key = b.range(record, *keyLength);
    const ByteView responseHead = b.range(head, *headSize);
    if (key.size() != *keyLength || responseHead.size() != *headSize)
        return std::nullopt;
    CacheEntryLayout layout;
    layout.bodyOffset = body;
    layout.bodyLength = bodyEnd - body;
    layout.url = ChromiumKeyUrl(key.slice(0, key.size()));
    if (layout.url.isEmpty())
        return std::nullopt;
    // Copied out of the view, so the layout does not depend on the bytes it was read from.
    layout.responseHead = responseHead.slice(0, responseHead.size()).toByteArray();
    return layout;
}

// The template bodies are in this source file, so another byte source needs its own pair of lines
// here or callers will not link.
template std::optional<CacheEntryLayout> ReadFirefoxCacheEntry(const ByteView &);
template std::optional<CacheEntryLayout> ReadFirefoxCacheEntry(const WindowedReads &);
template std::optional<CacheEntryLayout> ReadFirefoxCacheEntry(const PieceReads &);
template std::optional<CacheEntryLayout> ReadChromiumSimpleCacheEntry(const ByteView &);
template std::optional<CacheEntryLayout> ReadChromiumSimpleCacheEntry(const WindowedReads &);
template std::optional<CacheEntryLayout> ReadChromiumSimpleCacheEntry(const PieceReads &);

} // namespace torvane
