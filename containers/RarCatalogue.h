#pragma once
// The members of a RAR 1.5-4.x archive, read from its block headers. Only
// the headers are read; member data is left to the unpackers.

#include "containers/ArchivePart.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace torvane {

struct RarMember {
    int index = 0;             // position among the archive's file headers
    QString name;              // as stored, folders separated by backslashes
    QByteArray storedName;     // the header's name bytes
    uint16_t flags = 0;        // file header flags
    uint8_t hostOs = 0;        // 0 MS-DOS, 2 Win32, 3 Unix, ...
    uint8_t unpackVersion = 0; // 15, 20, 26, 29, ...
    uint8_t method = 0;        // 0x30 stored .. 0x35 best
    uint32_t attributes = 0;
    uint32_t crc = 0;          // CRC32 of the unpacked content
    int64_t packedSize = 0;
    int64_t unpackedSize = 0;
    int64_t dataOffset = 0;    // where the packed data starts within the archive
    bool isDirectory = false;
    bool isSymlink = false;
    bool isEncrypted = false;
    bool isSolid = false;      // continues the previous member's dictionary
    bool isSplit = false;      // continued from or in another volume
};

struct RarCatalogue {
    bool solid = false;        // the main header's solid flag
    QList<RarMember> members;  // in archive order
};

// Members listed at most: a crafted archive of empty headers would otherwise
// make the list grow with the archive (tens of millions in 2 GiB).
inline constexpr int kMaxRarMembers = 1 << 18;

// Stored method: the member's data are its bytes.
inline constexpr uint8_t kRarMethodStore = 0x30;

// Reads the block headers of the RAR archive at the start of `part`. An
// archive that is not RAR 1.5-4.x, or whose headers are encrypted, yields no
// members; a damaged header ends the walk with the members before it, and
// so does the member after the first kMaxRarMembers.
// Fails only on a read error, with its reason.
IoResult ReadRarCatalogue(const ArchivePart &part, RarCatalogue &catalogue);

// Decodes the RAR 2.x/3.x compact Unicode name that follows the narrow name
// in headers flagged as Unicode.
QString DecodeRarUnicodeName(const QByteArray &narrow, const QByteArray &encoded);

} // namespace torvane
