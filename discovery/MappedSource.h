#pragma once
// A source file mapped read-only, for the passes that need random access to
// all of it (where containers and projector layouts sit) without holding a
// copy: the system pages the bytes in as they are read.

#include "common/ByteView.h"

#include <QString>

#include <cstddef>

namespace torvane {

class MappedSource {
public:
    MappedSource() = default;
    ~MappedSource();
    MappedSource(const MappedSource &) = delete;
    MappedSource &operator=(const MappedSource &) = delete;

    // Maps the regular file at `path`; the error (errno, or
    // kNotRegularFile) when it cannot. An empty file maps to no bytes.
    int map(const QString &path);

    ByteView bytes() const { return ByteView(m_data, static_cast<int64_t>(m_size)); }

    // Lets the pages before `offset` go: a sweep over a large file then
    // holds only a few of them at a time. Read again, they come back from
    // the file.
    void release(int64_t offset) const;

private:
    const uint8_t *m_data = nullptr;
    size_t m_size = 0;
};

} // namespace torvane
