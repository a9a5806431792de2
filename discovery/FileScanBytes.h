#pragma once
// A source file read for the scan through one reused buffer, with a second
// one for the candidate being judged: memory stays at the two whatever the
// file's size. Each stretch is read just before it is searched, on the
// same thread: the bytes are searched while the read left them in this
// core's cache, which costs less than a read ahead on another thread
// handing them over.

#include "common/UniqueFd.h"
#include "common/ScanBytes.h"
#include "discovery/FullRead.h"

#include <QList>
#include <QString>

#include <memory>

#include <sys/stat.h>

namespace torvane {

class FileScanBytes final : public ScanBytes {
public:
    // Bytes moved on per stretch, and the bytes each stretch reads beyond
    // them: enough for a signature, and for most small movies to be judged
    // without a read of their own.
    static constexpr int64_t kStep = int64_t{1} << 20;
    static constexpr int64_t kOverlap = int64_t{64} << 10;

    enum class Opened { Yes, NotASource, Failed };

    // Opens `path` as a regular file (a named pipe does not block it).
    // NotASource: it cannot be opened (reported when its kind was probed),
    // is a folder or is empty; Failed: readError() says why (an errno value,
    // or kNotRegularFile for a pipe, device or socket).
    Opened open(const QString &path);
    // The same for `range` of the file only, whose offsets then count from
    // the range's start: a container member stored there as it is. Failed
    // (the file changed) when the file does not reach the range's end.
    Opened open(const QString &path, const ByteRange &range);

    int64_t length() const override { return m_length; }
    ScanSpan stretch(int64_t offset, int64_t *step) override;
    ScanSpan bytesAt(int64_t offset, int64_t wanted) override;
    bool holds(int64_t offset, int64_t wanted) const override;
    bool readInto(int64_t offset, int64_t n, uint8_t *to) override;
    bool failed() const override { return m_changed || m_error != 0; }

    // Ranges the stretches pass over, as they pass over holes: their bytes
    // were searched already (a container's members stored as they are).
    // Candidates and reads may still reach into them.
    void passOver(QList<ByteRange> ranges);

    // Checks, once the scan is over, that the file still has the size and
    // time it had when opened; false (and changed() true) when it does not.
    bool stillAsOpened();
    // The file shrank, grew or was written while it was read.
    bool changed() const { return m_changed; }
    // The errno value of a failed open or read (kNotRegularFile: not a
    // regular file), or 0.
    int readError() const { return m_error; }

private:
    struct Buffer {
        Buffer() = default;
        Buffer(const Buffer &) = delete;
        Buffer &operator=(const Buffer &) = delete;
        ~Buffer();
        std::unique_ptr<uint8_t[]> data;
        int64_t capacity = 0;
        int64_t offset = 0;
        int64_t size = 0;
        bool covers(int64_t from, int64_t n) const
        {
            return from >= offset && n <= size - (from - offset);
        }
        // Room for `n` bytes, of which `filled` are read into it at once.
        void reserve(int64_t n, int64_t filled);
    };

    // Reads [offset, offset + n) into `to`; a short read means the file
    // changed.
    bool readExactly(uint8_t *to, int64_t offset, int64_t n);
    // Notes what a read came to (an error, or the file changed); true
    // when it read everything.
    bool noted(const FullRead &read);
    int64_t clipped(int64_t offset, int64_t wanted) const;
    // The first offset at or after `offset` that is neither in a hole nor
    // passed over.
    int64_t nextData(int64_t offset);
    // The first offset at or after `offset` that is not passed over, and
    // where the next range passed over after it begins (else the length).
    int64_t nextUnskipped(int64_t offset) const;
    int64_t nextSkipped(int64_t offset) const;
    // The bytes a stretch at `offset` reads.
    int64_t stretchSize(int64_t offset) const;

    UniqueFd m_fd;
    struct stat m_opened {};
    int64_t m_base = 0;  // where offset 0 lies in the file
    int64_t m_length = 0;
    Buffer m_stretch;
    Buffer m_candidate;
    QList<ByteRange> m_passedOver;  // by offset, apart from each other
    ByteRange m_data;               // known to hold data, no hole within
    bool m_changed = false;
    int m_error = 0;
};

} // namespace torvane
