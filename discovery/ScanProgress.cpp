/*
 * Keeps one progress receiver per thread; a ForwardOnlyProgress takes its place and puts it back
 * when destroyed, so nested ones must end in reverse order.
 */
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

ForwardOnlyProgress::ForwardOnlyProgress() : m_inner(SetThreadScanProgress(this)) {}

ForwardOnlyProgress::~ForwardOnlyProgress()
{
    SetThreadScanProgress(m_inner);
}

void ForwardOnlyProgress::advanced(int64_t done, int64_t total)
{
    // After 70, both 40 and another 70 are dropped.
    if (done <= m_done)
        return;
    m_done = done;
    if (m_inner)
        m_inner->advanced(done, total);
}

} // namespace torvane
