#include "discovery/ScanProgress.h"

#include <utility>

namespace torvane {

namespace {
thread_local ScanProgress *t_progress = nullptr;
} // namespace

ScanProgress *SetThreadScanProgress(ScanProgress *progress)
{
    return std::exchange(t_progress, progress);
}

ScanProgress *ThreadScanProgress()
{
    return t_progress;
}

} // namespace torvane
