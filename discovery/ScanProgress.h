#pragma once
// Tells a front end how far the scan of a source has come, on the thread
// that scans it.

#include <cstdint>

namespace torvane {

class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    // `done` of `total` bytes of the source have been searched.
    virtual void advanced(int64_t done, int64_t total) = 0;
};

// Passes on to the progress installed when it was made only what moves
// forward, and installs itself in its place while it lives: a source read
// out of order (an image's files first, then the bytes around them) never
// seems to go back. Its own advanced() is for the reads out of order.
class ForwardOnlyProgress final : public ScanProgress {
public:
    ForwardOnlyProgress();
    ~ForwardOnlyProgress() override;
    ForwardOnlyProgress(const ForwardOnlyProgress &) = delete;
    ForwardOnlyProgress &operator=(const ForwardOnlyProgress &) = delete;
    void advanced(int64_t done, int64_t total) override;

private:
    ScanProgress *m_inner;
    int64_t m_done = 0;
};

// Installs `progress` (not owned) for scans on the calling thread; returns
// the previous one. nullptr: nobody is told.
ScanProgress *SetThreadScanProgress(ScanProgress *progress);
// The one installed for the calling thread, or nullptr.
ScanProgress *ThreadScanProgress();

} // namespace torvane
