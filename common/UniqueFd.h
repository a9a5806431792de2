#pragma once
// Owns one raw file descriptor and closes it once.

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace torvane {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }

    // Gives up ownership without closing.
    int release() { return std::exchange(m_fd, -1); }
    // Closes the descriptor held (errors ignored) and takes `fd`.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and tells whether the close reported an error: a write
    // that the kernel deferred can fail only here. 0 or the errno value.
    int close()
    {
        if (m_fd < 0)
            return 0;
        const int result = ::close(release());
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd = -1;
};

} // namespace torvane
