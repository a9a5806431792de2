#pragma once
// Containers read by Debian's 7-Zip (`7zz`) out of process, for what
// libarchive does not read: NSIS installers, MSI and other compound files,
// DMG and HFS images, and whatever libarchive fails on. 7-Zip runs under
// the bounded runner, told the container's type, and writes members to its
// standard output: member names are only ever arguments to it.

#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/ContainerFormat.h"

#include <QHash>

namespace torvane {

// Limits of one 7-Zip run: a listing, or the members of one batch.
inline constexpr int kSevenZipTimeoutMs = 120 * 1000;
inline constexpr int64_t kSevenZipAddressSpace = int64_t{4} << 30;
inline constexpr int64_t kSevenZipListingBytes = int64_t{64} << 20;
// Members of known size are unpacked by the batch, one run for up to this
// many bytes or names, and split by their sizes.
inline constexpr int64_t kSevenZipBatchBytes = int64_t{64} << 20;
inline constexpr int kSevenZipBatchMembers = 256;

// Path of the 7zz program on PATH; empty when it is not installed.
QString FindSevenZip();

class SevenZipContainer final : public Container {
public:
    SevenZipContainer(ContainerFormat format, ContainerBytes bytes);

    // Lists the members; false (lastError() says why) when 7-Zip is
    // missing, cannot open the bytes as the format, or lists nothing.
    bool open();

    QString backendName() const override { return QStringLiteral("7-Zip"); }
    std::optional<QByteArray> unpack(const ContainerMember &member, int64_t maxSize) override;

private:
    QStringList baseArguments(const QString &command) const;
    bool unpackBatchFrom(const ContainerMember &first);
    std::optional<QByteArray> unpackAlone(const ContainerMember &member, int64_t cap);

    ContainerFormat m_format;
    ContainerBytes m_bytes;
    QString m_program;
    QString m_file;
    QHash<QString, int> m_nameCounts;
    QHash<int, QByteArray> m_batch;   // unpacked ahead, by member index
};

// The members of a `7zz l -slt -ba` listing, in order. Blocks of
// "Key = Value" lines separated by empty lines.
QList<ContainerMember> ParseSevenZipListing(const QByteArray &listing, int maxMembers, bool *cut = nullptr);

} // namespace torvane
