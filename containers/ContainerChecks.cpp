/*
 * Decides whether bytes that look like a container's signature really belong to one, and records
 * each accepted place in a SpotList. CheckSignatureAt() handles signatures met anywhere during a
 * search: it picks a check by the first byte, and the check then tests header fields around the
 * match. CheckStartAndEnd() covers formats tested only at fixed places. Field reads give
 * optionals, so a header running past the available bytes is refused like one with wrong values.
 * The innoSeen flag belongs to the caller and has to be kept across calls for the same source.
 */
#include "containers/ContainerChecks.h"

#include "common/WindowedReads.h"
#include "containers/ExecutableOverlay.h"
#include "containers/HeaderFields.h"
#include "containers/MailChecks.h"
#include "containers/RarSignatureCheck.h"
#include "containers/WebCacheChecks.h"

#include <optional>

namespace torvane {

namespace {

constexpr int64_t kIsoDescriptorOffset = 0x8000;
// The fixed part only; a comment of up to 65535 bytes may follow it.
constexpr int64_t kZipEndRecordSize = 22;
constexpr int64_t kZip64EndRecordSize = 56;
constexpr int64_t kZip64LocatorSize = 20;
constexpr int64_t kTarHeaderSize = 512;
constexpr int64_t kDmgTrailerSize = 512;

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
    // The checksum covers the 20 bytes from offset 12: next-header offset, size and that header's
    // own CRC. A chance match of the six signature bytes is very unlikely to pass it.
    if (Crc32Of(b, at + 12, 20) != *crc)
        return;
    const int64_t room = b.size() - at;
    // Both values are compared with the room before they are added, so the 64-bit sum cannot wrap
    // round. With 1000 bytes of room, offset 900 and size 60 give 32 + 900 + 60 = 992, which fits
    // and becomes the spot's length.
    if (*nextOffset > static_cast<uint64_t>(room) || *nextSize > static_cast<uint64_t>(room)
        || 32 + *nextOffset + *nextSize > static_cast<uint64_t>(room))
        return;  // cut short: no reader opens it
    spots.add(ContainerFormat::SevenZip, at, static_cast<int64_t>(32 + *nextOffset + *nextSize));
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
    // The reserved fields must be zero and the version 1.3. A cabinet cannot be smaller than its
    // 36-byte fixed header, and its file list has to start inside it. The folder count only has to
    // be readable.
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
    // Only the low four flag bits may be set. The data length counts the 28-byte first header
    // itself, so a smaller value is impossible.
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
    // The sector size is tied to the major version: 2^9 = 512 bytes for 3, 2^12 = 4096 bytes for
    // 4. The spot gets no length, as none is worked out here.
    if ((*major == 3 && *sectorShift == 9) || (*major == 4 && *sectorShift == 12))
        spots.add(ContainerFormat::Compound, at);
}

template <class Bytes>
void CheckIso(const Bytes &b, int64_t standard, SpotList &spots)
{
    // "CD001" of the primary volume descriptor, 16 sectors in.
    const int64_t descriptor = standard - 1;
    // The type byte stands just before "CD001". A match at 0x8001 gives a descriptor at 0x8000 and
    // an image starting at 0.
    const int64_t at = descriptor - kIsoDescriptorOffset;
    if (at < 0 || b.u8(descriptor) != 1 || b.u8(standard + 5) != 1)
        return;
    const auto blocks = b.u32(descriptor + 80);
    const auto blockSize = b.u16(descriptor + 128);
    // The length stays -1 when the volume's size fields are missing or implausible; the image is
    // still reported. Otherwise 1000 blocks of 2048 bytes give 2048000, multiplied in 64 bits
    // because the product can exceed 32.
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
    // Reads the stored checksum as octal text. Spaces and NULs before the digits are skipped, and
    // one after them ends the number; any other character refuses the header. "000644" followed by
    // NUL gives 6 * 64 + 4 * 8 + 4 = 420.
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
    // The checksum field counts as eight spaces, since the sum was made before the field was
    // filled in.
    for (int i = 0; i < kTarHeaderSize; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : header[i];
    return digits > 0 && sum == stored;
}

template <class Bytes>
void CheckTar(const Bytes &b, int64_t magic, SpotList &spots)
{
    // The magic stands 257 bytes into the header. It is followed by NUL in POSIX archives and by a
    // space in GNU ones. Headers of later members pass the same tests, so they are offered as
    // spots too.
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
    // The CRC covers just the two stream flag bytes, of which the first has to be zero.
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
    // After the level digit comes either the first block's magic number or, for empty content, the
    // end-of-stream one. Requiring one of them matters because "BZh" and a digit can easily occur
    // in other data.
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
    // Archives split over several disks and archives without entries are refused. The latter have
    // no central directory header for the signature test further down.
    if (!disk || *disk != 0 || !cdDisk || *cdDisk != 0 || !entriesHere || !entries
        || *entriesHere != *entries || *entries == 0 || !cdSize32 || !cdOffset32 || !commentLength)
        return;
    const int64_t archiveEnd = end + kZipEndRecordSize + *commentLength;
    if (archiveEnd > b.size())
        return;
    uint64_t cdSize = *cdSize32;
    uint64_t cdOffset = *cdOffset32;
    int64_t cdEnd = end;
    // A field filled with ones says that the real value is in the ZIP64 record.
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
        // With ZIP64 the central directory ends where that record starts, not at the ordinary end
        // record.
        cdEnd = record;
    }
    // Compared while still unsigned, so that the casts below cannot turn a huge value negative.
    if (cdSize > static_cast<uint64_t>(cdEnd) || cdOffset > static_cast<uint64_t>(cdEnd))
        return;
    const int64_t cdStart = cdEnd - static_cast<int64_t>(cdSize);
    if (!BytesAt(b, cdStart, "PK\x01\x02"))
        return;
    // Bytes in front of the archive show up as a difference. With cdEnd 1000, size 200 and offset
    // 700, the directory starts at 800 and the archive at 100; had the offset been adjusted to
    // 800, the archive would start at 0.
    const int64_t start = cdStart - static_cast<int64_t>(cdOffset);
    if (start < 0)
        return;
    spots.add(ContainerFormat::Zip, start, archiveEnd - start);
}

// ---- Formats checked only where a container is expected to start ----

template <class Bytes>
void CheckAtStart(const Bytes &b, int64_t at, SpotList &spots)
{
    // This signature opens each member of a ZIP, so it marks an archive only where one is expected
    // to begin.
    if (BytesAt(b, at, "PK\x03\x04"))
        spots.add(ContainerFormat::Zip, at);
    const auto gzipFlags = b.u8(at + 3);
    // The top three flag bits are reserved and have to be zero.
    if (BytesAt(b, at, "\x1F\x8B\x08") && gzipFlags && (*gzipFlags & 0xE0) == 0)
        spots.add(ContainerFormat::Gzip, at);
    // The method is five characters at offset 2, such as "-lh5-": the digit is at 5 and the
    // closing dash at 6. The header level at 20 goes up to 3.
    if (BytesAt(b, at + 2, "-lh") || BytesAt(b, at + 2, "-lz")) {
        const auto method = b.u8(at + 5);
        const auto level = b.u8(at + 20);
        if (BytesAt(b, at + 6, "-") && method && level && *level <= 3)
            spots.add(ContainerFormat::Lzh, at);
    }
    // The volume header lies 1024 bytes in: "H+" with version 4, "HX" with version 5, or "BD" for
    // plain HFS.
    if (BytesAt(b, at + 1024, "H+\x00\x04") || BytesAt(b, at + 1024, "HX\x00\x05") || BytesAt(b, at + 1024, "BD"))
        spots.add(ContainerFormat::Hfs, at);
}

template <class Bytes>
void CheckDmg(const Bytes &b, SpotList &spots)
{
    // This format is recognised by its last 512 bytes, whose big-endian fields give version 4 and
    // the trailer's own size. The spot covers the whole source.
    const int64_t trailer = b.size() - kDmgTrailerSize;
    if (trailer < 0 || !BytesAt(b, trailer, "koly"))
        return;
    if (BigEndian32(b, trailer + 4) == 4u && BigEndian32(b, trailer + 8) == 512u)
        spots.add(ContainerFormat::Dmg, 0, b.size());
}

} // namespace

// Checks the signature that starts at `i` of `here`, if one does: at `at`
// of `bytes`, which `here` is part of.
template <class Bytes>
void CheckSignatureAt(ByteView here, int64_t i, const Bytes &bytes, int64_t at, SpotList &spots, bool &innoSeen)
{
    // `i` has to lie inside `here`. Signatures are compared within `here`, but the checks read
    // `bytes` at `at`, because many fields lie before the match or far behind it.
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
            // Set even if CheckInno() then refuses: it looks only at the start of the source, so
            // another marker would get the same answer.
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
        // The literal is split because "\xFD7" would be read as one longer hex escape.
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
    // A self-extractor carries its archive behind the program, so the start checks are run again
    // there.
    if (const auto overlay = ExecutableOverlayOffset(bytes))
        CheckAtStart(bytes, *overlay, spots);
    CheckDmg(bytes, spots);
    CheckMailAtStart(bytes, spots);
    CheckWebCacheAtStart(bytes, spots);
    CheckWebCacheAtEnd(bytes, spots);
}

// The templates are defined in this source file, so a new kind of byte source needs its own lines
// here.
template void CheckSignatureAt(ByteView, int64_t, const ByteView &, int64_t, SpotList &, bool &);
template void CheckSignatureAt(ByteView, int64_t, const WindowedReads &, int64_t, SpotList &, bool &);
template void CheckStartAndEnd(const ByteView &, SpotList &);
template void CheckStartAndEnd(const WindowedReads &, SpotList &);

} // namespace torvane
