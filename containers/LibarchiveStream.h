#pragma once
// libarchive reading the first `length` bytes of an archive part in place,
// with only the readers a caller names. Entries are visited in order:
// asking for a later entry goes on from where the last one ended, asking
// for an earlier one starts again.

#include "containers/ArchivePart.h"
#include "containers/MemberByteSink.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct archive;
struct archive_entry;

namespace torvane {

struct ArchiveReadDeleter {
    void operator()(archive *a) const;
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadDeleter>;

class LibarchiveStream {
public:
    // Enables the formats and filters the caller trusts libarchive with.
    using FormatSetup = void (*)(archive *reader, int format);

    LibarchiveStream(const ArchivePart &part, int64_t length, FormatSetup setup, int format);
    ~LibarchiveStream();
    LibarchiveStream(const LibarchiveStream &) = delete;
    LibarchiveStream &operator=(const LibarchiveStream &) = delete;

    // The next entry's header; nothing at the end or when libarchive fails
    // (failed() then tells). Opens the archive on first use.
    std::optional<archive_entry *> nextEntry();
    // Positions at entry `index`, reopening when it lies behind.
    bool skipTo(int index);
    // The current entry's data, at most `cap` bytes; nothing when libarchive
    // fails or the entry holds more (`tooLarge` then says so). `declared`
    // is the entry's declared size (-1: none), reserved up to `cap`.
    std::optional<QByteArray> readData(int64_t cap, int64_t declared, const QString &tooLarge);
    // The same handed to `sink` block by block as libarchive decodes them;
    // false on failure. A sink that wants no more ends the read early.
    bool readData(int64_t cap, int64_t declared, const QString &tooLarge, MemberByteSink &sink);
    // Where the data readData() last gave lie, as they are, in the part:
    // known when libarchive handed every block of them straight from the
    // part's bytes, one after another (a stored member of an ISO image,
    // TAR or ZIP); nothing for decoded or scattered data.
    std::optional<int64_t> lastDataAt() const { return m_lastDataAt; }
    // Where the current entry's data begin in the part, when libarchive
    // hands their first block straight from the part's bytes; nothing for
    // decoded data or none. The block is kept: readData() on the same
    // entry starts with it.
    std::optional<int64_t> firstBlockAt();
    // Drops the reader: the next request starts from the first entry.
    void close();

    // True when the last nextEntry() ended on a failure, not at the end.
    bool failed() const { return m_failed; }
    // Entries read so far since the last (re)open.
    int entriesRead() const { return m_nextIndex; }
    // libarchive's text for the last failure, for diagnostics.
    const QString &lastError() const { return m_lastError; }

private:
    bool reopen();
    void fail(const char *fallback);
    // The part offset of a data block that lies in m_input, else nothing.
    std::optional<int64_t> partOffsetOf(const void *block, size_t size) const;

    friend struct LibarchiveCallbacks;
    const ArchivePart &m_part;
    int64_t m_length;
    FormatSetup m_setup;
    int m_format;
    ArchiveReader m_reader;
    int m_nextIndex = 0;
    int64_t m_position = 0;
    bool m_failed = false;
    std::unique_ptr<char[]> m_input;
    // The part's bytes in m_input: where they start, and how many.
    int64_t m_inputAt = 0;
    int64_t m_inputSize = 0;
    std::optional<int64_t> m_lastDataAt;
    // The current entry's first block, read by firstBlockAt() and not yet
    // handed over by readData().
    struct Block {
        int status = 0;
        const void *data = nullptr;
        size_t size = 0;
        int64_t offset = 0;
    };
    std::optional<Block> m_peeked;
    // The next data block: the one peeked at, else libarchive's next.
    Block nextBlock();
    QString m_lastError;
};

} // namespace torvane
