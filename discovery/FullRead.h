#pragma once
// Reading a range of a file whole, however many pieces the system hands
// it over in.

#include <cstdint>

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

} // namespace torvane
