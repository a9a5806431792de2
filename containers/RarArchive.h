#pragma once
// A RAR archive read from part of a file: lists its members and hands one
// member's bytes on in pieces as they are decoded. libarchive does the work: stored members in process,
// compressed ones in a bounded helper process; The Unarchiver takes over out
// of process where libarchive cannot read a member.

#include "containers/ArchivePart.h"
#include "containers/MemberByteSink.h"
#include "containers/RarCatalogue.h"
#include "containers/RarLibarchive.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace torvane {

// The largest member unpack() gathers in memory: 256 MiB, far above any
// movie a projector carries; larger members are refused before anything is
// allocated. stream() takes members of any size.
inline constexpr int64_t kMaxUnpackedMemberSize = int64_t{256} << 20;

enum class RarBackend { None, Libarchive, Unarchiver };

// A file error met while unpacking: on the source itself, or on the
// temporary copy of its archive part that unar reads.
struct RarFileError {
    QString path;
    int error = 0;  // an errno value
    bool temporaryFile = false;
};

class RarArchive {
public:
    RarArchive();
    ~RarArchive();
    RarArchive(const RarArchive &) = delete;
    RarArchive &operator=(const RarArchive &) = delete;

    // Opens the archive that starts `offset` bytes into `path` and lists its
    // members. Fails, with the reason, only on a file error; an archive that
    // cannot be read opens with no members.
    IoResult open(const QString &path, int64_t offset = 0);

    // Bytes from the archive's start to the end of the file.
    int64_t length() const { return m_part.length(); }
    const QList<RarMember> &members() const { return m_catalogue.members; }
    bool isSolid() const { return m_catalogue.solid; }

    // The unpacked content of `member`, its size and CRC32 checked; nothing
    // for folders, links, encrypted or split members, members larger than
    // `maxSize`, and members neither back end reads correctly.
    std::optional<QByteArray> unpack(const RarMember &member, int64_t maxSize = kMaxUnpackedMemberSize);
    // The same handed to `sink` in pieces; true once every byte was handed
    // over and its size and CRC32 checked, or when the sink wanted no more.
    // A back end that fails half way hands the member again from its first
    // byte after sink.restart(); a sink that cannot start again ends there.
    bool stream(const RarMember &member, int64_t maxSize, MemberByteSink &sink);

    // The back end that produced the last successful unpack (for tests and
    // diagnostics).
    RarBackend lastBackend() const { return m_lastBackend; }
    // Why the last unpack gave nothing, in a few words.
    const QString &lastFailure() const { return m_lastFailure; }
    // The file errors met since the last call, oldest first.
    QList<RarFileError> takeFileErrors();

private:
    // Notes `why` as the reason of the unpack under way, unless an earlier
    // step gave one.
    bool failed(const QString &why);
    bool needsUnarchiver(const RarMember &member) const;
    bool streamWithUnarchiver(const RarMember &member, MemberByteSink &sink);
    const QString &standaloneArchivePath();

    ArchivePart m_part;
    RarCatalogue m_catalogue;
    std::unique_ptr<LibarchiveRarReader> m_libarchive;
    struct ArchiveCopy;
    std::unique_ptr<ArchiveCopy> m_copy;
    RarBackend m_lastBackend = RarBackend::None;
    QString m_lastFailure;
    QList<RarFileError> m_fileErrors;
};

// CRC32 as RAR (and zlib) computes it.
uint32_t RarCrc32(const QByteArray &bytes);
// The CRC32 `crc` of the bytes before `bytes` carried on over them.
uint32_t RarCrc32(ByteView bytes, uint32_t crc);

} // namespace torvane
