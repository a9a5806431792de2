#pragma once
// Where a container's bytes are: a range of a file on disk, or a range of
// bytes in memory (a member unpacked from an outer container). In-process
// readers read the range in place; programs that take a path get the file
// itself when the range is all of it, else a copy in a private folder that
// is removed with this object.

#include "common/IoResult.h"
#include "containers/ArchivePart.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class QTemporaryDir;

namespace torvane {

// A path made for a program, or why it could not be made.
struct PreparedPath {
    QString path;  // empty on failure
    IoResult result;

    explicit operator bool() const { return result.ok(); }
    const QString &operator*() const { return path; }
};

class ContainerBytes {
public:
    // [offset, offset + length) of the file at `path`.
    static ContainerBytes InFile(const QString &path, int64_t offset, int64_t length);
    // [offset, offset + length) of `bytes` (shared, not copied).
    static ContainerBytes InMemory(const QByteArray &bytes, int64_t offset, int64_t length);

    ContainerBytes(ContainerBytes &&) noexcept;
    ContainerBytes &operator=(ContainerBytes &&) noexcept;
    ~ContainerBytes();

    int64_t length() const { return m_length; }

    // The same range once more, without this one's copy or folder: for the
    // next back end when one fails.
    ContainerBytes sameRange() const;

    // Opens `part` on the range; the file's error when it cannot. The
    // part runs to the end of the file for file ranges: readers clamp to
    // length().
    IoResult openPart(ArchivePart &part) const;

    // The file and offset where the range starts, when it is a file's
    // range that runs to the file's end: readers that take a file and an
    // offset read it in place.
    std::optional<std::pair<QString, int64_t>> fileTail() const;

    // A file holding exactly the range, for programs that take a path; the
    // reason when the copy cannot be written.
    PreparedPath asFile();

    // A private folder, made on first use and removed with this object,
    // for programs that unpack into a folder; the reason when it cannot be.
    PreparedPath privateFolder();

private:
    ContainerBytes() = default;
    IoResult writeCopy(const QString &target) const;

    QString m_path;
    QByteArray m_bytes;
    int64_t m_offset = 0;
    int64_t m_length = 0;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_copy;
};

} // namespace torvane
