#pragma once
// The buffers a worker thread reads sources into, kept for its next source:
// a buffer allocated afresh for each source costs its page faults and the
// kernel's clearing of every page, a quarter of the time of a tree of
// small programs.

#include <cstdint>
#include <memory>

namespace torvane {

struct ScanBuffer {
    std::unique_ptr<uint8_t[]> data;
    int64_t capacity = 0;
};

// A buffer of `capacity` bytes, uninitialised: one the calling thread
// kept, else a new one, whose first `filledAtOnce` bytes are mapped in for
// the read that fills them (common/PrefaultPages.h). Empty when the memory
// cannot be had.
ScanBuffer TakeScanBuffer(int64_t capacity, int64_t filledAtOnce = 0);

// Keeps `buffer` for the calling thread's next TakeScanBuffer; a thread
// keeps a few buffers of a few MiB at most, and frees the rest.
void KeepScanBuffer(ScanBuffer buffer);

} // namespace torvane
