#pragma once
// Writes RAR 4 archives with stored members (method 0x30) or members whose
// packed bytes are given as they are, and
// self-extracting sources made of an extractor-sized prefix and an archive.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace torvane::test {

struct RarWriterMember {
    QByteArray name;                // stored as given: use "\\" between folders
    QByteArray data;
    bool directory = false;
    bool encrypted = false;         // sets the password flag; data stay plain
    bool solid = false;             // sets the file header's solid flag
    uint8_t unpackVersion = 20;
    std::optional<uint32_t> crc;    // FILE_CRC to store instead of the real one
    std::optional<uint64_t> unpackedSize; // UNP_SIZE to claim (64-bit when large)
    uint8_t method = 0x30;          // METHOD; other than 0x30, `data` are the packed bytes
    // PACK_SIZE to claim: the caller writes the data past `data`.
    std::optional<uint32_t> packedSize = std::nullopt;
};

struct RarWriterOptions {
    bool solid = false;             // the main header's solid flag
    bool endBlock = true;
};

QByteArray WriteStoredRar(const QList<RarWriterMember> &members, const RarWriterOptions &options = {});

// The extractor module's size in the self-extracting sources we read.
inline constexpr qsizetype kSfxModuleSize = 96256;

// `prefix` padded (or cut) to `prefixSize` bytes, then `archive`. The padding
// starts with "MZ" like an extractor module.
QByteArray MakeSelfExtractingSource(const QByteArray &archive, const QByteArray &prefix = {},
                                    qsizetype prefixSize = kSfxModuleSize);

// CRC16 of a RAR 4 block header: the low half of the CRC32 of its bytes
// after the CRC field.
uint16_t RarHeaderCrc(const QByteArray &headerWithoutCrc);

} // namespace torvane::test
