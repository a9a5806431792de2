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

// Installs `progress` (not owned) for scans on the calling thread; returns
// the previous one. nullptr: nobody is told.
ScanProgress *SetThreadScanProgress(ScanProgress *progress);
// The one installed for the calling thread, or nullptr.
ScanProgress *ThreadScanProgress();

} // namespace torvane
