#pragma once
// Unpacks RAR members with libarchive, reading the archive part
// in place. Entries are visited in order; asking for a later member goes on
// from where the last one ended, asking for an earlier one starts again.

#include "containers/ArchivePart.h"
#include "containers/LibarchiveStream.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace torvane {

class LibarchiveRarReader {
public:
    explicit LibarchiveRarReader(const ArchivePart &part);
    ~LibarchiveRarReader();
    LibarchiveRarReader(const LibarchiveRarReader &) = delete;
    LibarchiveRarReader &operator=(const LibarchiveRarReader &) = delete;

    // The content of the member at `index` among the archive's entries, or
    // nothing when libarchive fails on it or it yields more than the
    // `expectedSize` bytes its header declares. No CRC is checked here:
    // libarchive checks compressed members only, so the caller compares.
    std::optional<QByteArray> unpack(int index, int64_t expectedSize);
    // The same handed to `sink` block by block; false when libarchive
    // fails or the member yields more.
    bool stream(int index, int64_t expectedSize, MemberByteSink &sink);

    // libarchive's text for the last failure, for diagnostics.
    const QString &lastError() const { return m_stream.lastError(); }

private:
    LibarchiveStream m_stream;
};

} // namespace torvane
