#include "containers/LibarchiveStream.h"

#include "containers/MemberSinks.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>

namespace torvane {

namespace {
// Large blocks: a stored member (ISO, TAR) passes through libarchive in as
// few callbacks as possible.
constexpr int64_t kReadBlockSize = 1024 * 1024;
}

void ArchiveReadDeleter::operator()(archive *a) const
{
    archive_read_free(a);
}

// libarchive pulls the archive part through these, so the source is read in
// place, at its offset, without a copy and never past the given length.
struct LibarchiveCallbacks {
    static la_ssize_t read(archive *a, void *data, const void **buffer)
    {
        auto *self = static_cast<LibarchiveStream *>(data);
        const int64_t want = std::min(kReadBlockSize, self->m_length - self->m_position);
        const PartRead read = want > 0 ? self->m_part.readAt(self->m_position, self->m_input.get(), want) : PartRead{};
        if (!read.ok()) {
            // libarchive's own error then names why, not just that, the read failed.
            archive_set_error(a, read.result.error, "%s", qUtf8Printable(read.result.describe()));
            return -1;
        }
        const int64_t n = read.count;
        self->m_inputAt = self->m_position;
        self->m_inputSize = n;
        self->m_position += n;
        *buffer = self->m_input.get();
        return static_cast<la_ssize_t>(n);
    }

    static la_int64_t skip(archive *, void *data, la_int64_t request)
    {
        auto *self = static_cast<LibarchiveStream *>(data);
        const int64_t step = std::clamp<int64_t>(request, 0, self->m_length - self->m_position);
        self->m_position += step;
        return step;
    }

    static la_int64_t seek(archive *, void *data, la_int64_t offset, int whence)
    {
        auto *self = static_cast<LibarchiveStream *>(data);
        int64_t base = 0;
        if (whence == SEEK_CUR)
            base = self->m_position;
        else if (whence == SEEK_END)
            base = self->m_length;
        const int64_t target = base + offset;
        if (target < 0 || target > self->m_length)
            return ARCHIVE_FATAL;
        self->m_position = target;
        return target;
    }
};

LibarchiveStream::LibarchiveStream(const ArchivePart &part, int64_t length, FormatSetup setup, int format)
    : m_part(part)
    , m_length(std::clamp<int64_t>(length, 0, part.length()))
    , m_setup(setup)
    , m_format(format)
    , m_input(new char[kReadBlockSize])
{
}

LibarchiveStream::~LibarchiveStream() = default;

void LibarchiveStream::fail(const char *fallback)
{
    const char *text = m_reader ? archive_error_string(m_reader.get()) : nullptr;
    m_lastError = QString::fromUtf8(text ? text : fallback);
    // A failed reader may be in any state; the next request starts afresh.
    m_reader.reset();
    m_peeked.reset();
}

void LibarchiveStream::close()
{
    m_reader.reset();
    m_peeked.reset();
}

bool LibarchiveStream::reopen()
{
    m_reader.reset(archive_read_new());
    m_peeked.reset();
    m_nextIndex = 0;
    m_position = 0;
    if (!m_reader) {
        m_lastError = QStringLiteral("out of memory");
        return false;
    }
    m_setup(m_reader.get(), m_format);
    archive_read_set_callback_data(m_reader.get(), this);
    archive_read_set_read_callback(m_reader.get(), &LibarchiveCallbacks::read);
    archive_read_set_skip_callback(m_reader.get(), &LibarchiveCallbacks::skip);
    archive_read_set_seek_callback(m_reader.get(), &LibarchiveCallbacks::seek);
    if (archive_read_open1(m_reader.get()) != ARCHIVE_OK) {
        fail("cannot open the archive");
        return false;
    }
    return true;
}

std::optional<archive_entry *> LibarchiveStream::nextEntry()
{
    m_failed = false;
    m_peeked.reset();
    if (!m_reader && !reopen()) {
        m_failed = true;
        return std::nullopt;
    }
    archive_entry *entry = nullptr;
    const int status = archive_read_next_header(m_reader.get(), &entry);
    if (status == ARCHIVE_OK || status == ARCHIVE_WARN) {
        ++m_nextIndex;
        return entry;
    }
    if (status != ARCHIVE_EOF) {
        m_failed = true;
        fail("cannot read the next entry");
    }
    return std::nullopt;
}

bool LibarchiveStream::skipTo(int index)
{
    // Only a peek was read of the current entry: it is read from there.
    if (m_reader && m_peeked && index == m_nextIndex - 1)
        return true;
    m_peeked.reset();
    if (!m_reader || index < m_nextIndex) {
        if (!reopen())
            return false;
    }
    while (m_nextIndex <= index) {
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(m_reader.get(), &entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            fail("no such entry");
            return false;
        }
        ++m_nextIndex;
    }
    return true;
}

std::optional<int64_t> LibarchiveStream::partOffsetOf(const void *block, size_t size) const
{
    // libarchive hands a block from our buffer as it is (no copy) or from
    // a buffer of its own (decoded, or joined across two reads). Only
    // the former lies in the part, where the buffer was read from.
    const char *const input = m_input.get();
    const char *const at = static_cast<const char *>(block);
    if (!at || at < input || at >= input + m_inputSize || static_cast<int64_t>(size) > input + m_inputSize - at)
        return std::nullopt;
    return m_inputAt + (at - input);
}

LibarchiveStream::Block LibarchiveStream::nextBlock()
{
    if (m_peeked) {
        const Block block = *m_peeked;
        m_peeked.reset();
        return block;
    }
    Block block;
    la_int64_t offset = 0;
    block.status = archive_read_data_block(m_reader.get(), &block.data, &block.size, &offset);
    block.offset = offset;
    return block;
}

std::optional<int64_t> LibarchiveStream::firstBlockAt()
{
    if (!m_reader)
        return std::nullopt;
    if (!m_peeked)
        m_peeked = nextBlock();
    if (m_peeked->status != ARCHIVE_OK || m_peeked->offset != 0 || m_peeked->size == 0)
        return std::nullopt;
    return partOffsetOf(m_peeked->data, m_peeked->size);
}

namespace {

// Hands `sink` `n` zero bytes (a hole); false when it wants no more.
bool HandZeros(MemberByteSink &sink, int64_t n)
{
    static const uint8_t zeros[64 * 1024] = {};
    for (; n > 0; n -= static_cast<int64_t>(sizeof zeros)) {
        if (!sink.take(ByteView(zeros, std::min<int64_t>(n, sizeof zeros))))
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> LibarchiveStream::readData(int64_t cap, int64_t declared, const QString &tooLarge)
{
    GatheredMember gathered;
    // Callers cap what they reserve, so a header that claims gigabytes
    // never reserves them.
    gathered.bytes.reserve(static_cast<qsizetype>(std::clamp<int64_t>(declared, 0, cap)));
    if (!readData(cap, declared, tooLarge, gathered))
        return std::nullopt;
    return std::move(gathered.bytes);
}

bool LibarchiveStream::readData(int64_t cap, int64_t declared, const QString &tooLarge, MemberByteSink &sink)
{
    m_lastDataAt.reset();
    if (!m_reader)
        return false;
    // Where the data start in the part, while every block so far follows
    // the one before there, with no hole between; `inPlace` is cleared by
    // the first that does not.
    std::optional<int64_t> start;
    int64_t placedEnd = 0;
    bool inPlace = true;
    int64_t handed = 0;
    // Blocks as libarchive holds them, handed over as they are: for a
    // stored member that is straight from the read buffer. A block past
    // the end so far follows a hole (sparse files), which reads as zeros.
    for (;;) {
        const Block next = nextBlock();
        const void *block = next.data;
        size_t size = next.size;
        const int64_t offset = next.offset;
        const int status = next.status;
        if (status == ARCHIVE_EOF) {
            // A hole at the end: the end's offset says how long. Past the
            // declared size it is no hole: libarchive's XAR reader gives
            // the running total of all entries read there.
            block = nullptr;
            size = 0;
            if (offset <= handed || (declared >= 0 && offset > declared))
                break;
        } else if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            fail("cannot read the entry's data");
            return false;
        }
        if (offset < handed || offset > cap || static_cast<int64_t>(size) > cap - offset) {
            if (offset < handed) {
                fail("the entry's data go backwards");
                return false;
            }
            m_lastError = tooLarge;
            close();
            return false;
        }
        const bool wanted = offset == handed || HandZeros(sink, offset - handed);
        handed = offset;
        if (status == ARCHIVE_EOF || !wanted)
            break;
        if (inPlace && size > 0) {
            const std::optional<int64_t> at = partOffsetOf(block, size);
            inPlace = at && offset == placedEnd && (!start || *start == *at - offset);
            if (inPlace) {
                start = *at - offset;
                placedEnd = offset + static_cast<int64_t>(size);
            }
        }
        handed += static_cast<int64_t>(size);
        if (size > 0 && !sink.take(ByteView(static_cast<const uint8_t *>(block), static_cast<int64_t>(size))))
            break;
    }
    if (inPlace && start && placedEnd == handed)
        m_lastDataAt = start;
    return true;
}

} // namespace torvane
