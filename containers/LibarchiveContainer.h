#pragma once
// Containers read by libarchive in this process: ZIP, 7z, RAR 5, CAB,
// ISO 9660, TAR (plain or compressed), XAR, LZH, and single gzip, bzip2 and
// xz streams. Only the reader of the container's own format sees the bytes.

#include "containers/ArchivePart.h"
#include "containers/Container.h"
#include "containers/ContainerBytes.h"
#include "containers/ContainerFormat.h"
#include "containers/LibarchiveStream.h"

#include <memory>

namespace torvane {

// True when libarchive is asked to read `format` here.
bool LibarchiveReads(ContainerFormat format);

class LibarchiveContainer final : public Container {
public:
    LibarchiveContainer(ContainerFormat format, ContainerBytes bytes);
    ~LibarchiveContainer() override;

    // Lists the members; false (lastError() says why) when libarchive
    // cannot open the bytes as the format or lists nothing.
    bool open();

    QString backendName() const override { return QStringLiteral("libarchive"); }
    // Fastest in archive order: a later member goes on from the last one.
    std::optional<QByteArray> unpack(const ContainerMember &member, int64_t maxSize) override;
    std::optional<int64_t> lastUnpackedAt() const override { return m_lastUnpackedAt; }

private:
    ContainerFormat m_format;
    ContainerBytes m_bytes;
    ArchivePart m_part;
    std::unique_ptr<LibarchiveStream> m_stream;
    std::optional<int64_t> m_lastUnpackedAt;
};

} // namespace torvane
