#include "containers/ContainerFinder.h"

#include "common/StopRequest.h"
#include "common/WindowedReads.h"
#include "containers/ExecutableOverlay.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace torvane {

namespace {

constexpr int64_t kIsoDescriptorOffset = 0x8000;
constexpr int64_t kZipEndRecordSize = 22;
constexpr int64_t kZip64EndRecordSize = 56;
constexpr int64_t kZip64LocatorSize = 20;
constexpr int64_t kTarHeaderSize = 512;
constexpr int64_t kDmgTrailerSize = 512;

// `expected` is a literal: every byte before its terminating NUL counts,
// NULs inside it too.
template <class Bytes, size_t N>
bool BytesAt(const Bytes &bytes, int64_t offset, const char (&expected)[N])
{
    constexpr int64_t length = N - 1;
    const ByteView range = bytes.range(offset, length);
    return range.size() == length && std::memcmp(range.data(), expected, length) == 0;
}

template <class Bytes>
std::optional<uint32_t> BigEndian32(const Bytes &bytes, int64_t offset)
{
    const auto value = bytes.u32(offset);
    if (!value)
        return std::nullopt;
    return __builtin_bswap32(*value);
}

template <class Bytes>
std::optional<uint16_t> BigEndian16(const Bytes &bytes, int64_t offset)
{
    const auto value = bytes.u16(offset);
    if (!value)
        return std::nullopt;
    return static_cast<uint16_t>(__builtin_bswap16(*value));
}

// The CRC-32 of [offset, offset + length), or nothing when those bytes
// cannot be read.
template <class Bytes>
std::optional<uint32_t> Crc32Of(const Bytes &bytes, int64_t offset, int64_t length)
{
    const ByteView range = bytes.range(offset, length);
    if (range.size() != length)
        return std::nullopt;
    return static_cast<uint32_t>(crc32(0, range.data(), static_cast<uInt>(length)));
}

class SpotList {
public:
    SpotList(int64_t size, int maxSpots) : m_size(size), m_max(maxSpots) {}
    bool full() const { return static_cast<int>(m_spots.size()) >= m_max; }
    void add(ContainerFormat format, int64_t offset, int64_t length = -1)
    {
        if (full() || offset < 0 || offset >= m_size)
            return;
        const int64_t room = m_size - offset;
        const bool stated = length > 0 && length <= room;
        if (!stated)
            length = room;
        m_spots.push_back(ContainerSpot{format, offset, length});
        m_stated.push_back(stated);
    }
    size_t count() const { return m_spots.size(); }
    const ContainerSpot &at(size_t i) const { return m_spots[static_cast<qsizetype>(i)]; }
    // True when the spot's length is the one its headers gave.
    bool stated(size_t i) const { return m_stated[i]; }
    QList<ContainerSpot> take()
    {
        std::sort(m_spots.begin(), m_spots.end(), [](const ContainerSpot &a, const ContainerSpot &b) {
            return a.offset != b.offset ? a.offset < b.offset : a.format < b.format;
        });
        // One spot per format and offset: the one whose length the headers gave.
        QList<ContainerSpot> unique;
        for (const ContainerSpot &spot : m_spots) {
            if (!unique.isEmpty() && unique.last().offset == spot.offset && unique.last().format == spot.format) {
                unique.last().length = std::min(unique.last().length, spot.length);
                continue;
            }
            unique.push_back(spot);
        }
        return unique;
    }

private:
    int64_t m_size;
    int m_max;
    QList<ContainerSpot> m_spots;
    std::vector<bool> m_stated;
};

// ---- Checks at a signature found anywhere ----

template <class Bytes>
void CheckSevenZip(const Bytes &b, int64_t at, SpotList &spots)
{
    // Signature, version 0.x, start-header CRC over the next-header fields.
    const auto major = b.u8(at + 6);
    const auto crc = b.u32(at + 8);
    const auto nextOffset = b.u64(at + 12);
    const auto nextSize = b.u64(at + 20);
    if (!major || *major != 0 || !crc || !nextOffset || !nextSize || !b.has(at + 12, 20))
        return;
    if (Crc32Of(b, at + 12, 20) != *crc)
        return;
    const int64_t room = b.size() - at;
    if (*nextOffset > static_cast<uint64_t>(room) || *nextSize > static_cast<uint64_t>(room)
        || 32 + *nextOffset + *nextSize > static_cast<uint64_t>(room))
        return;  // cut short: no reader opens it
    spots.add(ContainerFormat::SevenZip, at, static_cast<int64_t>(32 + *nextOffset + *nextSize));
}

// Most RAR blocks walked to find where an archive ends.
constexpr int kMaxRarBlocks = 1 << 18;

// Where a RAR 1.5-4.x archive's chain of blocks ends: after its end block,
// or after the last block that holds together.
template <class Bytes>
int64_t Rar4End(const Bytes &b, int64_t block)
{
    for (int i = 0; i < kMaxRarBlocks; ++i) {
        const auto type = b.u8(block + 2);
        const auto flags = b.u16(block + 3);
        const auto size = b.u16(block + 5);
        if (!type || !flags || !size || *size < 7 || *type < 0x72 || *type > 0x7B)
            break;
        int64_t data = 0;
        if (*flags & 0x8000) {
            const auto add = b.u32(block + 7);
            if (!add)
                break;
            data = *add;
            if (*type == 0x74 && (*flags & 0x100)) {
                const auto high = b.u32(block + 32);
                if (!high)
                    break;
                data += int64_t{*high} << 32;
            }
        }
        if (!b.has(block, *size + data))
            break;
        block += *size + data;
        if (*type == 0x7B)
            break;
    }
    return block;
}

// A RAR 5 variable-length integer at `at`; its value and byte count.
template <class Bytes>
std::optional<std::pair<uint64_t, int>> Rar5Number(const Bytes &b, int64_t at)
{
    uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        const auto byte = b.u8(at + i);
        if (!byte)
            return std::nullopt;
        value |= uint64_t{*byte & 0x7Fu} << (7 * i);
        if (!(*byte & 0x80))
            return std::make_pair(value, i + 1);
    }
    return std::nullopt;
}

// The end of the RAR 5 block at `block` (CRC32, size, type, flags, extra
// and data sizes), when its header's CRC holds.
template <class Bytes>
std::optional<std::pair<int64_t, uint64_t>> Rar5Block(const Bytes &b, int64_t block)
{
    const auto crc = b.u32(block);
    const auto size = Rar5Number(b, block + 4);
    if (!crc || !size || size->first == 0 || size->first > (1u << 21))
        return std::nullopt;
    const int64_t header = block + 4 + size->second;
    const int64_t headerEnd = header + static_cast<int64_t>(size->first);
    if (!b.has(block + 4, size->second + static_cast<int64_t>(size->first))
        || Crc32Of(b, block + 4, size->second + static_cast<int64_t>(size->first)) != *crc)
        return std::nullopt;
    const auto type = Rar5Number(b, header);
    if (!type)
        return std::nullopt;
    const auto flags = Rar5Number(b, header + type->second);
    if (!flags)
        return std::nullopt;
    int64_t field = header + type->second + flags->second;
    uint64_t data = 0;
    if (flags->first & 1) {  // extra area size
        const auto extra = Rar5Number(b, field);
        if (!extra)
            return std::nullopt;
        field += extra->second;
    }
    if (flags->first & 2) {  // data size
        const auto dataSize = Rar5Number(b, field);
        if (!dataSize || dataSize->first > static_cast<uint64_t>(b.size()))
            return std::nullopt;
        data = dataSize->first;
    }
    const int64_t end = headerEnd + static_cast<int64_t>(data);
    if (end > b.size())
        return std::nullopt;
    return std::make_pair(end, type->first);
}

template <class Bytes>
void CheckRar(const Bytes &b, int64_t at, SpotList &spots)
{
    if (b.u8(at + 6) == 0) {
        // RAR 1.5-4.x: the main header (type 0x73) with its CRC16.
        const auto crc = b.u16(at + 7);
        const auto type = b.u8(at + 9);
        const auto size = b.u16(at + 12);
        if (!crc || !type || *type != 0x73 || !size || *size < 13 || !b.has(at + 7, *size))
            return;
        const auto headerCrc = Crc32Of(b, at + 9, *size - 2);
        if (!headerCrc || (*headerCrc & 0xFFFF) != *crc)
            return;
        spots.add(ContainerFormat::Rar4, at, Rar4End(b, at + 7) - at);
    } else if (b.u8(at + 6) == 1 && b.u8(at + 7) == 0) {
        // RAR 5: the main header (type 1) first, its CRC32 holding.
        const auto main = Rar5Block(b, at + 8);
        if (!main || main->second != 1)
            return;
        int64_t end = main->first;
        constexpr uint64_t kEndOfArchive = 5;
        for (int i = 0; i < kMaxRarBlocks; ++i) {
            const auto block = Rar5Block(b, end);
            if (!block)
                break;
            end = block->first;
            if (block->second == kEndOfArchive)
                break;
        }
        spots.add(ContainerFormat::Rar5, at, end - at);
    }
}

template <class Bytes>
void CheckCab(const Bytes &b, int64_t at, SpotList &spots)
{
    const auto reserved1 = b.u32(at + 4);
    const auto cabinetSize = b.u32(at + 8);
    const auto reserved2 = b.u32(at + 12);
    const auto filesOffset = b.u32(at + 16);
    const auto reserved3 = b.u32(at + 20);
    const auto minor = b.u8(at + 24);
    const auto major = b.u8(at + 25);
    const auto folders = b.u16(at + 26);
    const auto files = b.u16(at + 28);
    if (!reserved1 || *reserved1 != 0 || !reserved2 || *reserved2 != 0 || !reserved3 || *reserved3 != 0
        || !cabinetSize || !filesOffset || !minor || *minor != 3 || !major || *major != 1 || !folders
        || !files || *files == 0 || *cabinetSize < 36 || *filesOffset >= *cabinetSize)
        return;
    spots.add(ContainerFormat::Cab, at, *cabinetSize);
}

template <class Bytes>
void CheckNsis(const Bytes &b, int64_t siginfo, SpotList &spots)
{
    // The first header: flags, 0xDEADBEEF, "NullsoftInst", header length,
    // length of everything from the first header on.
    const int64_t at = siginfo - 4;
    const auto flags = b.u32(at);
    const auto headerLength = b.u32(at + 20);
    const auto dataLength = b.u32(at + 24);
    if (at < 0 || !flags || (*flags & ~0xFu) != 0 || !headerLength || !dataLength || *dataLength < 28)
        return;
    spots.add(ContainerFormat::Nsis, at, *dataLength);
}

template <class Bytes>
void CheckCompound(const Bytes &b, int64_t at, SpotList &spots)
{
    const auto major = b.u16(at + 26);
    const auto byteOrder = b.u16(at + 28);
    const auto sectorShift = b.u16(at + 30);
    if (!major || !byteOrder || *byteOrder != 0xFFFE || !sectorShift)
        return;
    if ((*major == 3 && *sectorShift == 9) || (*major == 4 && *sectorShift == 12))
        spots.add(ContainerFormat::Compound, at);
}

template <class Bytes>
void CheckIso(const Bytes &b, int64_t standard, SpotList &spots)
{
    // "CD001" of the primary volume descriptor, 16 sectors in.
    const int64_t descriptor = standard - 1;
    const int64_t at = descriptor - kIsoDescriptorOffset;
    if (at < 0 || b.u8(descriptor) != 1 || b.u8(standard + 5) != 1)
        return;
    const auto blocks = b.u32(descriptor + 80);
    const auto blockSize = b.u16(descriptor + 128);
    int64_t length = -1;
    if (blocks && blockSize && *blockSize >= 512)
        length = int64_t{*blocks} * *blockSize;
    spots.add(ContainerFormat::Iso9660, at, length);
}

template <class Bytes>
bool TarChecksumHolds(const Bytes &b, int64_t at)
{
    const ByteView range = b.range(at, kTarHeaderSize);
    if (range.size() != kTarHeaderSize)
        return false;
    const uint8_t *header = range.data();
    uint32_t stored = 0;
    int digits = 0;
    for (int i = 148; i < 156; ++i) {
        const uint8_t c = header[i];
        if (c >= '0' && c <= '7') {
            stored = stored * 8 + (c - '0');
            ++digits;
        } else if (c != ' ' && c != 0) {
            return false;
        } else if (digits > 0) {
            break;
        }
    }
    uint32_t sum = 0;
    for (int i = 0; i < kTarHeaderSize; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : header[i];
    return digits > 0 && sum == stored;
}

template <class Bytes>
void CheckTar(const Bytes &b, int64_t magic, SpotList &spots)
{
    const int64_t at = magic - 257;
    const auto next = b.u8(magic + 5);
    if (at < 0 || !next || (*next != 0 && *next != ' ') || !TarChecksumHolds(b, at))
        return;
    spots.add(ContainerFormat::Tar, at);
}

template <class Bytes>
void CheckXz(const Bytes &b, int64_t at, SpotList &spots)
{
    const auto flags = b.u8(at + 6);
    const auto crc = b.u32(at + 8);
    if (!flags || *flags != 0 || !crc || Crc32Of(b, at + 6, 2) != *crc)
        return;
    spots.add(ContainerFormat::Xz, at);
}

template <class Bytes>
void CheckBzip2(const Bytes &b, int64_t at, SpotList &spots)
{
    const auto level = b.u8(at + 3);
    if (!level || *level < '1' || *level > '9')
        return;
    if (BytesAt(b, at + 4, "\x31\x41\x59\x26\x53\x59") || BytesAt(b, at + 4, "\x17\x72\x45\x38\x50\x90"))
        spots.add(ContainerFormat::Bzip2, at);
}

template <class Bytes>
void CheckXar(const Bytes &b, int64_t at, SpotList &spots)
{
    const auto headerSize = BigEndian16(b, at + 4);
    const auto version = BigEndian16(b, at + 6);
    if (headerSize && *headerSize >= 28 && version && *version == 1)
        spots.add(ContainerFormat::Xar, at);
}

template <class Bytes>
void CheckInno(const Bytes &b, SpotList &spots)
{
    // innoextract reads the whole program; it starts with "MZ".
    if (b.u16(0) == 0x5A4Du)
        spots.add(ContainerFormat::InnoSetup, 0, b.size());
}

// End of central directory: the archive starts cdSize + cdOffset before
// the central directory's end, or at 0 when a self-extractor's offsets
// were adjusted to count from the file's start.
template <class Bytes>
void CheckZipEnd(const Bytes &b, int64_t end, SpotList &spots)
{
    const auto disk = b.u16(end + 4);
    const auto cdDisk = b.u16(end + 6);
    const auto entriesHere = b.u16(end + 8);
    const auto entries = b.u16(end + 10);
    const auto cdSize32 = b.u32(end + 12);
    const auto cdOffset32 = b.u32(end + 16);
    const auto commentLength = b.u16(end + 20);
    if (!disk || *disk != 0 || !cdDisk || *cdDisk != 0 || !entriesHere || !entries
        || *entriesHere != *entries || *entries == 0 || !cdSize32 || !cdOffset32 || !commentLength)
        return;
    const int64_t archiveEnd = end + kZipEndRecordSize + *commentLength;
    if (archiveEnd > b.size())
        return;
    uint64_t cdSize = *cdSize32;
    uint64_t cdOffset = *cdOffset32;
    int64_t cdEnd = end;
    if (cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu || *entries == 0xFFFF) {
        // ZIP64: the locator just before the end record names the ZIP64 end record.
        const int64_t locator = end - kZip64LocatorSize;
        const int64_t record = locator - kZip64EndRecordSize;
        if (!BytesAt(b, locator, "PK\x06\x07") || !BytesAt(b, record, "PK\x06\x06"))
            return;
        const auto size64 = b.u64(record + 40);
        const auto offset64 = b.u64(record + 48);
        if (!size64 || !offset64)
            return;
        cdSize = *size64;
        cdOffset = *offset64;
        cdEnd = record;
    }
    if (cdSize > static_cast<uint64_t>(cdEnd) || cdOffset > static_cast<uint64_t>(cdEnd))
        return;
    const int64_t cdStart = cdEnd - static_cast<int64_t>(cdSize);
    if (!BytesAt(b, cdStart, "PK\x01\x02"))
        return;
    const int64_t start = cdStart - static_cast<int64_t>(cdOffset);
    if (start < 0)
        return;
    spots.add(ContainerFormat::Zip, start, archiveEnd - start);
}

// ---- Formats checked only where a container is expected to start ----

template <class Bytes>
void CheckAtStart(const Bytes &b, int64_t at, SpotList &spots)
{
    if (BytesAt(b, at, "PK\x03\x04"))
        spots.add(ContainerFormat::Zip, at);
    const auto gzipFlags = b.u8(at + 3);
    if (BytesAt(b, at, "\x1F\x8B\x08") && gzipFlags && (*gzipFlags & 0xE0) == 0)
        spots.add(ContainerFormat::Gzip, at);
    if (BytesAt(b, at + 2, "-lh") || BytesAt(b, at + 2, "-lz")) {
        const auto method = b.u8(at + 5);
        const auto level = b.u8(at + 20);
        if (BytesAt(b, at + 6, "-") && method && level && *level <= 3)
            spots.add(ContainerFormat::Lzh, at);
    }
    if (BytesAt(b, at + 1024, "H+\x00\x04") || BytesAt(b, at + 1024, "HX\x00\x05") || BytesAt(b, at + 1024, "BD"))
        spots.add(ContainerFormat::Hfs, at);
}

template <class Bytes>
void CheckDmg(const Bytes &b, SpotList &spots)
{
    const int64_t trailer = b.size() - kDmgTrailerSize;
    if (trailer < 0 || !BytesAt(b, trailer, "koly"))
        return;
    if (BigEndian32(b, trailer + 4) == 4u && BigEndian32(b, trailer + 8) == 512u)
        spots.add(ContainerFormat::Dmg, 0, b.size());
}

// The first two bytes of every signature searched everywhere, with a class
// (one bit of eight) for the nibble search below: pairs share a class only
// where the bytes their nibbles combine into are rare.
struct SignaturePair {
    const char *bytes;
    uint8_t group;
};
constexpr SignaturePair kSignaturePairList[] = {
    {"PK", 1 << 0}, {"Ra", 1 << 1}, {"MS", 1 << 2}, {"In", 1 << 2}, {"rD", 1 << 3}, {"CD", 1 << 3},
    {"7z", 1 << 4}, {"BZ", 1 << 4}, {"us", 1 << 5}, {"\xEF\xBE", 1 << 6}, {"\xD0\xCF", 1 << 6},
    {"\xFD\x37", 1 << 6}, {"xa", 1 << 7}};

// The same pairs as a 64 Ki-bit table, for the positions the SIMD sweep
// does not cover and to confirm the nibble search's candidates: one lookup
// per position.
class PairTable {
public:
    constexpr PairTable()
    {
        for (const SignaturePair &pair : kSignaturePairList) {
            const unsigned value = static_cast<uint8_t>(pair.bytes[0]) | static_cast<uint8_t>(pair.bytes[1]) << 8;
            m_bits[value >> 6] |= uint64_t{1} << (value & 63);
        }
    }
    bool has(const uint8_t *at) const
    {
        const unsigned value = at[0] | unsigned{at[1]} << 8;
        return (m_bits[value >> 6] >> (value & 63)) & 1;
    }

private:
    std::array<uint64_t, 1024> m_bits{};
};

constexpr PairTable kSignaturePairs;

#if defined(__x86_64__)
// For each byte of a pair, the classes its low nibble and its high nibble
// allow: a position whose two bytes leave a class in common may start a
// pair of that class (or a byte made of another member's nibbles, which
// the table then turns away).
struct NibbleTables {
    std::array<uint8_t, 16> low[2]{};
    std::array<uint8_t, 16> high[2]{};
    constexpr NibbleTables()
    {
        for (const SignaturePair &pair : kSignaturePairList) {
            for (int i = 0; i < 2; ++i) {
                const auto byte = static_cast<uint8_t>(pair.bytes[i]);
                low[i][byte & 15] |= pair.group;
                high[i][byte >> 4] |= pair.group;
            }
        }
    }
};

constexpr NibbleTables kNibbles;

#define TORVANE_AVX2 __attribute__((target("avx2")))

TORVANE_AVX2 inline __m256i NibbleTable(const std::array<uint8_t, 16> &table)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(table.data())));
}

// The classes each of 32 bytes may belong to, by its two nibbles.
TORVANE_AVX2 inline __m256i NibbleClasses(__m256i bytes, __m256i lowTable, __m256i highTable)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_shuffle_epi8(lowTable, _mm256_and_si256(bytes, nibble));
    const __m256i high = _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    return _mm256_and_si256(low, high);
}

// NextSignaturePair with AVX2 up to the last whole block: 32 positions at
// a time, each judged by four table lookups (pshufb) whatever the number
// of pairs. Returns the pair found, or where the blocks end.
TORVANE_AVX2 int64_t NextSignaturePairAvx2(const uint8_t *data, int64_t from, int64_t last)
{
    const __m256i firstLow = NibbleTable(kNibbles.low[0]);
    const __m256i firstHigh = NibbleTable(kNibbles.high[0]);
    const __m256i secondLow = NibbleTable(kNibbles.low[1]);
    const __m256i secondHigh = NibbleTable(kNibbles.high[1]);
    // A block reads 33 bytes: its 32 positions and the byte after the last.
    while (from + 32 <= last) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + from));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + from + 1));
        const __m256i both = _mm256_and_si256(NibbleClasses(here, firstLow, firstHigh),
                                              NibbleClasses(next, secondLow, secondHigh));
        auto mask = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(both, _mm256_setzero_si256())));
        for (; mask; mask &= mask - 1) {
            const int64_t at = from + __builtin_ctz(mask);
            if (kSignaturePairs.has(data + at))
                return at;
        }
        from += 32;
    }
    return from;
}

#undef TORVANE_AVX2

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

// The first position in [from, last) where a signature's first two bytes
// start, else `last`; the byte after `last` - 1 must be readable. Many
// positions at a time (AVX2 where the processor has it, else SSE2, part of
// the x86-64 baseline): a pair is rare in any data, so nearly every block
// is passed over whole, where a lookup per byte would cost several times
// the read of the source.
int64_t NextSignaturePair(const uint8_t *data, int64_t from, int64_t last)
{
#if defined(__x86_64__)
    if (kHaveAvx2) {
        from = NextSignaturePairAvx2(data, from, last);
        if (from < last && kSignaturePairs.has(data + from))
            return from;
    }
#endif
#if defined(__SSE2__)
    constexpr size_t kPairs = std::size(kSignaturePairList);
    __m128i firsts[kPairs];
    __m128i seconds[kPairs];
    for (size_t k = 0; k < kPairs; ++k) {
        firsts[k] = _mm_set1_epi8(kSignaturePairList[k].bytes[0]);
        seconds[k] = _mm_set1_epi8(kSignaturePairList[k].bytes[1]);
    }
    // A block reads 17 bytes: its 16 positions and the byte after the last.
    while (from + 16 <= last) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from + 1));
        __m128i any = _mm_setzero_si128();
        for (size_t k = 0; k < kPairs; ++k)
            any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(here, firsts[k]),
                                                  _mm_cmpeq_epi8(next, seconds[k])));
        if (const int mask = _mm_movemask_epi8(any))
            return from + __builtin_ctz(static_cast<unsigned>(mask));
        from += 16;
    }
#endif
    while (from < last && !kSignaturePairs.has(data + from))
        ++from;
    return from;
}

// Checks the signature that starts at `i` of `here`, if one does: at `at`
// of `bytes`, which `here` is part of.
template <class Bytes>
void CheckSignatureAt(ByteView here, int64_t i, const Bytes &bytes, int64_t at, SpotList &spots, bool &innoSeen)
{
    switch (here.data()[i]) {
    case 'P':
        if (BytesAt(here, i, "PK\x05\x06"))
            CheckZipEnd(bytes, at, spots);
        break;
    case '7':
        if (BytesAt(here, i, "7z\xBC\xAF\x27\x1C"))
            CheckSevenZip(bytes, at, spots);
        break;
    case 'R':
        if (BytesAt(here, i, "Rar!\x1A\x07"))
            CheckRar(bytes, at, spots);
        break;
    case 'M':
        if (BytesAt(here, i, "MSCF"))
            CheckCab(bytes, at, spots);
        break;
    case 0xEF:
        if (BytesAt(here, i, "\xEF\xBE\xAD\xDENullsoftInst"))
            CheckNsis(bytes, at, spots);
        break;
    case 'I':
        if (!innoSeen && BytesAt(here, i, "Inno Setup Setup Data (")) {
            innoSeen = true;
            CheckInno(bytes, spots);
        }
        break;
    case 'r':
        // The setup loader's offset table: "rDlPtS" + two digits + 87 65 56 78.
        if (!innoSeen && BytesAt(here, i, "rDlPtS") && BytesAt(here, i + 8, "\x87\x65\x56\x78")) {
            innoSeen = true;
            CheckInno(bytes, spots);
        }
        break;
    case 0xD0:
        if (BytesAt(here, i, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            CheckCompound(bytes, at, spots);
        break;
    case 'C':
        if (BytesAt(here, i, "CD001"))
            CheckIso(bytes, at, spots);
        break;
    case 'u':
        if (BytesAt(here, i, "ustar"))
            CheckTar(bytes, at, spots);
        break;
    case 0xFD:
        if (BytesAt(here, i, "\xFD" "7zXZ\x00"))
            CheckXz(bytes, at, spots);
        break;
    case 'B':
        if (BytesAt(here, i, "BZh"))
            CheckBzip2(bytes, at, spots);
        break;
    case 'x':
        if (BytesAt(here, i, "xar!"))
            CheckXar(bytes, at, spots);
        break;
    default:
        break;
    }
}

// The checks made before the search: at the start, at the start of an
// executable's overlay, and the trailer at the end.
template <class Bytes>
void CheckStartAndEnd(const Bytes &bytes, SpotList &spots)
{
    CheckAtStart(bytes, 0, spots);
    if (const auto overlay = ExecutableOverlayOffset(bytes))
        CheckAtStart(bytes, *overlay, spots);
    CheckDmg(bytes, spots);
}

// Searches positions [from, last) of `here`, whose byte `last` is readable;
// `base` is the offset of `here` in `bytes`.
template <class Bytes>
void SearchPositions(ByteView here, int64_t from, int64_t last, const Bytes &bytes, int64_t base, SpotList &spots,
                     bool &innoSeen)
{
    for (int64_t i = NextSignaturePair(here.data(), from, last); i < last && !spots.full();
         i = NextSignaturePair(here.data(), i + 1, last))
        CheckSignatureAt(here, i, bytes, base + i, spots, innoSeen);
}

bool CoversWholeSource(const ContainerSpot &spot, int64_t size)
{
    return spot.offset == 0 && spot.length == size
           && (spot.format == ContainerFormat::Iso9660 || spot.format == ContainerFormat::SevenZip
               || spot.format == ContainerFormat::Zip);
}

} // namespace

QList<ContainerSpot> FindContainers(ByteView bytes, int maxSpots)
{
    SpotList spots(bytes.size(), maxSpots);
    CheckStartAndEnd(bytes, spots);
    bool innoSeen = false;
    if (bytes.size() > 1)
        SearchPositions(bytes, 0, bytes.size() - 1, bytes, 0, spots, innoSeen);
    return spots.take();
}

struct ContainerSearch::State {
    State(ScanBytes &source, int maxSpots) : reads(source), spots(source.length(), maxSpots) {}
    WindowedReads reads;
    SpotList spots;
    bool innoSeen = false;
    int64_t searchedTo = 0;
    std::optional<ContainerSpot> covering;
};

ContainerSearch::ContainerSearch(ScanBytes &source, int maxSpots)
    : m_source(source), m_state(std::make_unique<State>(source, maxSpots))
{
    CheckStartAndEnd(m_state->reads, m_state->spots);
}

ContainerSearch::~ContainerSearch() = default;

void ContainerSearch::search(const ScanSpan &stretch, int64_t to)
{
    State &state = *m_state;
    const int64_t size = m_source.length();
    // The last position has no pair after it; a stretch that stops short of
    // the end holds the bytes after `to` that a signature at `to` - 1 needs.
    to = std::min(to, size - 1);
    const int64_t from = std::max(state.searchedTo, stretch.offset);
    if (from >= to || stretch.size <= 0 || state.spots.full()) {
        state.searchedTo = std::max(state.searchedTo, to);
        return;
    }
    const ByteView here(stretch.data, stretch.size);
    const size_t before = state.spots.count();
    SearchPositions(here, from - stretch.offset, to - stretch.offset, state.reads, stretch.offset, state.spots,
                    state.innoSeen);
    state.searchedTo = to;
    for (size_t i = before; i < state.spots.count() && !state.covering; ++i) {
        if (state.spots.stated(i) && CoversWholeSource(state.spots.at(i), size))
            state.covering = state.spots.at(i);
    }
}

void ContainerSearch::searchRest()
{
    for (int64_t offset = m_state->searchedTo; offset < m_source.length() - 1 && !done() && !StopRequested();) {
        int64_t step = 0;
        const ScanSpan stretch = m_source.stretch(offset, &step);
        if (step <= 0 || m_source.failed())
            return;
        search(stretch, offset + step);
        offset += step;
    }
}

bool ContainerSearch::done() const
{
    return m_state->spots.full() || m_state->searchedTo >= m_source.length() - 1 || m_source.failed();
}

int64_t ContainerSearch::searchedTo() const
{
    return m_state->searchedTo;
}

std::optional<ContainerSpot> ContainerSearch::coveringWholeSource() const
{
    return m_state->covering;
}

QList<ContainerSpot> ContainerSearch::take()
{
    return m_state->spots.take();
}

QList<ContainerSpot> FindContainers(ScanBytes &source, int maxSpots)
{
    ContainerSearch search(source, maxSpots);
    search.searchRest();
    return search.take();
}

bool SpotInside(const ContainerSpot &spot, const ContainerSpot &outer)
{
    return spot.offset >= outer.offset && spot.offset - outer.offset < outer.length
           && !(spot.offset == outer.offset && spot.format == outer.format);
}

} // namespace torvane
