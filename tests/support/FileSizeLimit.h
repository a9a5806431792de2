#pragma once
// Limits the size of the files this process writes (RLIMIT_FSIZE), with
// SIGXFSZ ignored, so that a write past the limit fails with EFBIG as a full
// disk would fail it; both are as they were once it goes.

#include <csignal>
#include <cstdint>

#include <sys/resource.h>

namespace torvane::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(int64_t bytes)
    {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_old;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // The limit holds: the test can rely on writes failing past it.
    bool set() const { return m_set; }

private:
    struct rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace torvane::test
