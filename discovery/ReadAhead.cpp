/*
 * Reads one stretch of a file on a worker thread while the caller works on another. The caller's
 * start() fills in the request and raises m_pending, run() reads outside the lock and raises
 * m_done, and take() waits for that and swaps buffers. The request fields are written only while
 * no read is under way, which is why run() may use them unlocked.
 */
#include "discovery/ReadAhead.h"

#include "common/ScanBuffers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

namespace torvane {

namespace {

// pread() moves at most about 2 GiB per call; smaller pieces change nothing.
constexpr int64_t kReadPiece = int64_t{1} << 30;

} // namespace

FullRead ReadFully(int fd, uint8_t *to, int64_t offset, int64_t n)
{
    FullRead result;
    while (n > 0) {
        const ssize_t got = ::pread(fd, to, static_cast<size_t>(std::min(n, kReadPiece)), offset);
        if (got < 0) {
            // An interrupted call moved no bytes, so the same piece is tried again.
            if (errno == EINTR)
                continue;
            result.error = errno;
            return result;
        }
        if (got == 0) {
            result.endedEarly = true;
            return result;
        }
        to += got;
        offset += got;
        n -= got;
    }
    return result;
}

ReadAhead::ReadAhead(int64_t capacity) : m_capacity(capacity) {}

ReadAhead::~ReadAhead()
{
    if (!m_thread.joinable())
        return;
    {
        // run() looks at m_quit only between reads, so a read under way ends before the join
        // returns; after it no thread writes to the buffer.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
    KeepScanBuffer({std::move(m_buffer), m_capacity});
}

void ReadAhead::start(int fd, int64_t offset, int64_t n, int64_t kept)
{
    cancel();
    if (!m_buffer) {
        m_buffer = TakeScanBuffer(m_capacity).data;
        if (!m_buffer)
            throw std::bad_alloc();
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_fd = fd;
    m_offset = offset;
    m_n = std::min(n, m_capacity);
    // With n = 1000 and kept = 100, the thread reads 900 bytes to buffer position 100, and take()
    // fills in the first 100.
    m_kept = std::clamp<int64_t>(kept, 0, m_n);
    m_started = true;
    {
        // Taking the lock here also makes the fields set above visible to the thread.
        std::lock_guard lock(m_mutex);
        m_pending = true;
        m_done = false;
    }
    m_changed.notify_all();
}

FullRead ReadAhead::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_done; });
    return m_result;
}

FullRead ReadAhead::take(std::unique_ptr<uint8_t[]> &spare, int64_t keptFrom)
{
    const FullRead result = wait();
    m_started = false;
    // Must come before the swap, while `spare` still holds the earlier bytes.
    if (m_kept > 0)
        std::memcpy(m_buffer.get(), spare.get() + keptFrom, static_cast<size_t>(m_kept));
    std::swap(m_buffer, spare);
    return result;
}

void ReadAhead::cancel()
{
    if (m_started)
        wait();
    m_started = false;
}

void ReadAhead::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_quit; });
        if (m_quit)
            return;
        m_pending = false;
        // The fields of the read stay as they are until it is taken.
        lock.unlock();
        const FullRead result = ReadFully(m_fd, m_buffer.get() + m_kept, m_offset + m_kept, m_n - m_kept);
        lock.lock();
        m_result = result;
        m_done = true;
        m_changed.notify_all();
    }
}

} // namespace torvane
