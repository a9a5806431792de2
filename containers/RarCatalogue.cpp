/*
 * Walks a RAR 1.5-4.x archive from one block header to the next and lists its file members without
 * reading their data. ReadRarCatalogue() checks the marker, then reads each block's 7 base bytes
 * and its full header, whose CRC must match before its type and flags are acted on.
 * blockDataSize() tells how far the next block is, parseFileHeader() fills in a member and
 * decodeName() turns its stored bytes into text. Malformed input ends the walk and keeps the
 * members found so far; only a failed read is reported as an error.
 */
#include "containers/RarCatalogue.h"

#include "common/ByteView.h"

#include <QStringDecoder>

#include <zlib.h>

#include <array>
#include <cerrno>
#include <optional>

namespace torvane {

namespace {

constexpr std::array<uint8_t, 7> kRar4Marker{0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

enum BlockType : uint8_t {
    MainHead = 0x73,
    FileHead = 0x74,
    NewSubHead = 0x7A,
    EndArcHead = 0x7B,
};

// The meaning of a bit depends on the block type: 0x0080 in the main header says the headers are
// encrypted, but in a file header it is part of the directory mask.
enum : uint16_t {
    MhdSolid = 0x0008,
    MhdPassword = 0x0080,
    LhdSplitBefore = 0x0001,
    LhdSplitAfter = 0x0002,
    LhdPassword = 0x0004,
    LhdSolid = 0x0010,
    LhdDirectoryMask = 0x00E0,
    LhdLarge = 0x0100,
    LhdUnicode = 0x0200,
    LongBlock = 0x8000,
};

constexpr uint8_t kHostUnix = 3;
// CRC (2 bytes), type (1), flags (2) and header size (2) begin every block, so no valid header is
// shorter than this.
constexpr int kBaseHeaderSize = 7;
constexpr int kFileHeaderFixedSize = 32;
// Where a file header keeps the low halves of its packed and unpacked sizes
// (a long block, its data size at the first of them).
constexpr int64_t kPackedSizeAt = 7;
constexpr int64_t kUnpackedSizeAt = 11;

// The stored value is the low 16 bits of a CRC32 over everything after the CRC field itself. The
// caller passes at least kBaseHeaderSize bytes, so the length less 2 stays positive.
bool headerCrcMatches(const QByteArray &header)
{
    const std::optional<uint16_t> stored = ByteView(header).u16(0);
    if (!stored)
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(header.constData());
    const uLong crc = crc32(0L, bytes + 2, static_cast<uInt>(header.size() - 2));
    return (crc & 0xFFFF) == *stored;
}

QString decodeName(const QByteArray &stored, uint16_t flags)
{
    if (flags & LhdUnicode) {
        // The flagged field holds the narrow name, a NUL, then the compact form that is decoded
        // against it. Without a NUL there is no second part, and the whole field is taken as
        // UTF-8.
        const qsizetype nul = stored.indexOf('\0');
        if (nul >= 0)
            return DecodeRarUnicodeName(stored.left(nul), stored.mid(nul + 1));
        return QString::fromUtf8(stored);
    }
    // Narrow names are in the packing system's code page, which the header
    // does not name. UTF-8 when they are valid UTF-8 (Unix packers, ASCII),
    // else Latin-1, which keeps every byte and every ASCII extension intact.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // hasError() is only meaningful after this call. As the decoder is stateless, a sequence cut
    // off at the end counts as an error too and leads to Latin-1.
    QString name = utf8.decode(stored);
    if (!utf8.hasError())
        return name;
    return QString::fromLatin1(stored);
}

// The 64-bit sizes of a large member: the low halves at `lowAt`, the high
// ones 8 bytes further on, past the fixed header.
std::optional<uint64_t> sizeField(const ByteView &h, uint16_t flags, int64_t lowAt)
{
    const std::optional<uint32_t> low = h.u32(lowAt);
    if (!low)
        return std::nullopt;
    if (!(flags & LhdLarge))
        return *low;
    // The high halves keep the order of the low ones: the packed size at 7 has its high half at
    // 32, the unpacked size at 11 has it at 36.
    const std::optional<uint32_t> high = h.u32(kFileHeaderFixedSize + (lowAt - kPackedSizeAt));
    if (!high)
        return std::nullopt;
    return uint64_t{*low} | (uint64_t{*high} << 32);
}

bool parseFileHeader(const QByteArray &header, int64_t dataOffset, RarMember &member)
{
    const ByteView h(header);
    if (!h.has(0, kFileHeaderFixedSize))
        return false;
    const std::optional<uint16_t> flags = h.u16(3);
    const std::optional<uint8_t> hostOs = h.u8(15);
    const std::optional<uint32_t> crc = h.u32(16);
    const std::optional<uint8_t> unpackVersion = h.u8(24);
    const std::optional<uint8_t> method = h.u8(25);
    const std::optional<uint16_t> nameSize = h.u16(26);
    const std::optional<uint32_t> attributes = h.u32(28);
    if (!flags || !hostOs || !crc || !unpackVersion || !method || !nameSize || !attributes)
        return false;
    const std::optional<uint64_t> packed = sizeField(h, *flags, kPackedSizeAt);
    const std::optional<uint64_t> unpacked = sizeField(h, *flags, kUnpackedSizeAt);
    if (!packed || !unpacked)
        return false;
    // The two high halves take 8 bytes, so a large member's name starts at 40 instead of 32.
    const int64_t nameAt = kFileHeaderFixedSize + ((*flags & LhdLarge) ? 8 : 0);
    if (!h.has(nameAt, *nameSize))
        return false;
    // Checked before the casts below, which would otherwise turn such sizes negative.
    if (*packed > static_cast<uint64_t>(INT64_MAX) || *unpacked > static_cast<uint64_t>(INT64_MAX))
        return false;
    member.flags = *flags;
    member.hostOs = *hostOs;
    member.crc = *crc;
    member.unpackVersion = *unpackVersion;
    member.method = *method;
    member.attributes = *attributes;
    member.packedSize = static_cast<int64_t>(*packed);
    member.unpackedSize = static_cast<int64_t>(*unpacked);
    member.storedName = h.slice(nameAt, *nameSize).toByteArray();
    member.name = decodeName(member.storedName, member.flags);
    member.dataOffset = dataOffset;
    // All three bits must be set; any other value in them leaves the member a file.
    member.isDirectory = (member.flags & LhdDirectoryMask) == LhdDirectoryMask;
    // For Unix hosts the attributes hold the file mode, whose top four bits give the type: 0xA1FF
    // is a symbolic link, 0x81A4 a regular file.
    member.isSymlink = member.hostOs == kHostUnix && (member.attributes & 0xF000) == 0xA000;
    member.isEncrypted = member.flags & LhdPassword;
    member.isSolid = member.flags & LhdSolid;
    member.isSplit = member.flags & (LhdSplitBefore | LhdSplitAfter);
    return true;
}

// The bytes of data after a block's header: a file's packed size, the
// declared size of a long block, none otherwise. Nothing for a header too
// short to hold what its type and flags promise.
std::optional<int64_t> blockDataSize(const ByteView &h, uint8_t type, uint16_t flags)
{
    // Both types share the file header layout, so a sub-block can carry a 64-bit size as well.
    if (type == FileHead || type == NewSubHead) {
        if (!h.has(0, kFileHeaderFixedSize + ((flags & LhdLarge) ? 8 : 0)))
            return std::nullopt;
        const std::optional<uint64_t> size = sizeField(h, flags, kPackedSizeAt);
        // Data past every possible end: nothing follows.
        if (!size || *size > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<int64_t>(*size);
    }
    // A long block whose header ends before byte 11 yields nothing here, which ends the walk.
    if (flags & LongBlock)
        return h.u32(kPackedSizeAt);
    return 0;
}

// Reads all `count` bytes at `position`: the headers were found inside the
// part, so a short read means the file shrank under us.
IoResult readExactly(const ArchivePart &part, int64_t position, void *buffer, int64_t count)
{
    const PartRead read = part.readAt(position, buffer, count);
    if (!read.ok())
        return read.result;
    return read.count == count ? IoResult::success() : IoResult::failure(EIO);
}

} // namespace

QString DecodeRarUnicodeName(const QByteArray &narrow, const QByteArray &encoded)
{
    const auto *enc = reinterpret_cast<const uint8_t *>(encoded.constData());
    const qsizetype encSize = encoded.size();
    // A decoded name is never longer than its narrow form.
    const qsizetype maxSize = narrow.size();
    QString out;
    out.reserve(maxSize);
    qsizetype pos = 0;
    // The first encoded byte is the high byte shared by modes 1 and 3. With no encoded bytes the
    // loop never runs and the name comes out empty.
    const unsigned highByte = pos < encSize ? enc[pos++] : 0;
    unsigned flags = 0;
    int flagBits = 0;
    auto push = [&out](unsigned unit) { out.append(QChar(static_cast<char16_t>(unit & 0xFFFF))); };
    while (pos < encSize && out.size() < maxSize) {
        if (flagBits == 0) {
            // One flag byte steers four steps, two bits each from the top: 0x1B (00 01 10 11)
            // selects modes 0, 1, 2 and 3 in turn. It may be the last byte, so each mode checks
            // for its own input and returns what was decoded so far when that is lacking.
            flags = enc[pos++];
            flagBits = 8;
        }
        flagBits -= 2;
        switch ((flags >> flagBits) & 3) {
        case 0:
            if (pos >= encSize)
                return out;
            push(enc[pos++]);
            break;
        case 1:
            if (pos >= encSize)
                return out;
            push(enc[pos++] + (highByte << 8));
            break;
        case 2: {
            const std::optional<uint16_t> unit = ByteView(encoded).u16(pos);
            if (!unit)
                return out;
            push(*unit);
            pos += 2;
            break;
        }
        case 3: {
            if (pos >= encSize)
                return out;
            unsigned length = enc[pos++];
            if (length & 0x80) {
                if (pos >= encSize)
                    return out;
                const unsigned correction = enc[pos++];
                // Copies a run of the narrow name from the current output position, shifting each
                // byte. A length byte of 0x83 means 3 + 2 = 5 units; with correction 0x10 and high
                // byte 0x04, narrow 0x61 becomes 0x0471. The size test also keeps
                // narrow[out.size()] in range.
                for (length = (length & 0x7F) + 2; length > 0 && out.size() < maxSize; --length) {
                    const auto narrowByte = static_cast<uint8_t>(narrow[out.size()]);
                    push(((narrowByte + correction) & 0xFF) + (highByte << 8));
                }
            } else {
                for (length += 2; length > 0 && out.size() < maxSize; --length)
                    push(static_cast<uint8_t>(narrow[out.size()]));
            }
            break;
        }
        }
    }
    return out;
}

IoResult ReadRarCatalogue(const ArchivePart &part, RarCatalogue &catalogue)
{
    catalogue = {};
    std::array<uint8_t, kRar4Marker.size()> marker{};
    const PartRead start = part.readAt(0, marker.data(), marker.size());
    if (!start.ok())
        return start.result;
    if (start.count != static_cast<int64_t>(marker.size()) || marker != kRar4Marker)
        return IoResult::success();

    int64_t position = kRar4Marker.size();
    bool seenMain = false;
    // Collected apart from the catalogue, so a read error midway returns with no members listed
    // rather than part of them.
    QList<RarMember> members;
    while (position + kBaseHeaderSize <= part.length()) {
        uint8_t base[kBaseHeaderSize];
        if (IoResult read = readExactly(part, position, base, kBaseHeaderSize); !read)
            return read;
        const ByteView baseView(base, kBaseHeaderSize);
        const uint8_t type = baseView.u8(2).value_or(0);
        const uint16_t flags = baseView.u16(3).value_or(0);
        const uint16_t headerSize = baseView.u16(5).value_or(0);
        // The lower bound makes every pass advance by at least 7 bytes, so the walk must end. The
        // upper one keeps the header read inside the part.
        if (headerSize < kBaseHeaderSize || position + headerSize > part.length())
            break;
        QByteArray header(headerSize, Qt::Uninitialized);
        if (IoResult read = readExactly(part, position, header.data(), headerSize); !read)
            return read;
        if (!headerCrcMatches(header))
            break;
        const std::optional<int64_t> dataSize = blockDataSize(ByteView(header), type, flags);
        if (!dataSize)
            break;
        const int64_t dataOffset = position + headerSize;

        if (type == MainHead) {
            if (flags & MhdPassword)
                return IoResult::success(); // encrypted headers: nothing can be listed
            catalogue.solid = flags & MhdSolid;
            seenMain = true;
        } else if (type == FileHead) {
            if (!seenMain || members.size() >= kMaxRarMembers)
                break;
            RarMember member;
            // The back ends find a member by this number, so a file header that fails to parse
            // ends the walk instead of being skipped, which would shift the numbers after it.
            member.index = static_cast<int>(members.size());
            if (!parseFileHeader(header, dataOffset, member))
                break;
            members.append(member);
        } else if (type == EndArcHead) {
            break;
        }
        // Compared by subtraction because dataOffset plus a size near INT64_MAX would overflow;
        // dataOffset is never past the end here. With length 1000 and dataOffset 900, 100 bytes
        // fit and 101 end the walk. A file member added just above stays listed even then.
        if (*dataSize > part.length() - dataOffset)
            break; // the data run past the end: nothing follows
        position = dataOffset + *dataSize;
    }
    catalogue.members = std::move(members);
    return IoResult::success();
}

} // namespace torvane
