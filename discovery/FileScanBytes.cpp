#include "discovery/FileScanBytes.h"

#include "common/RegularFile.h"
#include "common/ScanBuffers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace torvane {

namespace {

bool SameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

FileScanBytes::Buffer::~Buffer()
{
    KeepScanBuffer({std::move(data), capacity});
}

void FileScanBytes::Buffer::reserve(int64_t n, int64_t filled)
{
    if (n > capacity) {
        KeepScanBuffer({std::move(data), capacity});
        ScanBuffer fresh = TakeScanBuffer(n, filled);
        if (!fresh.data)
            throw std::bad_alloc();
        data = std::move(fresh.data);
        capacity = n;
    }
}

FileScanBytes::Opened FileScanBytes::open(const QString &path)
{
    RegularFile file = OpenRegularFile(path);
    if (file.error == kNotRegularFile) {
        m_error = file.error;
        return Opened::Failed;
    }
    // A missing or unreadable source was reported when its kind was probed.
    if (!file)
        return Opened::NotASource;
    m_fd = std::move(file.fd);
    if (::fstat(m_fd.get(), &m_opened) != 0) {
        m_error = errno;
        return Opened::Failed;
    }
    if (m_opened.st_size <= 0)
        return Opened::NotASource;
    m_length = m_opened.st_size;
    // The kernel reads ahead further for a file read from start to end; one
    // read in a single stretch gains nothing from it.
    if (m_length > kStep + kOverlap)
        ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return Opened::Yes;
}

FileScanBytes::Opened FileScanBytes::open(const QString &path, const ByteRange &range)
{
    const Opened opened = open(path);
    if (opened != Opened::Yes)
        return opened;
    if (range.offset < 0 || range.length <= 0 || range.length > m_length - range.offset) {
        m_changed = range.length > 0;
        return range.length > 0 ? Opened::Failed : Opened::NotASource;
    }
    m_base = range.offset;
    m_length = range.length;
    return Opened::Yes;
}

int64_t FileScanBytes::clipped(int64_t offset, int64_t wanted) const
{
    return std::max<int64_t>(0, std::min(wanted, m_length - offset));
}

bool FileScanBytes::readExactly(uint8_t *to, int64_t offset, int64_t n)
{
    return noted(ReadFully(m_fd.get(), to, m_base + offset, n));
}

bool FileScanBytes::noted(const FullRead &read)
{
    if (read.error != 0)
        m_error = read.error;
    if (read.endedEarly)
        m_changed = true;
    return static_cast<bool>(read);
}

void FileScanBytes::passOver(QList<ByteRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange &a, const ByteRange &b) { return a.offset < b.offset; });
    m_passedOver.clear();
    for (const ByteRange &range : ranges) {
        const int64_t begin = std::clamp<int64_t>(range.offset, 0, m_length);
        const int64_t end = std::clamp<int64_t>(range.offset + std::max<int64_t>(range.length, 0), begin, m_length);
        if (begin == end)
            continue;
        if (!m_passedOver.isEmpty() && begin <= m_passedOver.last().offset + m_passedOver.last().length) {
            ByteRange &last = m_passedOver.last();
            last.length = std::max(last.offset + last.length, end) - last.offset;
        } else {
            m_passedOver.push_back({begin, end - begin});
        }
    }
}

int64_t FileScanBytes::nextUnskipped(int64_t offset) const
{
    // The first range that ends after `offset`: ranges are apart, so past
    // its end no range goes on.
    const auto range = std::upper_bound(m_passedOver.begin(), m_passedOver.end(), offset,
                                        [](int64_t at, const ByteRange &r) { return at < r.offset + r.length; });
    return range != m_passedOver.end() && range->offset <= offset ? range->offset + range->length : offset;
}

int64_t FileScanBytes::nextSkipped(int64_t offset) const
{
    const auto range = std::upper_bound(m_passedOver.begin(), m_passedOver.end(), offset,
                                        [](int64_t at, const ByteRange &r) { return at < r.offset; });
    return range != m_passedOver.end() ? range->offset : m_length;
}

int64_t FileScanBytes::stretchSize(int64_t offset) const
{
    // Short before a range passed over: a few bytes past it, for what
    // straddles its start, but not the range itself.
    return clipped(offset, std::min(kStep + kOverlap, nextSkipped(offset) - offset + kOverlap));
}

int64_t FileScanBytes::nextData(int64_t offset)
{
    // A hole reads as zeros, which hold no signature: a disk image is
    // searched only where it has data. Where the file system cannot tell,
    // all of the file is data.
    for (;;) {
        offset = nextUnskipped(offset);
        if (offset >= m_length)
            return m_length;
        // What is left fits in one stretch: a hole in it costs less to read
        // than to look for (a small file would cost two calls more).
        if (m_length - offset <= kStep + kOverlap)
            return offset;
        if (offset >= m_data.offset && offset - m_data.offset < m_data.length)
            return offset;
        const off_t found = ::lseek(m_fd.get(), m_base + offset, SEEK_DATA);
        if (found < 0)
            return errno == ENXIO ? m_length : offset;
        // Where this data ends: no hole is looked for again before it, which
        // for a file without holes is its end (a call each stretch costs a
        // few microseconds on a virtual machine).
        const off_t hole = ::lseek(m_fd.get(), found, SEEK_HOLE);
        m_data = hole > found ? ByteRange{found - m_base, hole - found} : ByteRange{};
        const int64_t data = std::min<int64_t>(found - m_base, m_length);
        if (data == offset || nextUnskipped(data) == data)
            return data;
        offset = data;
    }
}

ScanSpan FileScanBytes::stretch(int64_t from, int64_t *step)
{
    *step = 0;
    if (failed())
        return {};
    const int64_t offset = nextData(from);
    if (offset >= m_length) {
        *step = m_length - from;
        return {m_stretch.data.get(), 0, m_length};
    }
    const int64_t size = stretchSize(offset);
    m_stretch.reserve(kStep + kOverlap, size);
    const int64_t before = m_stretch.offset;
    const int64_t beforeSize = m_stretch.size;
    m_stretch.size = 0;
    // A stretch asked for again (a first look at the start before the
    // scan) is held already.
    const bool held = before == offset && beforeSize == size;
    if (!held) {
        uint8_t *to = m_stretch.data.get();
        // What the last stretch read beyond its step is kept, not read again.
        int64_t kept = 0;
        if (beforeSize > 0 && offset > before && offset < before + beforeSize) {
            kept = std::min(before + beforeSize - offset, size);
            std::memmove(to, to + (offset - before), static_cast<size_t>(kept));
        }
        if (!readExactly(to + kept, offset + kept, size - kept))
            return {};
    }
    m_stretch.offset = offset;
    m_stretch.size = size;
    const bool last = offset + size == m_length;
    // The step ends where the overlap begins, or where bytes passed over do.
    const int64_t stepEnd = std::min(last ? m_length : offset + size - kOverlap, nextSkipped(offset));
    *step = stepEnd - from;
    return {m_stretch.data.get(), size, offset};
}

bool FileScanBytes::holds(int64_t offset, int64_t wanted) const
{
    const int64_t n = clipped(offset, wanted);
    return m_stretch.covers(offset, n) || m_candidate.covers(offset, n);
}

ScanSpan FileScanBytes::bytesAt(int64_t offset, int64_t wanted)
{
    const int64_t n = clipped(offset, wanted);
    if (n <= 0 || failed())
        return {};
    for (const Buffer *held : {&m_stretch, &m_candidate}) {
        if (held->covers(offset, n))
            return {held->data.get() + (offset - held->offset), n, offset};
    }
    m_candidate.size = 0;
    m_candidate.reserve(n, n);
    if (!readExactly(m_candidate.data.get(), offset, n))
        return {};
    m_candidate.offset = offset;
    m_candidate.size = n;
    return {m_candidate.data.get(), n, offset};
}

bool FileScanBytes::readInto(int64_t offset, int64_t n, uint8_t *to)
{
    if (failed() || offset < 0 || n < 0 || clipped(offset, n) < n)
        return false;
    for (const Buffer *held : {&m_stretch, &m_candidate}) {
        if (held->covers(offset, n)) {
            std::memcpy(to, held->data.get() + (offset - held->offset), static_cast<size_t>(n));
            return true;
        }
    }
    return readExactly(to, offset, n);
}

bool FileScanBytes::stillAsOpened()
{
    struct stat now {};
    if (::fstat(m_fd.get(), &now) != 0) {
        m_error = errno;
        return false;
    }
    if (now.st_size != m_opened.st_size || !SameTime(now.st_mtim, m_opened.st_mtim))
        m_changed = true;
    return !m_changed;
}

} // namespace torvane
