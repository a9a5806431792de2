/*
 * Lists the responses stored in a Chromium block-file cache without reading their bodies. The
 * index gives the number of buckets and one address for each; the chain of entry records behind a
 * bucket is followed, and a record yields the place of its body, its URL and its content encoding.
 * One reader carries the visited addresses, the bytes read, the known block sizes and the listing
 * through the whole walk. Going over a bound marks the listing as cut, which ends the walk but
 * keeps the entries found so far.
 */
#include "containers/BlockFileCacheLayout.h"

#include "common/ByteView.h"
#include "containers/CacheKeys.h"
#include "containers/WebCacheChecks.h"

#include <QHash>

namespace torvane {

namespace {

constexpr int64_t kIndexHeaderSize = 368;
constexpr int64_t kTableLengthField = 28;
constexpr int64_t kDefaultTableLength = 0x10000;
// The largest table Chromium makes: a million buckets, 4 MiB.
constexpr int64_t kMaxTableLength = 0x100000;

constexpr uint32_t kBlockFileMagic = 0xC104CAC3;
constexpr int64_t kBlockFileHeaderSize = 8192;
constexpr int64_t kBlockSizeField = 12;
constexpr int kEntriesFile = 1;

// An entry's fields.
constexpr int64_t kEntryBlockSize = 256;
constexpr int64_t kNextField = 4;
constexpr int64_t kKeyLengthField = 32;
constexpr int64_t kLongKeyField = 36;
constexpr int64_t kStreamSizeFields = 40;
constexpr int64_t kStreamAddressFields = 56;
constexpr int64_t kFlagsField = 72;
constexpr int64_t kKeyField = 96;
constexpr int kStreams = 4;
constexpr int kHeadStream = 0;
constexpr int kBodyStream = 1;
// A key longer than the four blocks an entry may take lies elsewhere.
constexpr int64_t kMaxInlineKeyLength = 4 * kEntryBlockSize - kKeyField - 1;
// A child holds a range of a sparse entry's data, no resource of its own.
constexpr uint32_t kChildEntryFlag = 2;
// The header lines come first in the pickled response info; the
// certificates after them are not read.
constexpr int64_t kMaxHeadRead = 16 * 1024;

// A cache address: an initialized bit, the file type in bits 28..30 (0 an
// external file numbered by bits 0..27; else a block file numbered by
// bits 16..23, its first block in bits 0..15, the count less one in bits
// 24..25).
struct Address {
    // For example, 0xA1010005 is initialized, of type 2 (256-byte blocks), two blocks long and in
    // block file 1 from block 5 on: at offset 8192 + 5 * 256 = 9472, with room for 512 bytes.
    uint32_t value = 0;

    bool initialized() const { return (value & 0x80000000u) != 0; }
    int type() const { return static_cast<int>((value >> 28) & 7); }
    bool external() const { return type() == 0; }
    uint32_t externalNumber() const { return value & 0x0FFFFFFFu; }
    bool reservedClear() const { return (value & 0x0C000000u) == 0; }
    int64_t blocks() const { return ((value >> 24) & 3) + 1; }
    int fileNumber() const { return static_cast<int>((value >> 16) & 0xFF); }
    int64_t startBlock() const { return value & 0xFFFF; }
};

constexpr int kBlock256Type = 2;

// The block size of the types that hold entries and streams.
int64_t BlockSize(int type)
{
    switch (type) {
    case 2: return 256;
    case 3: return 1024;
    case 4: return 4096;
    default: return 0;
    }
}

std::optional<int64_t> IndexTableLength(BlockFileCacheFiles &files)
{
    const auto header = files.read(QStringLiteral("index"), 0, kIndexHeaderSize);
    const auto size = files.size(QStringLiteral("index"));
    if (!header || !size)
        return std::nullopt;
    const ByteView view{QByteArrayView(*header)};
    const auto length = view.u32(kTableLengthField);
    if (!IsBlockFileIndexStart(view) || !length || *length > kMaxTableLength)
        return std::nullopt;
    const int64_t table = *length == 0 ? kDefaultTableLength : *length;
    // A length field of 0 means 65536 buckets, so such an index must hold at least 368 + 4 * 65536
    // = 262512 bytes.
    if (*size < kIndexHeaderSize + 4 * table)
        return std::nullopt;
    return table;
}

class Reader {
public:
    Reader(BlockFileCacheFiles &files, const BlockFileCacheBounds &bounds) : m_files(files), m_bounds(bounds) {}

    // The block size a block file's header gives, when it is one's.
    int64_t blockFileSize(int number)
    {
        if (const auto known = m_blockSizes.constFind(number); known != m_blockSizes.cend())
            return *known;
        const auto header = m_files.read(CacheBlockFileName(number), 0, kBlockFileHeaderSize);
        int64_t size = 0;
        if (header) {
            const ByteView view{QByteArrayView(*header)};
            if (view.u32(0) == kBlockFileMagic)
                size = view.u32(kBlockSizeField).value_or(0);
        }
        // A file that cannot be read or has another magic is remembered as 0, so its header is not
        // read again for each address naming it.
        m_blockSizes.insert(number, size);
        return size;
    }

    // Where `length` bytes at `address` lie, once the address, its file
    // and the file's length say they are there.
    std::optional<CacheStreamPlace> place(Address address, int64_t length)
    {
        if (!address.initialized() || length < 0)
            return std::nullopt;
        if (address.external()) {
            const QString name = CacheExternalFileName(address.externalNumber());
            const auto size = m_files.size(name);
            if (!size || *size < length)
                return std::nullopt;
            // The name is kept even if the entry is not listed in the end, for want of a body or a
            // readable key.
            m_listing.externalFilesNamed.insert(name);
            return CacheStreamPlace{name, 0, length};
        }
        const int64_t blockSize = BlockSize(address.type());
        // An unknown type must fail on its own zero: a block file without a valid header gives 0
        // as well, and the two would compare equal. A size other than the header's would put the
        // offset below in the wrong place.
        if (blockSize == 0 || !address.reservedClear() || length > address.blocks() * blockSize
            || blockFileSize(address.fileNumber()) != blockSize)
            return std::nullopt;
        const QString name = CacheBlockFileName(address.fileNumber());
        const int64_t offset = kBlockFileHeaderSize + address.startBlock() * blockSize;
        const auto size = m_files.size(name);
        if (!size || *size < offset + length)
            return std::nullopt;
        return CacheStreamPlace{name, offset, length};
    }

    std::optional<QByteArray> read(const CacheStreamPlace &place, int64_t length)
    {
        // Both a spent budget and a failed read return nothing; only the first sets the cut mark,
        // by which the callers tell them apart.
        if (m_bytesRead + length > m_bounds.maxBytesRead) {
            m_listing.cut = true;
            return std::nullopt;
        }
        m_bytesRead += length;
        return m_files.read(place.file, place.offset, length);
    }

    // Follows each bucket's chain; false once a bound stopped the walk.
    bool walkChain(uint32_t first)
    {
        for (Address address{first}; address.initialized(); ) {
            if (m_visited.contains(address.value))
                return true;  // a loop, or a chain joining one walked before
            // The set spans all buckets, so this bounds the whole walk and not each chain.
            if (m_visited.size() >= m_bounds.maxVisited) {
                m_listing.cut = true;
                return false;
            }
            m_visited.insert(address.value);
            const auto record = entryRecord(address);
            // Without the record the next address is unknown and the chain ends here. The other
            // buckets are still walked, unless the byte budget stopped the read.
            if (!record)
                return !m_listing.cut;
            entry(ByteView(QByteArrayView(*record)));
            // The entry over the bound is what proves the cut: with maxEntries at 10, an eleventh
            // is dropped and marked, while a cache of exactly ten counts as complete.
            if (m_listing.entries.size() > m_bounds.maxEntries) {
                m_listing.entries.removeLast();
                m_listing.cut = true;
            }
            if (m_listing.cut)
                return false;
            // Followed also when entry() listed nothing, so a child or an entry without a body
            // does not hide those after it.
            address.value = ByteView(QByteArrayView(*record)).u32(kNextField).value_or(0);
        }
        return true;
    }

    BlockFileCacheListing take() { return std::move(m_listing); }

private:
    std::optional<QByteArray> entryRecord(Address address)
    {
        // Records lie in one to four 256-byte blocks, so one that is read has at least 256 bytes
        // and holds all the fixed fields.
        if (address.external() || address.type() != kBlock256Type)
            return std::nullopt;
        const int64_t length = address.blocks() * kEntryBlockSize;
        const auto at = place(address, length);
        if (!at)
            return std::nullopt;
        return read(*at, length);
    }

    // The streams' places; the key and response head read through them.
    void entry(ByteView record)
    {
        const auto flags = record.u32(kFlagsField);
        const auto keyLength = record.u32(kKeyLengthField);
        if (!flags || (*flags & kChildEntryFlag) || !keyLength || *keyLength == 0 || *keyLength > kMaxCacheKeyLength)
            return;
        std::optional<CacheStreamPlace> streams[kStreams];
        for (int i = 0; i < kStreams; ++i) {
            const auto size = record.u32(kStreamSizeFields + 4 * i);
            const auto address = record.u32(kStreamAddressFields + 4 * i);
            // A stream of size 0 gets no place, so an entry with an empty body is not listed.
            if (size && address && *size > 0 && *size <= INT32_MAX)
                streams[i] = place(Address{*address}, *size);
        }
        QByteArray key;
        if (*keyLength <= kMaxInlineKeyLength) {
            // The key must end within the blocks this record has: a key of 200 bytes needs 96 +
            // 200 = 296, which a one-block record of 256 cannot hold.
            if (!record.has(kKeyField, *keyLength))
                return;
            key = record.slice(kKeyField, *keyLength).toByteArray();
        } else {
            const auto where = place(Address{record.u32(kLongKeyField).value_or(0)}, *keyLength);
            const auto bytes = where ? read(*where, *keyLength) : std::nullopt;
            if (!bytes)
                return;
            key = *bytes;
        }
        if (!streams[kBodyStream])
            return;
        BlockFileCacheEntry found;
        found.url = ChromiumKeyUrl(QByteArrayView(key));
        found.body = *streams[kBodyStream];
        if (const auto &head = streams[kHeadStream]) {
            // If the head cannot be read, the entry is listed with an empty encoding. If the
            // budget ran out instead, the test below drops the entry, since its encoding was never
            // looked at.
            if (const auto bytes = read(*head, std::min(head->length, kMaxHeadRead)))
                found.contentEncoding = HttpHeaderValue(QByteArrayView(*bytes), "Content-Encoding");
        }
        if (!m_listing.cut)
            m_listing.entries.push_back(std::move(found));
    }

    BlockFileCacheFiles &m_files;
    const BlockFileCacheBounds &m_bounds;
    BlockFileCacheListing m_listing;
    QSet<uint32_t> m_visited;
    QHash<int, int64_t> m_blockSizes;
    int64_t m_bytesRead = 0;
};

} // namespace

bool IsBlockFileCache(BlockFileCacheFiles &files)
{
    const BlockFileCacheBounds bounds;
    // Reads two headers at most; blockFileSize() does not look at the bounds, which only the
    // constructor asks for.
    return IndexTableLength(files) && Reader(files, bounds).blockFileSize(kEntriesFile) == kEntryBlockSize;
}

std::optional<BlockFileCacheListing> ReadBlockFileCache(BlockFileCacheFiles &files, const BlockFileCacheBounds &bounds)
{
    const auto tableLength = IndexTableLength(files);
    Reader reader(files, bounds);
    if (!tableLength || reader.blockFileSize(kEntriesFile) != kEntryBlockSize)
        return std::nullopt;
    const auto table = files.read(QStringLiteral("index"), kIndexHeaderSize, 4 * *tableLength);
    if (!table)
        return std::nullopt;
    const ByteView buckets{QByteArrayView(*table)};
    for (int64_t i = 0; i < *tableLength; ++i) {
        // An empty bucket holds 0, which is not an initialized address, so its walk returns true
        // at once.
        if (!reader.walkChain(buckets.u32(4 * i).value_or(0)))
            break;
    }
    return reader.take();
}

} // namespace torvane
