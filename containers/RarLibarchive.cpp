#include "containers/RarLibarchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>

namespace torvane {

namespace {
constexpr int64_t kReadBlockSize = 64 * 1024;
}

void ArchiveReadDeleter::operator()(archive *a) const
{
    archive_read_free(a);
}

// libarchive pulls the archive part through these, so the source is read in
// place, at its offset, without a copy.
struct LibarchiveCallbacks {
    static la_ssize_t read(archive *, void *data, const void **buffer)
    {
        auto *self = static_cast<LibarchiveRarReader *>(data);
        const int64_t n = self->m_part.readAt(self->m_position, self->m_input.get(), kReadBlockSize);
        if (n < 0)
            return -1;
        self->m_position += n;
        *buffer = self->m_input.get();
        return static_cast<la_ssize_t>(n);
    }

    static la_int64_t skip(archive *, void *data, la_int64_t request)
    {
        auto *self = static_cast<LibarchiveRarReader *>(data);
        const int64_t step = std::clamp<int64_t>(request, 0, self->m_part.length() - self->m_position);
        self->m_position += step;
        return step;
    }

    static la_int64_t seek(archive *, void *data, la_int64_t offset, int whence)
    {
        auto *self = static_cast<LibarchiveRarReader *>(data);
        int64_t base = 0;
        if (whence == SEEK_CUR)
            base = self->m_position;
        else if (whence == SEEK_END)
            base = self->m_part.length();
        const int64_t target = base + offset;
        if (target < 0 || target > self->m_part.length())
            return ARCHIVE_FATAL;
        self->m_position = target;
        return target;
    }
};

LibarchiveRarReader::LibarchiveRarReader(const ArchivePart &part)
    : m_part(part)
    , m_input(new char[kReadBlockSize])
    , m_output(new char[kReadBlockSize])
{
}

LibarchiveRarReader::~LibarchiveRarReader() = default;

void LibarchiveRarReader::fail(const char *fallback)
{
    const char *text = m_reader ? archive_error_string(m_reader.get()) : nullptr;
    m_lastError = QString::fromUtf8(text ? text : fallback);
    // A failed reader may be in any state; the next request starts afresh.
    m_reader.reset();
}

bool LibarchiveRarReader::reopen()
{
    m_reader.reset(archive_read_new());
    m_nextIndex = 0;
    m_position = 0;
    if (!m_reader) {
        m_lastError = QStringLiteral("out of memory");
        return false;
    }
    // Only the RAR reader: no other format parser sees the bytes.
    archive_read_support_format_rar(m_reader.get());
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

bool LibarchiveRarReader::skipTo(int index)
{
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

std::optional<QByteArray> LibarchiveRarReader::unpack(int index, int64_t expectedSize)
{
    if (expectedSize < 0)
        return std::nullopt;
    if (!skipTo(index))
        return std::nullopt;
    QByteArray content;
    // The caller has capped the declared size, so a header that claims
    // gigabytes never reserves them.
    content.reserve(static_cast<qsizetype>(expectedSize));
    for (;;) {
        const la_ssize_t n = archive_read_data(m_reader.get(), m_output.get(), kReadBlockSize);
        if (n < 0) {
            fail("cannot read the entry's data");
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (content.size() + n > expectedSize) {
            m_lastError = QStringLiteral("more data than the header declares");
            m_reader.reset();
            return std::nullopt;
        }
        content.append(m_output.get(), static_cast<qsizetype>(n));
    }
    return content;
}

} // namespace torvane
