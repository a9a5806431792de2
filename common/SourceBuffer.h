#pragma once
// Memory for a whole loaded source.

#include <cstddef>
#include <cstdint>

namespace torvane {

// An uninitialised, move-only byte buffer. Large buffers are anonymous
// mappings that ask for huge pages: filling a gigabyte of fresh 4 KiB pages
// costs several times more than reading the file into them.
class SourceBuffer {
public:
    SourceBuffer() = default;
    ~SourceBuffer();
    SourceBuffer(SourceBuffer &&other) noexcept;
    SourceBuffer &operator=(SourceBuffer &&other) noexcept;
    SourceBuffer(const SourceBuffer &) = delete;
    SourceBuffer &operator=(const SourceBuffer &) = delete;

    // Replaces the contents with `size` uninitialised bytes; false when the
    // memory cannot be had (the buffer is then empty).
    bool allocate(size_t size);
    void release();

    uint8_t *data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    uint8_t *m_data = nullptr;
    size_t m_size = 0;
    bool m_mapped = false;
};

} // namespace torvane
