#pragma once
// The bytes a scan walks over: all in memory, or read from a file piece by
// piece. The scan asks for bytes by their offset in the source and never
// holds more than it is given.

#include <cstdint>

namespace torvane {

// Bytes [offset, offset + length) of a source, named but not held.
struct ByteRange {
    int64_t offset = 0;
    int64_t length = 0;
    bool operator==(const ByteRange &) const = default;
};

// Bytes [offset, offset + size) of the source.
struct ScanSpan {
    const uint8_t *data = nullptr;
    int64_t size = 0;
    int64_t offset = 0;
    const uint8_t *end() const { return data + size; }
};

class ScanBytes {
public:
    virtual ~ScanBytes() = default;

    // The length of the whole source.
    virtual int64_t length() const = 0;

    // The next stretch to search for signatures, at or after `offset` (a
    // source may skip bytes that cannot hold a signature). `step` tells how
    // far the caller moves on; the stretch reaches beyond that by enough for
    // nothing straddling two stretches to go unseen. `step` is 0 on failure
    // (see failed()).
    virtual ScanSpan stretch(int64_t offset, int64_t *step) = 0;

    // At least min(`wanted`, length() - offset) bytes from `offset` on
    // (possibly more). Valid until the next call of bytesAt; stretch()
    // results stay valid meanwhile. Empty on failure.
    virtual ScanSpan bytesAt(int64_t offset, int64_t wanted) = 0;

    // True when bytesAt(offset, wanted) costs no read.
    virtual bool holds(int64_t offset, int64_t wanted) const = 0;

    // Copies [offset, offset + n) into `to`, which must lie inside the
    // source, without touching what stretch() and bytesAt() gave: a look
    // at a few bytes elsewhere while a candidate is held. False on failure.
    virtual bool readInto(int64_t offset, int64_t n, uint8_t *to) = 0;

    // True once a read failed or the source turned out to change; the scan
    // then stops and its findings do not count.
    virtual bool failed() const = 0;
};

// Bytes already in memory: one stretch, every candidate held.
class MemoryScanBytes final : public ScanBytes {
public:
    MemoryScanBytes(const uint8_t *begin, const uint8_t *end) : m_begin(begin), m_length(end - begin) {}

    int64_t length() const override { return m_length; }
    ScanSpan stretch(int64_t offset, int64_t *step) override;
    ScanSpan bytesAt(int64_t offset, int64_t wanted) override;
    bool holds(int64_t, int64_t) const override { return true; }
    bool readInto(int64_t offset, int64_t n, uint8_t *to) override;
    bool failed() const override { return false; }

private:
    const uint8_t *m_begin;
    int64_t m_length;
};

} // namespace torvane
