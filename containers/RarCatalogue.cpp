#include "containers/RarCatalogue.h"

#include <QStringDecoder>

#include <zlib.h>

#include <array>

namespace torvane {

namespace {

constexpr std::array<uint8_t, 7> kRar4Marker{0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

enum BlockType : uint8_t {
    MainHead = 0x73,
    FileHead = 0x74,
    NewSubHead = 0x7A,
    EndArcHead = 0x7B,
};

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
constexpr int kBaseHeaderSize = 7;
constexpr int kFileHeaderFixedSize = 32;

uint16_t le16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool headerCrcMatches(const QByteArray &header)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(header.constData());
    const uLong crc = crc32(0L, bytes + 2, static_cast<uInt>(header.size() - 2));
    return (crc & 0xFFFF) == le16(bytes);
}

QString decodeName(const QByteArray &stored, uint16_t flags)
{
    if (flags & LhdUnicode) {
        const qsizetype nul = stored.indexOf('\0');
        if (nul >= 0)
            return DecodeRarUnicodeName(stored.left(nul), stored.mid(nul + 1));
        return QString::fromUtf8(stored);
    }
    // Narrow names are in the packing system's code page, which the header
    // does not name. UTF-8 when they are valid UTF-8 (Unix packers, ASCII),
    // else Latin-1, which keeps every byte and every ASCII extension intact.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(stored);
    if (!utf8.hasError())
        return name;
    return QString::fromLatin1(stored);
}

bool parseFileHeader(const QByteArray &header, int64_t dataOffset, RarMember &member)
{
    if (header.size() < kFileHeaderFixedSize)
        return false;
    const auto *h = reinterpret_cast<const uint8_t *>(header.constData());
    member.flags = le16(h + 3);
    uint64_t packed = le32(h + 7);
    uint64_t unpacked = le32(h + 11);
    member.hostOs = h[15];
    member.crc = le32(h + 16);
    member.unpackVersion = h[24];
    member.method = h[25];
    const uint16_t nameSize = le16(h + 26);
    member.attributes = le32(h + 28);
    int nameAt = kFileHeaderFixedSize;
    if (member.flags & LhdLarge) {
        if (header.size() < kFileHeaderFixedSize + 8)
            return false;
        packed |= static_cast<uint64_t>(le32(h + 32)) << 32;
        unpacked |= static_cast<uint64_t>(le32(h + 36)) << 32;
        nameAt += 8;
    }
    if (nameAt + nameSize > header.size())
        return false;
    if (packed > static_cast<uint64_t>(INT64_MAX) || unpacked > static_cast<uint64_t>(INT64_MAX))
        return false;
    member.packedSize = static_cast<int64_t>(packed);
    member.unpackedSize = static_cast<int64_t>(unpacked);
    member.storedName = header.mid(nameAt, nameSize);
    member.name = decodeName(member.storedName, member.flags);
    member.dataOffset = dataOffset;
    member.isDirectory = (member.flags & LhdDirectoryMask) == LhdDirectoryMask;
    member.isSymlink = member.hostOs == kHostUnix && (member.attributes & 0xF000) == 0xA000;
    member.isEncrypted = member.flags & LhdPassword;
    member.isSolid = member.flags & LhdSolid;
    member.isSplit = member.flags & (LhdSplitBefore | LhdSplitAfter);
    return true;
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
    const unsigned highByte = pos < encSize ? enc[pos++] : 0;
    unsigned flags = 0;
    int flagBits = 0;
    auto push = [&out](unsigned unit) { out.append(QChar(static_cast<char16_t>(unit & 0xFFFF))); };
    while (pos < encSize && out.size() < maxSize) {
        if (flagBits == 0) {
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
        case 2:
            if (pos + 1 >= encSize)
                return out;
            push(enc[pos] + (static_cast<unsigned>(enc[pos + 1]) << 8));
            pos += 2;
            break;
        case 3: {
            if (pos >= encSize)
                return out;
            unsigned length = enc[pos++];
            if (length & 0x80) {
                if (pos >= encSize)
                    return out;
                const unsigned correction = enc[pos++];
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

bool ReadRarCatalogue(const ArchivePart &part, RarCatalogue &catalogue)
{
    catalogue = {};
    std::array<uint8_t, kRar4Marker.size()> marker{};
    const int64_t got = part.readAt(0, marker.data(), marker.size());
    if (got < 0)
        return false;
    if (got != static_cast<int64_t>(marker.size()) || marker != kRar4Marker)
        return true;

    int64_t position = kRar4Marker.size();
    bool seenMain = false;
    QList<RarMember> members;
    while (position + kBaseHeaderSize <= part.length()) {
        uint8_t base[kBaseHeaderSize];
        if (part.readAt(position, base, kBaseHeaderSize) != kBaseHeaderSize)
            return false;
        const uint8_t type = base[2];
        const uint16_t flags = le16(base + 3);
        const uint16_t headerSize = le16(base + 5);
        if (headerSize < kBaseHeaderSize || position + headerSize > part.length())
            break;
        QByteArray header(headerSize, Qt::Uninitialized);
        if (part.readAt(position, header.data(), headerSize) != headerSize)
            return false;
        if (!headerCrcMatches(header))
            break;
        const auto *h = reinterpret_cast<const uint8_t *>(header.constData());

        int64_t dataSize = 0;
        if (type == FileHead || type == NewSubHead) {
            if (headerSize < kFileHeaderFixedSize)
                break;
            dataSize = le32(h + 7);
            if (flags & LhdLarge) {
                if (headerSize < kFileHeaderFixedSize + 8)
                    break;
                dataSize |= static_cast<int64_t>(le32(h + 32)) << 32;
            }
        } else if (flags & LongBlock) {
            if (headerSize < kBaseHeaderSize + 4)
                break;
            dataSize = le32(h + 7);
        }
        const int64_t dataOffset = position + headerSize;

        if (type == MainHead) {
            if (flags & MhdPassword)
                return true; // encrypted headers: nothing can be listed
            catalogue.solid = flags & MhdSolid;
            seenMain = true;
        } else if (type == FileHead) {
            if (!seenMain || members.size() >= kMaxRarMembers)
                break;
            RarMember member;
            member.index = static_cast<int>(members.size());
            if (!parseFileHeader(header, dataOffset, member))
                break;
            members.append(member);
        } else if (type == EndArcHead) {
            break;
        }
        if (dataSize > part.length() - dataOffset)
            break; // the data run past the end: nothing follows
        position = dataOffset + dataSize;
    }
    catalogue.members = std::move(members);
    return true;
}

} // namespace torvane
