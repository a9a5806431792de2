#pragma once
// A byte range of a file read in place: the archive part of a source, which
// begins some way into the file and runs to its end.

#include "common/IoResult.h"
#include "common/UniqueFd.h"

#include <QString>

#include <cstdint>

namespace torvane {

// What a read gave: the bytes read (0 at the part's end), or why none could
// be read.
struct PartRead {
    int64_t count = 0;
    IoResult result;

    bool ok() const { return result.ok(); }
};

class ArchivePart {
public:
    ArchivePart() = default;
    ArchivePart(const ArchivePart &) = delete;
    ArchivePart &operator=(const ArchivePart &) = delete;

    // Opens `path` read-only and takes the bytes from `offset` to the end
    // (none when the file ends before `offset`). Fails with the reason when
    // the file cannot be opened or is no regular file.
    IoResult open(const QString &path, int64_t offset);

    // Takes `length` bytes at `data` as the whole part, borrowed: they must
    // outlive the part. Lets the archive readers run on bytes in memory.
    void openBytes(const uint8_t *data, int64_t length);

    const QString &path() const { return m_path; }
    int64_t offset() const { return m_offset; }
    int64_t length() const { return m_length; }

    // Reads up to `count` bytes at `position` (relative to the part) into
    // `buffer`; fewer only at the part's end. A failure after some bytes
    // were read gives those bytes: the next read meets it again.
    PartRead readAt(int64_t position, void *buffer, int64_t count) const;

private:
    UniqueFd m_fd;
    const uint8_t *m_bytes = nullptr;  // the part itself when opened on bytes
    bool m_inMemory = false;
    QString m_path;
    int64_t m_offset = 0;
    int64_t m_length = 0;
};

} // namespace torvane
