/*
 * Estimates what listing a 7z archive would cost by walking its header and charging the declared
 * counts against kMaxHeaderCost, without building any entry. ProbeSevenZipHeader finds the header
 * from the archive's first 32 bytes and gives its bytes to a Probe. A plain header is walked
 * directly; for a packed one the first Probe only learns where the packed bytes lie and which
 * coder packed them, and a second Probe walks the decoded output. Bytes are read forward only, so
 * the methods must run in the header's order and each must consume exactly its own part. Judged
 * turns the outcome into a verdict.
 */
#include "containers/SevenZipHeaderProbe.h"

#include "containers/HeaderBytes.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace torvane {

namespace {

// Property ids of the 7z header. Its parts, in the order they come:
enum : int { kEnd = 0x00, kHeader = 0x01, kArchiveProperties = 0x02, kAdditionalStreamsInfo = 0x03 };
enum : int { kMainStreamsInfo = 0x04, kFilesInfo = 0x05, kEncodedHeader = 0x17 };
// ... the parts of a description of streams ...
enum : int { kPackInfo = 0x06, kUnpackInfo = 0x07, kSubStreamsInfo = 0x08 };
// ... and what those hold.
enum : int { kSize = 0x09, kCrc = 0x0A, kFolder = 0x0B, kCodersUnpackSize = 0x0C, kNumUnpackStream = 0x0D };

// What libarchive keeps for each thing a header declares, about: an
// entry's record, a folder's with its coders, a stream's size and CRC.
constexpr int64_t kCostPerFile = 128;
constexpr int64_t kCostPerFolder = 256;
constexpr int64_t kCostPerStream = 32;
// Coders and streams in one folder: 7-Zip writes at most four coders.
constexpr uint64_t kMaxFolderStreams = 64;

struct FolderShape {
    uint64_t outStreams = 0;
    bool crcDefined = false;
    // Stays 1 for a header with no kNumUnpackStream list, so subStreamsInfo still expects the
    // right number of sizes and CRCs for the folder.
    uint64_t unpackStreams = 1;
};

// The first folder's only coder, which packs an encoded header.
struct HeaderCoder {
    uint64_t id = 0;
    std::vector<uint8_t> properties;
    bool single = true;
    bool encrypted = false;  // one of the folder's coders is 7-Zip's AES
};

// 7-Zip's AES-256 with a SHA-256 key: a header packed with it needs the
// password before any name can be read.
constexpr uint64_t kAesCoder = 0x06F10701;

// Walks one header over one byte source, which must outlive it. A method returning false means the
// bytes ran out, had an unexpected form or went over the bound; only the last sets cost.verdict,
// which is how Judged tells them apart.
class Probe {
public:
    explicit Probe(HeaderBytes &bytes) : m_bytes(bytes) {}

    HeaderCost cost;
    int64_t packPosition = 0;
    // -1 here and in firstUnpackSize means no size was read; ProbeSevenZipHeader then has nothing
    // to decode and gives up.
    int64_t firstPackSize = -1;
    int64_t firstUnpackSize = -1;
    HeaderCoder coder;

    // Adds `count` things of `each` bytes; false once over the bound.
    bool declare(uint64_t count, int64_t each)
    {
        // Entries add up streams and folders as well as files, and are counted even when the bound
        // refuses them. The clamp keeps a huge declared count from overflowing the sum.
        cost.entries += int64_t(std::min<uint64_t>(count, INT32_MAX));
        // The count is compared on its own first, so that a value too large for int64_t never
        // reaches the cast and the product. Comparing with what is left of the bound, rather than
        // adding to m_spent, avoids another overflow.
        if (count > uint64_t(kMaxHeaderCost) || int64_t(count) * each > kMaxHeaderCost - m_spent) {
            cost.verdict = HeaderVerdict::TooCostly;
            return false;
        }
        m_spent += int64_t(count) * each;
        return true;
    }

    // Reads the format's variable-length number. Each leading 1 bit of the first byte announces
    // one more byte, lowest first, and the bits after the first 0 are the top of the value. For
    // 0x81 0x23, one byte follows, giving 0x23; the remaining bits of 0x81 are 1, shifted by 8, so
    // the result is 0x123. A first byte of 0xFF is followed by eight full bytes.
    std::optional<uint64_t> number()
    {
        const int first = m_bytes.byte();
        if (first < 0)
            return std::nullopt;
        int mask = 0x80;
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0) {
                const uint64_t high = uint64_t(first & (mask - 1));
                return value + (high << (8 * i));
            }
            const int next = m_bytes.byte();
            if (next < 0)
                return std::nullopt;
            value |= uint64_t(next) << (8 * i);
            mask >>= 1;
        }
        return value;
    }

    // The count needs no bound of its own: the loop ends at the first number that cannot be read.
    bool skipNumbers(uint64_t count)
    {
        for (uint64_t i = 0; i < count; ++i) {
            if (!number())
                return false;
        }
        return true;
    }

    // A CRC list of `count` entries; how many are defined in `defined`.
    bool digests(uint64_t count, std::vector<bool> *defined = nullptr)
    {
        const int allDefined = m_bytes.byte();
        if (allDefined < 0)
            return false;
        uint64_t present = count;
        if (defined)
            defined->assign(size_t(count), allDefined != 0);
        // A zero flag is followed by a bit per entry, highest bit first, and only entries with a
        // set bit have a 4-byte CRC. Ten entries with the bits 0xA0 0x40 have entries 0, 2 and 9
        // defined, so 12 bytes are skipped.
        if (allDefined == 0) {
            present = 0;
            int bits = 0;
            for (uint64_t i = 0; i < count; ++i) {
                if (i % 8 == 0 && (bits = m_bytes.byte()) < 0)
                    return false;
                const bool set = bits & (0x80 >> (i % 8));
                present += set ? 1 : 0;
                if (defined)
                    (*defined)[size_t(i)] = set;
            }
        }
        return m_bytes.skip(int64_t(present) * 4);
    }

    // Reads one folder's coders and how their streams connect, leaving the output count in the
    // shape for unpackInfo. With `first` set it also records the coder that a packed header would
    // need.
    bool folder(FolderShape &shape, bool first)
    {
        const auto coders = number();
        if (!coders || *coders == 0 || *coders > kMaxFolderStreams)
            return false;
        uint64_t inStreams = 0;
        for (uint64_t c = 0; c < *coders; ++c) {
            const int flags = m_bytes.byte();
            // 0x80: alternative methods, which 7-Zip never wrote.
            if (flags < 0 || (flags & 0x80))
                return false;
            uint64_t id = 0;
            // The low four bits of the flags give the id's length, and the id is stored highest
            // byte first: 06 F1 07 01 becomes 0x06F10701, the value compared with kAesCoder.
            for (int i = 0; i < (flags & 0x0F); ++i) {
                const int b = m_bytes.byte();
                if (b < 0)
                    return false;
                id = (id << 8) | uint64_t(b);
            }
            uint64_t in = 1, out = 1;
            if (flags & 0x10) {
                const auto declaredIn = number();
                const auto declaredOut = number();
                if (!declaredIn || !declaredOut || *declaredIn > kMaxFolderStreams || *declaredOut > kMaxFolderStreams)
                    return false;
                in = *declaredIn;
                out = *declaredOut;
            }
            std::vector<uint8_t> properties;
            if (flags & 0x20) {
                const auto size = number();
                if (!size || *size > 256)
                    return false;
                properties.resize(size_t(*size));
                if (!m_bytes.read(properties.data(), int64_t(*size)))
                    return false;
            }
            inStreams += in;
            shape.outStreams += out;
            // Checked for each coder and not just the first, since encryption may be chained with
            // compression in the same folder.
            if (first && id == kAesCoder)
                coder.encrypted = true;
            if (first && c == 0) {
                coder.id = id;
                coder.properties = std::move(properties);
            }
        }
        if (first)
            coder.single = *coders == 1;
        if (shape.outStreams == 0 || shape.outStreams > kMaxFolderStreams || inStreams > kMaxFolderStreams)
            return false;
        // Every output but the folder's final one feeds an input, and each such link is stored as
        // two numbers. Inputs left over come from packed streams, whose indexes are listed only
        // when there are several. With 7 inputs and 4 outputs, 3 links take 6 numbers and 4
        // indexes follow. The check for too few inputs also keeps the subtraction below from
        // wrapping.
        const uint64_t bindPairs = shape.outStreams - 1;
        if (inStreams < bindPairs || !skipNumbers(bindPairs * 2))
            return false;
        const uint64_t packed = inStreams - bindPairs;
        return packed <= 1 || skipNumbers(packed);
    }

    bool packInfo()
    {
        const auto position = number();
        const auto streams = number();
        if (!position || !streams || !declare(*streams, kCostPerStream))
            return false;
        // The position counts from the end of the 32-byte signature header. Values beyond int64_t
        // are clamped, so they stay positive and fail the range check in ProbeSevenZipHeader.
        packPosition = int64_t(std::min<uint64_t>(*position, INT64_MAX));
        // At the end of the bytes the type is negative and matches no id, so a cut-off header
        // leaves through the false return instead of looping.
        for (int type = m_bytes.byte(); type != kEnd; type = m_bytes.byte()) {
            if (type == kSize) {
                for (uint64_t i = 0; i < *streams; ++i) {
                    const auto size = number();
                    if (!size)
                        return false;
                    if (i == 0)
                        firstPackSize = int64_t(std::min<uint64_t>(*size, INT64_MAX));
                }
            } else if (type != kCrc || !digests(*streams)) {
                return false;
            }
        }
        return true;
    }

    bool unpackInfo(QList<FolderShape> &folders)
    {
        if (m_bytes.byte() != kFolder)
            return false;
        const auto count = number();
        // An "external" list lies elsewhere; 7-Zip never writes one.
        if (!count || !declare(*count, kCostPerFolder) || m_bytes.byte() != 0)
            return false;
        // Resizing comes after declare() has accepted the count, so a header cannot force a huge
        // allocation by merely claiming many folders.
        folders.resize(qsizetype(*count));
        for (qsizetype i = 0; i < folders.size(); ++i) {
            if (!folder(folders[i], i == 0))
                return false;
        }
        if (m_bytes.byte() != kCodersUnpackSize)
            return false;
        // Sizes follow for all folders together, one per coder output. The first folder's last
        // size is kept as the unpacked size of a packed header.
        for (qsizetype i = 0; i < folders.size(); ++i) {
            for (uint64_t s = 0; s < folders[i].outStreams; ++s) {
                const auto size = number();
                if (!size)
                    return false;
                if (i == 0 && s + 1 == folders[i].outStreams)
                    firstUnpackSize = int64_t(std::min<uint64_t>(*size, INT64_MAX));
            }
        }
        for (int type = m_bytes.byte(); type != kEnd; type = m_bytes.byte()) {
            std::vector<bool> defined;
            if (type != kCrc || !digests(uint64_t(folders.size()), &defined))
                return false;
            for (qsizetype i = 0; i < folders.size(); ++i)
                folders[i].crcDefined = defined[size_t(i)];
        }
        return true;
    }

    bool subStreamsInfo(QList<FolderShape> &folders)
    {
        int type = m_bytes.byte();
        if (type == kNumUnpackStream) {
            for (FolderShape &shape : folders) {
                const auto streams = number();
                if (!streams || !declare(*streams, kCostPerStream))
                    return false;
                shape.unpackStreams = *streams;
            }
            type = m_bytes.byte();
        }
        if (type == kSize) {
            // The last stream's size is not stored, as it is what remains of the folder: three
            // streams have two sizes. A folder with no streams must be passed over, because 0 - 1
            // would wrap to a huge count.
            for (const FolderShape &shape : folders) {
                if (shape.unpackStreams > 0 && !skipNumbers(shape.unpackStreams - 1))
                    return false;
            }
            type = m_bytes.byte();
        }
        // A folder with a single stream and a CRC of its own has none repeated here. One such
        // folder beside a folder of three streams leaves three entries in the list; a wrong count
        // would misplace every later read.
        uint64_t undefined = 0;
        for (const FolderShape &shape : folders)
            undefined += shape.unpackStreams == 1 && shape.crcDefined ? 0 : shape.unpackStreams;
        for (; type != kEnd; type = m_bytes.byte()) {
            if (type != kCrc || !digests(undefined))
                return false;
        }
        return true;
    }

    // Each of the three parts may be absent, so the next id is read ahead and passed on until a
    // part claims it. Whatever is left must be kEnd.
    bool streamsInfo()
    {
        QList<FolderShape> folders;
        int type = m_bytes.byte();
        if (type == kPackInfo) {
            if (!packInfo())
                return false;
            type = m_bytes.byte();
        }
        if (type == kUnpackInfo) {
            if (!unpackInfo(folders))
                return false;
            type = m_bytes.byte();
        }
        if (type == kSubStreamsInfo) {
            if (!subStreamsInfo(folders))
                return false;
            type = m_bytes.byte();
        }
        return type == kEnd;
    }

    // The header proper, up to the count of its files.
    bool header()
    {
        int type = m_bytes.byte();
        if (type == kArchiveProperties) {
            for (type = m_bytes.byte(); type != kEnd; type = m_bytes.byte()) {
                const auto size = number();
                if (type < 0 || !size || *size > uint64_t(kMaxHeaderCost) || !m_bytes.skip(int64_t(*size)))
                    return false;
            }
            type = m_bytes.byte();
        }
        for (const int streams : {int(kAdditionalStreamsInfo), int(kMainStreamsInfo)}) {
            if (type == streams) {
                if (!streamsInfo())
                    return false;
                type = m_bytes.byte();
            }
        }
        if (type == kEnd)
            return true;
        if (type != kFilesInfo)
            return false;
        const auto files = number();
        return files && declare(*files, kCostPerFile);
    }

private:
    HeaderBytes &m_bytes;
    int64_t m_spent = 0;
};

uint64_t LittleEndian(const uint8_t *bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

HeaderCost Judged(Probe &probe, bool read, int64_t headerBytes)
{
    HeaderCost cost = probe.cost;
    cost.bytes = headerBytes;
    // TooCostly must survive a failed read, because declare() going over the bound also makes the
    // walk return false and would otherwise be reported as Unknown.
    if (cost.verdict != HeaderVerdict::TooCostly)
        cost.verdict = read ? HeaderVerdict::Fits : HeaderVerdict::Unknown;
    return cost;
}

} // namespace

HeaderCost ProbeSevenZipHeader(const ArchivePart &part, int64_t length)
{
    constexpr int64_t kSignatureHeader = 32;
    uint8_t start[kSignatureHeader];
    const PartRead got = part.readAt(0, start, kSignatureHeader);
    if (!got.ok() || got.count != kSignatureHeader)
        return {};
    const uint64_t offset = LittleEndian(start + 12, 8);
    const uint64_t size = LittleEndian(start + 20, 8);
    const int64_t available = length - kSignatureHeader;
    // An archive without entries has no header at all, so there is nothing to walk.
    if (size == 0)
        return {HeaderVerdict::Fits, 0, 0};
    // Subtracting the offset after it has been checked, instead of adding offset and size, keeps
    // large values from wrapping past the test.
    if (offset > uint64_t(available) || size > uint64_t(available) - offset)
        return {};
    if (size > uint64_t(kMaxHeaderCost))
        return {HeaderVerdict::TooCostly, 0, int64_t(size)};

    PartHeaderBytes raw(part, kSignatureHeader + int64_t(offset), int64_t(size));
    Probe outer(raw);
    const int first = raw.byte();
    if (first == kHeader)
        return Judged(outer, outer.header(), int64_t(size));
    if (first != kEncodedHeader || !outer.streamsInfo())
        return Judged(outer, false, int64_t(size));
    // A packed header: its one folder's output is the header proper.
    const int64_t unpackSize = outer.firstUnpackSize;
    // Must precede the single-coder test: a folder that both compresses and encrypts has several
    // coders and would come out as Unknown rather than Encrypted.
    if (outer.coder.encrypted)
        return {HeaderVerdict::Encrypted, 0, unpackSize};
    if (outer.firstPackSize < 0 || unpackSize < 0 || !outer.coder.single
        || outer.packPosition > available || outer.firstPackSize > available - outer.packPosition)
        return Judged(outer, false, unpackSize);
    // The declared output size is tested before the decoder is made, so a small packed header that
    // claims a huge output is never unpacked.
    if (unpackSize > kMaxHeaderCost)
        return {HeaderVerdict::TooCostly, outer.cost.entries, unpackSize};
    auto packed = std::make_unique<PartHeaderBytes>(part, kSignatureHeader + outer.packPosition, outer.firstPackSize);
    const std::unique_ptr<HeaderBytes> decoded = SevenZipHeaderDecoder(
        std::move(packed), outer.firstPackSize, outer.coder.id, outer.coder.properties, unpackSize);
    if (!decoded)
        return Judged(outer, false, unpackSize);
    // A fresh Probe starts with nothing spent, so the packed header's own description is not
    // charged to the real one. The decoded bytes must begin with kHeader; a further packed header
    // inside is not followed and yields Unknown.
    Probe inner(*decoded);
    const bool read = decoded->byte() == kHeader && inner.header();
    return Judged(inner, read, unpackSize);
}

} // namespace torvane
