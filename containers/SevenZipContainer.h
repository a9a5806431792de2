#pragma once
// Containers read by Debian's 7-Zip (`7zz`) out of process, for what
// libarchive does not read: NSIS installers, MSI and other compound files,
// DMG and HFS images, and whatever libarchive fails on. 7-Zip runs under
// the bounded runner, told the container's type, and writes members to its
// standard output. A solid archive is unpacked by one run, so that no
// block is decoded once per member: to standard output, cut by the listed
// sizes (kept in a file, never in memory), when the listing gives every
// file's size but perhaps the last;
// else, and for what the stream cannot be trusted with, into the
// container's private folder, where only members whose names are plain
// relative paths are read and nothing else the run wrote is trusted. Once
// a run over several members fails, that run into the folder is the one
// fallback for the whole container: what it wrote whole is taken, what it
// names as failed is said, and nothing is asked member by member.

#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/ContainerFormat.h"
#include "containers/SevenZipListing.h"

#include <QHash>

#include <utility>

namespace torvane {

// Limits of one 7-Zip run: a listing, or the members of one batch.
inline constexpr int kSevenZipTimeoutMs = 120 * 1000;
inline constexpr int64_t kSevenZipAddressSpace = int64_t{4} << 30;
inline constexpr int64_t kSevenZipListingBytes = int64_t{64} << 20;
// Members of known size are unpacked by the batch, one run for up to this
// many bytes or names, and split by their sizes.
inline constexpr int64_t kSevenZipBatchBytes = int64_t{64} << 20;
inline constexpr int kSevenZipBatchMembers = 256;
// Bytes the one run into the private folder may write, together; each file
// is capped at the member limit of the first request. A run over either
// limit leaves nothing: members are then unpacked in batches, and a few
// on their own.
inline constexpr int64_t kSevenZipFolderBytes = int64_t{1} << 30;
// Bytes the one run to standard output may write, kept in a file of the
// container's private folder until the container goes; a larger solid
// archive goes to the folder as files.
inline constexpr int64_t kSevenZipStreamBytes = int64_t{512} << 20;
// Members unpacked on their own once a run over several has failed: past
// this, a container whose members all fail would cost a run (each parsing
// the whole container) per member.
inline constexpr int kSevenZipRunsAfterFailure = 4;

// Path of the 7zz program on PATH; empty when it is not installed.
QString FindSevenZip();

class SevenZipContainer final : public Container {
public:
    SevenZipContainer(ContainerFormat format, ContainerBytes bytes, int64_t maxFolderBytes = kSevenZipFolderBytes,
                      int64_t maxStreamBytes = kSevenZipStreamBytes);

    // Lists the members; false (lastError() says why) when 7-Zip is
    // missing, cannot open the bytes as the format, or lists nothing.
    bool open();

    QString backendName() const override { return QStringLiteral("7-Zip"); }
    // The member's part of the one run's output, or its file of the run
    // into the folder.
    std::optional<MemberFile> unpackedFile(const ContainerMember &member, int64_t maxSize) override;
    // The member's bytes in pieces: from the one run's output or the
    // folder's file, a batch's file, or 7-Zip's run for it alone.
    bool stream(const ContainerMember &member, int64_t maxSize, MemberByteSink &sink) override;

protected:
    std::optional<QByteArray> unpackWhole(const ContainerMember &member, int64_t maxSize) override;

private:
    // The one run over all members, to standard output or into the folder,
    // when it is worth it; tried once.
    void runOnce(int64_t maxSize);
    QStringList baseArguments(const QString &command) const;
    enum class BatchRun { NotWorthIt, Unpacked, Failed };
    BatchRun unpackBatchFrom(const ContainerMember &first);
    bool streamAlone(const ContainerMember &member, int64_t cap, MemberByteSink &sink);
    bool streamFile(const MemberFile &file, MemberByteSink &sink);
    bool wantsStream() const;
    bool unpackStream(int64_t maxFileSize);
    bool wantsUnpackOnce() const;
    bool namesFitAFolder() const;
    bool unpackOnce(int64_t maxFileSize);
    bool streamAfterFailure(const ContainerMember &member, int64_t maxSize, int64_t cap, MemberByteSink &sink);
    bool trustUnpacked(const QString &folder);
    // The member's file of the run into the folder handed over: true or
    // false when that settles the member, nothing when it is to be
    // unpacked another way.
    std::optional<bool> streamUnpacked(const ContainerMember &member, int64_t cap, MemberByteSink &sink);

    ContainerFormat m_format;
    ContainerBytes m_bytes;
    QString m_program;
    QString m_file;
    QHash<QString, int> m_nameCounts;
    // The last batch's file, and each member's part of it, by member index.
    QString m_batchFile;
    QHash<int, std::pair<int64_t, int64_t>> m_batchParts;
    bool m_solid = false;
    int64_t m_maxFolderBytes;
    int64_t m_maxStreamBytes;
    // The file holding the one run's standard output, and each member's
    // part of it, by member index.
    QString m_streamFile;
    QHash<int, std::pair<int64_t, int64_t>> m_streamParts;
    QHash<int, QString> m_streamRefused;   // members the run was cut at, and why
    bool m_triedUnpackOnce = false;
    QHash<int, QString> m_unpacked;   // files of the one run, by member index
    // Once a run over several members failed, the rest come from one run
    // into the folder, whatever fails in it; what it names as failed is
    // said with its words.
    bool m_runFailed = false;
    bool m_triedFallback = false;
    bool m_fallbackRan = false;
    int m_runsAfterFailure = 0;
    QHash<QString, QString> m_failedNames;
};

} // namespace torvane
