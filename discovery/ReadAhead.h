#pragma once
// Reads the next piece of a file on a thread of its own while the caller
// searches the piece before: the copy out of the system's cache and the
// search then take two cores instead of one after the other.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace torvane {

// What reading [offset, offset + n) of a file came to: all of it, a
// read error (errno), or the file ending before n bytes (it shrank).
struct FullRead {
    int error = 0;
    bool endedEarly = false;
    explicit operator bool() const { return error == 0 && !endedEarly; }
};

// Reads [offset, offset + n) of `fd` into `to`, retrying short reads.
FullRead ReadFully(int fd, uint8_t *to, int64_t offset, int64_t n);

class ReadAhead {
public:
    // `capacity`: the most bytes one read takes.
    explicit ReadAhead(int64_t capacity);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Starts reading [offset, offset + n) of `fd` (n <= capacity) into the
    // buffer, once an earlier read has ended; its first `kept` bytes are
    // not read but copied at take() from the buffer handed in, which holds
    // them already.
    void start(int fd, int64_t offset, int64_t n, int64_t kept = 0);
    // True when the read started last is of [offset, offset + n).
    bool reading(int64_t offset, int64_t n) const { return m_started && m_offset == offset && m_n == n; }
    // Waits for the read started last and hands over its buffer in
    // exchange for `spare` (of the same capacity), whose bytes from
    // `keptFrom` on are the read's first `kept` ones.
    FullRead take(std::unique_ptr<uint8_t[]> &spare, int64_t keptFrom = 0);
    // Waits for a read under way, if any, and forgets it.
    void cancel();

private:
    void run();
    FullRead wait();

    std::unique_ptr<uint8_t[]> m_buffer;
    int64_t m_capacity;
    bool m_started = false;     // a read was started and not yet taken
    int m_fd = -1;
    int64_t m_offset = 0;
    int64_t m_n = 0;
    int64_t m_kept = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_pending = false;     // a read waits for the thread
    bool m_done = false;        // the thread finished the read
    bool m_quit = false;
    FullRead m_result;
    std::thread m_thread;
};

} // namespace torvane
