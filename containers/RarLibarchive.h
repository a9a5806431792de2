#pragma once
// Unpacks RAR members with libarchive, reading the archive part
// in place. Entries are visited in order; asking for a later member goes on
// from where the last one ended, asking for an earlier one starts again.

#include "containers/ArchivePart.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct archive;

namespace torvane {

struct ArchiveReadDeleter {
    void operator()(archive *a) const;
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadDeleter>;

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

    // libarchive's text for the last failure, for diagnostics.
    const QString &lastError() const { return m_lastError; }

private:
    bool reopen();
    bool skipTo(int index);
    void fail(const char *fallback);

    friend struct LibarchiveCallbacks;
    const ArchivePart &m_part;
    ArchiveReader m_reader;
    int m_nextIndex = 0;
    int64_t m_position = 0;
    // libarchive keeps decoding from the block the read callback handed
    // it, so unpacked data go to a buffer of their own.
    std::unique_ptr<char[]> m_input;
    std::unique_ptr<char[]> m_output;
    QString m_lastError;
};

} // namespace torvane
